// The frame codec: a frame survives encoding and decoding unchanged, and every kind of
// malformed frame is refused with the right reason before any field is used.
#include "protocol/codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using proto::DecodeError;
using proto::MessageId;

// Packs payloads into frames and decodes them again, judging the outcome by the DecodeError that
// comes back. Good frames go from a zeroed payload through Pack and Decode to As or ReadAnswer,
// which are called only once Decode has returned kNone. Bad frames come from BadFrames, which
// either damages the bytes of a packed frame through Spoiled or puts a header in front of a wrong
// payload through Frame. The last two tests also tell Decode which side is receiving, so the same
// bytes can pass at one side and be refused at the other.
TEST(Codec, RoundTripKeepsEveryField) {
    auto send = proto::Zeroed<proto::SendMessage>();
    send.hwnd = 0x10004;
    send.msg = 0xC001;
    send.wParam = -5;
    send.lParam = 0x1234567890LL;
    proto::Packet packet = proto::Pack<MessageId::SendMessage>(77, send);
    proto::Frame frame;
    ASSERT_EQ(proto::Decode(packet.bytes, packet.size, frame), DecodeError::kNone);
    EXPECT_EQ(frame.Id(), MessageId::SendMessage);
    EXPECT_EQ(frame.header.seq, 77u);
    const auto& decoded = frame.As<proto::SendMessage>();
    EXPECT_EQ(decoded.hwnd, send.hwnd);
    EXPECT_EQ(decoded.msg, send.msg);
    EXPECT_EQ(decoded.wParam, send.wParam);
    EXPECT_EQ(decoded.lParam, send.lParam);
}

// SetText cuts the text without reporting it, so a caller who cares must ask Fits first: 300 units
// do not fit a capacity of 256, and exactly 256 are read back.
TEST(Codec, TextIsTruncatedToItsCapacityAndReadBack) {
    auto find = proto::Zeroed<proto::FindWindow>();
    std::u16string longName(300, u'x');
    EXPECT_FALSE(proto::Fits(find.className, longName));
    proto::SetText(find.className, longName);
    proto::SetText(find.title, u"Sonvane");
    EXPECT_EQ(proto::GetText(find.className).size(), 256u);
    EXPECT_EQ(proto::GetText(find.title), u"Sonvane");
}

// Builds a frame from a valid one and lets a case spoil it.
std::vector<unsigned char> Spoiled(void (*spoil)(std::vector<unsigned char>&)) {
    // The case for overlong text writes at fixed offsets, so it relies on this payload starting
    // with the length of className.
    auto create = proto::Zeroed<proto::CreateWindow>();
    proto::SetText(create.className, u"Rec");
    proto::Packet packet = proto::Pack<MessageId::CreateWindow>(1, create);
    std::vector<unsigned char> bytes(packet.bytes, packet.bytes + packet.size);
    spoil(bytes);
    return bytes;
}

// Nothing ties the id to the type of the payload: a pair that does not belong together may be
// refused for its size before the field under test is looked at.
template <class T>
std::vector<unsigned char> Frame(MessageId id, const T& payload) {
    proto::FrameHeader header{static_cast<uint32_t>(id), 1};
    std::vector<unsigned char> bytes(sizeof header + sizeof payload);
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, &payload, sizeof payload);
    return bytes;
}

// The reason is compared exactly, so a frame that is refused, but for another reason, fails as
// well.
struct BadFrame {
    const char* name;
    std::vector<unsigned char> bytes;
    DecodeError expected;
};

