// The server against misbehaving clients: garbage, half frames, frames out of turn, answers
// that are not theirs, and clients that vanish in the middle of a send. None of it may stall
// or crash the server or disturb the other clients.
#include "automation/automation_client.h"
#include "protocol/testing/raw_peer.h"
#include "tests/support/in_process_device.h"

#include <ce/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using proto::MessageId;

// A window of class "Raw" owned by the raw client, or NULL.
HWND RawWindow(proto::RawPeer& owner) {
    auto create = proto::Zeroed<proto::CreateWindow>();
    proto::SetText(create.className, u"Raw");
    proto::Result created{};
    if (!owner.Request<MessageId::CreateWindow>(create, created)) return nullptr;
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(created.value));
}

class ServerRobustness : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(device_.ok()) << device_.error(); }

    // The server still serves a well-behaved client.
    void ExpectServing() {
        handheld::AutomationClient client;
        std::string error;
        ASSERT_TRUE(client.Connect(device_.root(), error)) << error;
        EXPECT_GE(client.RegisterMessage(u"still.alive"), 0xC000u);
    }

    handheld::InProcessDevice device_;
};

TEST_F(ServerRobustness, BadFramesDropOnlyTheirConnection) {
    struct Case {
        const char* name;
        bool greet;
        std::function<bool(proto::RawPeer&)> send;
    };
    const Case cases[] = {
        {"garbage", true, [](proto::RawPeer& p) { return p.SendGarbage(); }},
        {"half a frame", true,
         [](proto::RawPeer& p) {
             return p.SendFirstHalf<MessageId::FindWindow>(proto::Zeroed<proto::FindWindow>());
         }},
        {"request before the greeting", false,
         [](proto::RawPeer& p) {
             return p.Send<MessageId::FindWindow>(proto::Zeroed<proto::FindWindow>());
         }},
        {"an answer sent to the server", true,
         [](proto::RawPeer& p) {
             return p.Send<MessageId::Result>(proto::Zeroed<proto::Result>());
         }},
        {"a second greeting", true,
         [](proto::RawPeer& p) { return p.Send<MessageId::Hello>(proto::Zeroed<proto::Hello>()); }},
        {"oversized frame", true, [](proto::RawPeer& p) { return p.SendOversized(); }},
    };
    proto::RawPeer bystander(device_.root());
    ASSERT_TRUE(bystander.ok());
    for (const Case& c : cases) {
        proto::RawPeer peer(device_.root(), c.greet);
        ASSERT_TRUE(peer.ok()) << c.name;
        ASSERT_TRUE(c.send(peer)) << c.name;
        EXPECT_TRUE(peer.Dropped()) << c.name;
    }
    // The well-behaved connection opened before is untouched.
    auto reg = proto::Zeroed<proto::RegisterMessage>();
    proto::SetText(reg.name, u"bystander");
    proto::Result registered{};
    EXPECT_TRUE(bystander.Request<MessageId::RegisterMessage>(reg, registered));
    ExpectServing();
}

// A raw client owns a window; a libce thread sends to it and the raw client goes away
// without answering. The server answers the pending send with 0 when the connection closes.
TEST_F(ServerRobustness, TargetVanishingDuringASendGivesZero) {
    proto::RawPeer owner(device_.root());
    ASSERT_TRUE(owner.ok());
    HWND target = RawWindow(owner);
    ASSERT_NE(target, nullptr);

    std::atomic<LRESULT> result{-1};
    std::thread sender([&] { result = SendMessageW(target, WM_USER, 1, 2); });
    // The send has reached the owner: now it disappears instead of answering.
    proto::Frame frame;
    ASSERT_TRUE(owner.Receive(frame));
    EXPECT_EQ(frame.Id(), MessageId::DeliverSend);
    owner.Close();
    sender.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(IsWindow(target));
    ExpectServing();
}

