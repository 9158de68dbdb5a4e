// The one encoder and decoder of protocol frames (see catalogue.h), and helpers for the
// fixed-size text fields. Decoding checks the frame completely: known id, exact payload size,
// text lengths and enumerated fields in range. A frame that fails is never looked at further.
#pragma once

#include "protocol/catalogue.h"

#include <cstring>
#include <string>
#include <string_view>

namespace proto {

enum class DecodeError {
    kNone = 0,
    kTooShort,   // shorter than a header
    kUnknownId,  // id outside the catalogue
    kWrongSize,  // payload size differs from the message's struct
    kBadField,   // a text length or enumerated field out of range
    kWrongWay,   // a message that never travels towards this side (see Way in catalogue.h)
};
// The side a frame arrives at: the device server, or a client (a program's thread, the
// automation endpoint).
enum class Toward { Server, Client };
const char* DecodeErrorText(DecodeError error);

// A decoded frame. The payload is copied into aligned storage so that As<T>() is safe.
struct Frame {
    FrameHeader header{};
    alignas(8) unsigned char payload[kMaxFrame - sizeof(FrameHeader)]{};

    MessageId Id() const { return static_cast<MessageId>(header.id); }
    template <class T>
    const T& As() const {
        return *reinterpret_cast<const T*>(payload);
    }
};

// Checks the frame's shape only (any way); the sockets use the overload below.
DecodeError Decode(const void* data, size_t size, Frame& out);
// As above, and refuses a message whose catalogue row never travels towards `toward`.
DecodeError Decode(const void* data, size_t size, Toward toward, Frame& out);

// Encodes message Id into out (at least kMaxFrame bytes); returns the frame size.
template <MessageId Id>
size_t Encode(uint32_t seq, const typename PayloadOf<Id>::Type& payload, unsigned char* out) {
    FrameHeader header{static_cast<uint32_t>(Id), seq};
    std::memcpy(out, &header, sizeof header);
    std::memcpy(out + sizeof header, &payload, sizeof payload);
    return sizeof header + sizeof payload;
}

// An encoded frame ready to send.
struct Packet {
    unsigned char bytes[kMaxFrame];
    size_t size = 0;
};
template <MessageId Id>
Packet Pack(uint32_t seq, const typename PayloadOf<Id>::Type& payload) {
    Packet packet;
    packet.size = Encode<Id>(seq, payload, packet.bytes);
    return packet;
}

// The typed answer of request Id: true, with answer filled, when frame is the answer the
// catalogue names for Id; false for anything else (a refusal: a Result carrying an error).
template <MessageId Id>
requires kIsRequest<Id>
bool ReadAnswer(const Frame& frame, AnswerOf<Id>& answer) {
    if (frame.Id() != kAnswerOf<Id>) return false;
    std::memcpy(&answer, frame.payload, sizeof answer);
    return true;
}

// Text fields: SetText truncates to the capacity; GetText reads a validated field.
template <size_t N>
void SetText(Text<N>& field, std::u16string_view text) {
    size_t n = text.size() < N ? text.size() : N;
    field.length = static_cast<uint32_t>(n);
    std::memcpy(field.chars, text.data(), n * sizeof(char16_t));
}
template <size_t N>
std::u16string GetText(const Text<N>& field) {
    size_t n = field.length < N ? field.length : N;
    return std::u16string(field.chars, n);
}
// Whether text fits the field without truncation.
template <size_t N>
bool Fits(const Text<N>&, std::u16string_view text) {
    return text.size() <= N;
}

// Zero-initialised payload, so that padding and unused text never carry stale bytes.
template <class T>
T Zeroed() {
    T value;
    std::memset(&value, 0, sizeof value);
    return value;
}

}  // namespace proto