// Counts are tried just outside their range on both ends: 0 and kMaxWaitObjects + 1 for a wait, 0
// and kPostBatchCapacity + 1 for a batch.
std::vector<BadFrame> BadFrames() {
    auto input = proto::Zeroed<proto::Input>();
    input.kind = 6;
    auto state = proto::Zeroed<proto::SetInputState>();
    state.op = 4;
    auto noWait = proto::Zeroed<proto::EventWait>();
    auto tooMany = proto::Zeroed<proto::EventWait>();
    tooMany.count = proto::kMaxWaitObjects + 1;
    auto name = proto::Zeroed<proto::EventCreate>();
    name.name.length = 257;
    auto carriedTooMuch = proto::Zeroed<proto::CarriedSend>();
    // Text has a rule of its own about odd sizes, so this payload is marked as copy data and
    // leaves only the limit to be broken.
    carriedTooMuch.carry = proto::kCarryCopyData;
    carriedTooMuch.size = proto::kMaxCarriedBytes + 1;
    auto carriedHalfUnit = proto::Zeroed<proto::CarriedSend>();  // text of 2.5 units
    carriedHalfUnit.size = 5;
    auto carriedUnknown = proto::Zeroed<proto::CarriedSend>();
    carriedUnknown.carry = proto::kCarryCopyData + 1;
    auto repliedTooMuch = proto::Zeroed<proto::CarriedReply>();
    // Two over instead of one keeps the size as odd or even as the limit itself, so the excess is
    // not mixed up with half a text unit.
    repliedTooMuch.size = proto::kMaxCarriedBytes + 2;
    auto noPosts = proto::Zeroed<proto::PostBatch>();
    auto tooManyPosts = proto::Zeroed<proto::PostBatch>();
    tooManyPosts.count = proto::kPostBatchCapacity + 1;
    auto badPostKind = proto::Zeroed<proto::PostBatch>();
    // The bad kind sits in the last counted post, index 2 of 3, so a check that stops after the
    // first post would let the frame through.
    badPostKind.count = 3;
    badPostKind.posts[2].kind = proto::kInput + 1;
    // The rows also fix which reason wins: an unknown id is reported as such although the size is
    // that of a real message, and half a payload still has its whole header, so it is kWrongSize
    // and not kTooShort.
    return {
        {"empty", {}, DecodeError::kTooShort},
        {"shorter than a header", {1, 0, 0, 0, 0}, DecodeError::kTooShort},
        {"unknown id", Spoiled([](auto& b) { b[0] = 0xFF; }), DecodeError::kUnknownId},
        {"id past the catalogue",
         Spoiled([](auto& b) { b[0] = static_cast<unsigned char>(MessageId::Count); }),
         DecodeError::kUnknownId},
        {"half a payload", Spoiled([](auto& b) { b.resize(b.size() / 2); }),
         DecodeError::kWrongSize},
        {"one byte too many", Spoiled([](auto& b) { b.push_back(0); }), DecodeError::kWrongSize},
        {"text longer than its field", Spoiled([](auto& b) {
             // The header is two 32-bit numbers, so byte 8 is the first of the payload; the bytes
             // 01 01 read as 0x0101 = 257, one more than the field holds.
             b[8] = 0x01;
             b[9] = 0x01;
         }),  // className.length = 257
         DecodeError::kBadField},
        {"input kind out of range", Frame(MessageId::Input, input), DecodeError::kBadField},
        {"input state op out of range", Frame(MessageId::SetInputState, state),
         DecodeError::kBadField},
        {"wait for nothing", Frame(MessageId::EventWait, noWait), DecodeError::kBadField},
        {"wait for too many", Frame(MessageId::EventWait, tooMany), DecodeError::kBadField},
        {"event name too long", Frame(MessageId::EventCreate, name), DecodeError::kBadField},
        {"carried data past its field", Frame(MessageId::SendCarried, carriedTooMuch),
         DecodeError::kBadField},
        {"carried text of half a unit", Frame(MessageId::SendCarried, carriedHalfUnit),
         DecodeError::kBadField},
        {"carried data of no known kind", Frame(MessageId::SendCarried, carriedUnknown),
         DecodeError::kBadField},
        {"an answer past its field", Frame(MessageId::ReplyCarried, repliedTooMuch),
         DecodeError::kBadField},
        {"a batch of no posts", Frame(MessageId::DeliverPosts, noPosts), DecodeError::kBadField},
        {"a batch past its capacity", Frame(MessageId::DeliverPosts, tooManyPosts),
         DecodeError::kBadField},
        {"a batched post of no known kind", Frame(MessageId::DeliverPosts, badPostKind),
         DecodeError::kBadField},
    };
}