TEST_F(ServerRobustness, SenderVanishingBeforeTheAnswerIsHarmless) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        return m == WM_USER ? 5 : DefWindowProcW(h, m, w, l);
    };
    wc.lpszClassName = u"Answering";
    RegisterClassW(&wc);
    HWND hwnd =
        CreateWindowExW(0, u"Answering", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);

    proto::RawPeer sender(device_.root());
    ASSERT_TRUE(sender.ok());
    auto send = proto::Zeroed<proto::SendMessage>();
    send.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
    send.msg = WM_USER;
    ASSERT_TRUE(sender.Send<MessageId::SendMessage>(send));
    // A forged answer to someone else's send is ignored rather than believed.
    auto forged = proto::Zeroed<proto::ReplyMessage>();
    forged.token = 1;
    forged.result = 99;
    ASSERT_TRUE(sender.Send<MessageId::ReplyMessage>(forged));
    sender.Close();
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);  // answers the send whose sender is gone
    EXPECT_TRUE(IsWindow(hwnd));
    ExpectServing();
}

TEST_F(ServerRobustness, ForeignWindowsCannotBeDestroyedOrClaimed) {
    HWND mine = nullptr;
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"Mine";
        RegisterClassW(&wc);
        mine = CreateWindowExW(0, u"Mine", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    }
    proto::RawPeer other(device_.root());
    ASSERT_TRUE(other.ok());
    auto ref = proto::Zeroed<proto::WindowRef>();
    ref.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mine));
    proto::Result result{};
    ASSERT_TRUE(other.Request<MessageId::DestroyWindow>(ref, result));
    EXPECT_EQ(result.value, 0);
    EXPECT_EQ(result.error, static_cast<uint32_t>(ERROR_ACCESS_DENIED));
    other.Close();
    EXPECT_TRUE(IsWindow(mine));
}

// A raw client owns a window that a libce thread asks for its text. The answer may never
// bring back more than the sender's buffer holds, and data of a message it does not belong to
// never reaches a window.
TEST_F(ServerRobustness, CarriedDataIsCheckedAgainstWhatWasAsked) {
    proto::RawPeer owner(device_.root());
    ASSERT_TRUE(owner.ok());
    HWND target = RawWindow(owner);
    ASSERT_NE(target, nullptr);

    struct Case {
        const char* name;
        std::u16string answered;  // the text the owner sends back
        LRESULT expected;
        std::u16string expectedText;
    };
    const Case cases[] = {
        {"as much as the buffer holds", u"abc", 3, u"abc"},
        {"more than the buffer holds", u"abcdefghij", 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WCHAR buffer[8];
        std::fill(std::begin(buffer), std::end(buffer), WCHAR{0xFFFF});
        std::atomic<LRESULT> result{-1};
        std::thread sender([&] {
            result = SendMessageW(target, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer));
        });
        proto::Frame frame;
        ASSERT_TRUE(owner.Receive(frame));
        ASSERT_EQ(frame.Id(), MessageId::DeliverCarried);
        const auto& asked = frame.As<proto::CarriedSend>();
        EXPECT_EQ(asked.carry, static_cast<uint32_t>(proto::kCarryTextBuffer));
        EXPECT_EQ(asked.wParam, 4);
        auto reply = proto::Zeroed<proto::CarriedReply>();
        reply.token = asked.token;
        reply.result = static_cast<int64_t>(c.answered.size());
        reply.size = static_cast<uint32_t>(c.answered.size() * sizeof(char16_t));
        std::memcpy(reply.data, c.answered.data(), reply.size);
        ASSERT_TRUE(owner.Send<MessageId::ReplyCarried>(reply));
        sender.join();
        EXPECT_EQ(result.load(), c.expected);
        EXPECT_EQ(std::u16string(buffer), c.expectedText);
        EXPECT_EQ(buffer[4], WCHAR{0xFFFF});
    }

    proto::RawPeer sender(device_.root());
    ASSERT_TRUE(sender.ok());
    auto mismatched = proto::Zeroed<proto::CarriedSend>();
    mismatched.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target));
    mismatched.msg = WM_NOTIFY;  // a header would be read from a copy of text
    mismatched.carry = proto::kCarryText;
    mismatched.size = 2;
    proto::CarriedReply refused{};
    ASSERT_TRUE(sender.Request<MessageId::SendCarried>(mismatched, refused));
    EXPECT_EQ(refused.error, static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
    ExpectServing();
}

}  // namespace
