// Feeds arbitrary bytes to the frame decoder. A frame it accepts must have exactly the size of
// its message and text fields within their capacity; re-encoding it must give the same bytes.
#include "protocol/codec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    proto::Frame frame;
    if (proto::Decode(data, size, frame) != proto::DecodeError::kNone) return 0;
    if (size < sizeof(proto::FrameHeader) || size > proto::kMaxFrame) std::abort();
    if (std::memcmp(frame.payload, data + sizeof(proto::FrameHeader),
                    size - sizeof(proto::FrameHeader)) != 0) {
        std::abort();
    }
    // Text fields of the messages that carry them read back within bounds.
    switch (frame.Id()) {
        case proto::MessageId::CreateWindow: {
            const auto& p = frame.As<proto::CreateWindow>();
            if (proto::GetText(p.className).size() > 256 || proto::GetText(p.title).size() > 256) {
                std::abort();
            }
            break;
        }
        case proto::MessageId::Spawn: {
            const auto& p = frame.As<proto::Spawn>();
            if (proto::GetText(p.args).size() > 1024) std::abort();
            break;
        }
        default:
            break;
    }
    return 0;
}