// An empty vector may give a null data pointer, so Decode has to judge the size before it reads a
// byte. EXPECT rather than ASSERT lets the remaining rows run after a failure.
TEST(Codec, MalformedFramesAreRefused) {
    for (const BadFrame& bad : BadFrames()) {
        proto::Frame frame;
        EXPECT_EQ(proto::Decode(bad.bytes.data(), bad.bytes.size(), frame), bad.expected)
            << bad.name;
    }
}

}  // namespace

namespace {

// Each side refuses what never travels towards it: answers and notices of the server at the
// server, requests at a client; a message that travels both ways passes at both.
TEST(Codec, FramesTravellingTheWrongWayAreRefused) {
    // Each packet is built once and decoded twice, so a difference between the two results can
    // come only from the direction.
    struct Case {
        const char* name;
        proto::Packet packet;
        DecodeError atServer;
        DecodeError atClient;
    };
    const Case cases[] = {
        {"a request", proto::Pack<MessageId::CreateWindow>(1, proto::Zeroed<proto::CreateWindow>()),
         DecodeError::kNone, DecodeError::kWrongWay},
        {"an answer", proto::Pack<MessageId::Result>(1, proto::Zeroed<proto::Result>()),
         DecodeError::kWrongWay, DecodeError::kNone},
        {"a server notice",
         proto::Pack<MessageId::WindowGone>(0, proto::Zeroed<proto::WindowGone>()),
         DecodeError::kWrongWay, DecodeError::kNone},
        {"handed on by the server",
         proto::Pack<MessageId::InvalidateWindow>(0, proto::Zeroed<proto::InvalidateWindow>()),
         DecodeError::kNone, DecodeError::kNone},
    };
    for (const Case& c : cases) {
        proto::Frame frame;
        EXPECT_EQ(proto::Decode(c.packet.bytes, c.packet.size, proto::Toward::Server, frame),
                  c.atServer)
            << c.name;
        EXPECT_EQ(proto::Decode(c.packet.bytes, c.packet.size, proto::Toward::Client, frame),
                  c.atClient)
            << c.name;
    }
}

// The typed answer of a request is read only from the frame its row names.
TEST(Codec, ATypedAnswerIsReadOnlyFromItsOwnMessage) {
    auto info = proto::Zeroed<proto::WindowInfo>();
    info.exists = 1;
    info.hwnd = 0x10006;
    proto::Packet packet = proto::Pack<MessageId::WindowInfo>(4, info);
    proto::Frame frame;
    ASSERT_EQ(proto::Decode(packet.bytes, packet.size, proto::Toward::Client, frame),
              DecodeError::kNone);
    proto::WindowInfo read{};
    // The template argument is the id of the request, not of the answer: QueryWindow is answered
    // by a WindowInfo frame.
    ASSERT_TRUE(proto::ReadAnswer<MessageId::QueryWindow>(frame, read));
    EXPECT_EQ(read.hwnd, 0x10006u);

    // A Result is a proper frame for a client, so Decode accepts it; it is ReadAnswer that must
    // notice it is not the WindowInfo a QueryWindow expects.
    auto refusal = proto::Zeroed<proto::Result>();
    refusal.error = 5;
    packet = proto::Pack<MessageId::Result>(4, refusal);
    ASSERT_EQ(proto::Decode(packet.bytes, packet.size, proto::Toward::Client, frame),
              DecodeError::kNone);
    EXPECT_FALSE(proto::ReadAnswer<MessageId::QueryWindow>(frame, read));
}

}  // namespace
