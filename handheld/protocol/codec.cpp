// Frame decoding and the per-message field checks.
#include "protocol/codec.h"

namespace proto {
namespace {

// Length equal to N passes, because the text carries no terminator and may fill the array: a
// Text<256> with length 256 is accepted, 257 is refused. Code that later loops up to length relies
// on this to stay inside chars.
template <size_t N>
bool Valid(const Text<N>& text) {
    return text.length <= N;
}

// Field checks per payload; structs without text or enumerated fields need none.
template <class T>
bool Check(const T&) {
    return true;
}
bool Check(const Hello& p) {
    return Valid(p.program);
}
bool Check(const CreateWindow& p) {
    return Valid(p.className) && Valid(p.title);
}
bool Check(const SetWindowText& p) {
    return Valid(p.title);
}
bool Check(const SetWindowValue& p) {
    // The field is unsigned, so one comparison with the last enumerator covers the whole range.
    // This and the similar checks below have to follow when an enumerator is appended.
    return p.which <= kValueStyle;
}
bool Check(const WindowInfo& p) {
    return Valid(p.className) && Valid(p.title);
}
bool Check(const FindWindow& p) {
    return Valid(p.className) && Valid(p.title);
}
bool Check(const RegisterMessage& p) {
    return Valid(p.name);
}
bool Check(const CarriedSend& p) {
    bool text = p.carry == kCarryText || p.carry == kCarryTextBuffer;
    // size counts bytes and UTF-16 units take two, so text of 7 bytes is refused while a
    // kCarryCopyData of 7 bytes passes.
    return p.carry <= kCarryCopyData && p.size <= kMaxCarriedBytes && (!text || p.size % 2 == 0);
}
bool Check(const CarriedReply& p) {
    return p.size <= kMaxCarriedBytes && p.size % 2 == 0;  // only text comes back
}
bool Check(const DeliverPost& p) {
    return p.kind <= kInput;
}
bool Check(const PostBatch& p) {
    // The count is bounded before the loop uses it as an index into posts. Entries past count are
    // not looked at.
    if (p.count == 0 || p.count > kPostBatchCapacity) return false;
    for (uint32_t i = 0; i < p.count; ++i) {
        if (!Check(p.posts[i])) return false;
    }
    return true;
}
bool Check(const SetInputState& p) {
    return p.op <= kReleaseCapture;
}
bool Check(const EventCreate& p) {
    return Valid(p.name);
}
bool Check(const EventChange& p) {
    return p.op <= kEventClose;
}
bool Check(const EventWait& p) {
    // Only the count is judged here; whether the ids name events is not.
    return p.count >= 1 && p.count <= kMaxWaitObjects;
}
bool Check(const EventQuery& p) {
    return Valid(p.name);
}
bool Check(const Spawn& p) {
    return Valid(p.program) && Valid(p.args);
}
bool Check(const ProcessEntry& p) {
    return Valid(p.program) && Valid(p.args);
}
bool Check(const Input& p) {
    return p.kind <= kChar;
}
bool Check(const AttachSurface& p) {
    // The order matters: width is capped at 4096 before it is multiplied, so width * 4 reaches at
    // most 16384 and cannot overflow. A width of 240 needs a stride of at least 960.
    return p.width > 0 && p.height > 0 && p.width <= kMaxSurfaceSide &&
           p.height <= kMaxSurfaceSide && p.stride >= p.width * 4 &&
           p.stride <= kMaxSurfaceSide * 4;
}
bool Check(const DisplayState& p) {
    return p.op <= kFullScreen && p.value <= 1;
}
bool Check(const SetFault& p) {
    return Valid(p.area) && Valid(p.operation);
}
bool Check(const TakeFault& p) {
    return Valid(p.area) && Valid(p.operation);
}
bool Check(const ScreenMapped& p) {
    return p.width > 0 && p.height > 0 && p.width <= kMaxSurfaceSide &&
           p.height <= kMaxSurfaceSide && p.stride >= p.width * 4;
}

// The phone's payloads.
bool Check(const CallNumber& p) {
    return Valid(p.number);
}
bool Check(const LineDial& p) {
    return Valid(p.number);
}
bool Check(const SmsOpenAsk& p) {
    return Valid(p.protocol);
}
bool Check(const SmsMessage& p) {
    return Valid(p.recipient) && Valid(p.text);
}
bool Check(const LineDeviceCaps& p) {
    return Valid(p.name);
}
bool Check(const LineCallInfo& p) {
    return Valid(p.callerId) && Valid(p.calledId);
}
bool Check(const LineDataPort& p) {
    return Valid(p.name);
}
bool Check(const LineOperator& p) {
    return Valid(p.longName);
}
bool Check(const LineIdentity& p) {
    return Valid(p.manufacturer) && Valid(p.model) && Valid(p.revision) && Valid(p.serialNumber) &&
           Valid(p.subscriberNumber);
}
bool Check(const PhoneIncoming& p) {
    return p.flags <= (kCallerIdWithheld | kDataCall) && Valid(p.number);
}
bool Check(const PhoneHangup& p) {
    return p.busy <= 1;
}
bool Check(const PhoneDigits& p) {
    return Valid(p.digits);
}
bool Check(const PhoneSetting& p) {
    return p.which <= kPhoneRingPeriod;
}
bool Check(const PhoneDataSend& p) {
    return p.length <= kMaxDataChunk;
}
bool Check(const PhoneData& p) {
    return p.length <= kMaxDataChunk;
}
bool Check(const PhoneState& p) {
    return Valid(p.operatorName);
}
bool Check(const PhoneLineEntry& p) {
    return Valid(p.name);
}
bool Check(const PhoneCallEntry& p) {
    return Valid(p.number) && Valid(p.digitsSent);
}
bool Check(const PhoneSmsEntry& p) {
    return Valid(p.recipient) && Valid(p.text);
}

// The Bluetooth stack's and the audio's payloads.
bool Check(const DeviceControl& p) {
    return p.device <= kSpeakerphoneWave;
}
bool Check(const DeviceControlAnswer& p) {
    return p.entryCount <= kMaxListedLinks;
}
bool Check(const Speakerphone& p) {
    return p.op <= kSpeakerphoneSet;
}
bool Check(const BtBond& p) {
    return p.bond <= 1;
}
bool Check(const HostAudio& p) {
    return p.on <= 1;
}
bool Check(const BtAddDevice& p) {
    // The short circuit and the early return keep the loop from running with a count above the
    // limit.
    if (!Valid(p.name) || p.serviceCount > kMaxStackServices) return false;
    for (uint32_t i = 0; i < p.serviceCount; ++i) {
        if (!Valid(p.services[i])) return false;
    }
    return true;
}
bool Check(const BtDeviceAction& p) {
    return p.op <= kBtDisableService && Valid(p.service);
}
bool Check(const BtDeviceState& p) {
    if (!Valid(p.name) || p.serviceCount > kMaxStackServices) return false;
    for (uint32_t i = 0; i < p.serviceCount; ++i) {
        if (!Valid(p.services[i])) return false;
    }
    return true;
}
bool Check(const SoundEntry& p) {
    return Valid(p.program);
}

// What Decode needs to know about one message id: the exact payload size and a check with the
// payload type erased, so that all ids fit in one table.
struct Rule {
    size_t size;
    bool (*check)(const void*);
};

// Check is resolved here for each payload type. The overloads must stand above this template: they
// live in an unnamed namespace, which argument-dependent lookup does not search, so a later one
// would be passed over for the fallback.
template <class T>
bool CheckErased(const void* payload) {
    return Check(*static_cast<const T*>(payload));
}

// Indexed by message id. The rows expand from the same catalogue as MessageId, so both share one
// order.
constexpr Rule kRules[] = {
#define CE_PROTOCOL_RULE(name, payload, way, answer, sender) \
    {sizeof(payload), &CheckErased<payload>},
    CE_PROTOCOL_MESSAGES(CE_PROTOCOL_RULE)
#undef CE_PROTOCOL_RULE
};
static_assert(sizeof kRules / sizeof kRules[0] == static_cast<size_t>(MessageId::Count));

}  // namespace

const char* DecodeErrorText(DecodeError error) {
    switch (error) {
        case DecodeError::kNone:
            return "ok";
        case DecodeError::kTooShort:
            return "frame shorter than its header";
        case DecodeError::kUnknownId:
            return "unknown message id";
        case DecodeError::kWrongSize:
            return "payload size does not match the message";
        case DecodeError::kBadField:
            return "field out of range";
        case DecodeError::kWrongWay:
            return "message travelling the wrong way";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

// The checks run from the outside in, each making the next one possible: header present, id within
// the table, size exact, then the fields. A null pointer counts as too short.
DecodeError Decode(const void* data, size_t size, Frame& out) {
    if (data == nullptr || size < sizeof(FrameHeader)) return DecodeError::kTooShort;
    FrameHeader header;
    // Copied rather than cast, since data need not be aligned for a FrameHeader.
    std::memcpy(&header, data, sizeof header);
    if (header.id >= static_cast<uint32_t>(MessageId::Count)) return DecodeError::kUnknownId;
    const Rule& rule = kRules[header.id];
    // The size check above keeps this subtraction from wrapping. The match is exact, as short text
    // still travels in its full array: a WindowRef frame is 8 + 8 = 16 bytes, no more and no less.
    if (size - sizeof header != rule.size) return DecodeError::kWrongSize;
    // From here on out is written, so after kBadField it holds the refused frame; the earlier
    // errors leave it untouched.
    out.header = header;
    std::memcpy(out.payload, static_cast<const unsigned char*>(data) + sizeof header, rule.size);
    if (!rule.check(out.payload)) return DecodeError::kBadField;
    return DecodeError::kNone;
}

DecodeError Decode(const void* data, size_t size, Toward toward, Frame& out) {
    // The direction is looked up by id, which can index the catalogue's rows only once the frame
    // has decoded.
    DecodeError error = Decode(data, size, out);
    if (error != DecodeError::kNone) return error;
    // A message marked Both, such as InvalidateWindow, fits either way. After kWrongWay, out still
    // holds the decoded frame.
    bool fits = toward == Toward::Server ? TravelsToServer(out.Id()) : TravelsToClient(out.Id());
    return fits ? DecodeError::kNone : DecodeError::kWrongWay;
}

}  // namespace proto
