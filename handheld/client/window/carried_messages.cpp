// Carried messages: packing the sender's data, running the receiver's procedure on a copy, and
// copying a WM_GETTEXT answer back into the sender's buffer.
#include "window/carried_messages.h"

#include "protocol/pointer_parameters.h"
#include "window/window_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ce::window {
namespace {

LRESULT Refused(DWORD error) {
    SetLastError(error);
    return 0;
}

// Fills the request with what the pointer parameter points at; false when it cannot travel.
bool Pack(proto::CarriedSend& request, UINT msg, LPARAM lParam) {
    switch (msg) {
        case WM_SETTEXT: {
            // A null text sets an empty one.
            auto text = reinterpret_cast<LPCWSTR>(lParam);
            size_t bytes = text == nullptr ? 0 : std::char_traits<char16_t>::length(text) * 2;
            if (bytes > proto::kMaxCarriedBytes) return false;
            request.carry = proto::kCarryText;
            request.size = static_cast<uint32_t>(bytes);
            if (bytes != 0) std::memcpy(request.data, text, bytes);
            return true;
        }
        case WM_GETTEXT:
            request.carry = proto::kCarryTextBuffer;
            return true;
        case WM_COPYDATA: {
            auto copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            if (copy == nullptr || copy->cbData > proto::kMaxCarriedBytes ||
                (copy->cbData != 0 && copy->lpData == nullptr)) {
                return false;
            }
            request.carry = proto::kCarryCopyData;
            request.lParam = static_cast<int64_t>(copy->dwData);
            request.size = copy->cbData;
            if (copy->cbData != 0) std::memcpy(request.data, copy->lpData, copy->cbData);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

bool IsCarried(UINT msg) {
    return msg == WM_SETTEXT || msg == WM_GETTEXT || msg == WM_COPYDATA;
}

LRESULT SendCarried(ThreadLink& link, uint32_t hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto buffer = reinterpret_cast<LPWSTR>(lParam);
    // An empty or missing buffer can hold nothing, not even the terminator.
    if (msg == WM_GETTEXT && (buffer == nullptr || wParam <= 0)) return 0;
    auto request = proto::Zeroed<proto::CarriedSend>();
    request.hwnd = hwnd;
    request.msg = msg;
    request.wParam = wParam;
    if (!Pack(request, msg, lParam)) return Refused(ERROR_INVALID_PARAMETER);
    auto answer = proto::Zeroed<proto::CarriedReply>();
    if (!link.Request<proto::MessageId::SendCarried>(request, answer)) {
        return Refused(ERROR_BROKEN_PIPE);
    }
    if (answer.error != 0) return Refused(answer.error);
    if (msg != WM_GETTEXT) return static_cast<LRESULT>(answer.result);
    // The receiver's text, cut to the caller's buffer and always terminated; the count of
    // characters copied is the answer, whatever the receiver's procedure returned.
    size_t chars =
        std::min<size_t>(answer.size / sizeof(char16_t), static_cast<size_t>(wParam) - 1);
    std::memcpy(buffer, answer.data, chars * sizeof(char16_t));
    buffer[chars] = 0;
    return static_cast<LRESULT>(chars);
}

LRESULT RunCarried(const proto::CarriedSend& message, proto::CarriedReply& reply) {
    reply.size = 0;
    if (!proto::CarryFits(message.carry, message.msg)) return 0;
    HWND hwnd = ToHwnd(message.hwnd);
    switch (message.carry) {
        case proto::kCarryText: {
            std::u16string text(message.size / sizeof(char16_t), u'\0');
            std::memcpy(text.data(), message.data, text.size() * sizeof(char16_t));
            return DeliverToLocal(hwnd, WM_SETTEXT, static_cast<WPARAM>(message.wParam),
                                  reinterpret_cast<LPARAM>(text.c_str()));
        }
        case proto::kCarryTextBuffer: {
            uint32_t chars = proto::CarriedBufferChars(message.wParam);
            if (chars == 0) return 0;
            std::vector<char16_t> buffer(chars, u'\0');
            LRESULT result =
                DeliverToLocal(hwnd, WM_GETTEXT, chars, reinterpret_cast<LPARAM>(buffer.data()));
            // What the procedure wrote up to its terminator, never the buffer's last unit.
            size_t length = 0;
            while (length + 1 < chars && buffer[length] != 0) ++length;
            reply.size = static_cast<uint32_t>(length * sizeof(char16_t));
            std::memcpy(reply.data, buffer.data(), reply.size);
            return result;
        }
        default: {  // kCarryCopyData
            std::vector<unsigned char> bytes(message.data, message.data + message.size);
            COPYDATASTRUCT copy{static_cast<ULONG_PTR>(message.lParam), message.size,
                                bytes.empty() ? nullptr : bytes.data()};
            return DeliverToLocal(hwnd, WM_COPYDATA, static_cast<WPARAM>(message.wParam),
                                  reinterpret_cast<LPARAM>(&copy));
        }
    }
}

}  // namespace ce::window
