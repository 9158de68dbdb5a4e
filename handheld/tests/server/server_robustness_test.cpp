// The server against misbehaving clients: garbage, half frames, frames out of turn, answers
// that are not theirs, and clients that vanish in the middle of a send. None of it may stall
// or crash the server or disturb the other clients.
#include "protocol/transport.h"
#include "automation/automation_client.h"
#include "tests/support/in_process_device.h"

#include <ce/window.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

using proto::MessageId;

class ServerRobustness : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(device_.ok()) << device_.error(); }

    // A raw connection, greeted unless told otherwise.
    int Raw(bool greet = true) {
        int fd = proto::ConnectToDevice(device_.root());
        EXPECT_GE(fd, 0);
        if (greet) {
            auto hello = proto::Zeroed<proto::Hello>();
            EXPECT_TRUE(proto::SendPacket(fd, proto::Pack<MessageId::Hello>(1, hello)));
            proto::Frame answer;
            EXPECT_EQ(proto::ReceiveFrame(fd, proto::Toward::Client, answer, true),
                      proto::ReceiveStatus::kFrame);
        }
        return fd;
    }
    // Whether the server dropped the connection (it reads end-of-stream).
    static bool Dropped(int fd) {
        proto::Frame frame;
        for (;;) {
            auto status = proto::ReceiveFrame(fd, proto::Toward::Client, frame, true);
            if (status == proto::ReceiveStatus::kClosed) return true;
            if (status != proto::ReceiveStatus::kFrame) return false;
        }
    }
    // The server still serves a well-behaved client.
    void ExpectServing() {
        handheld::AutomationClient client;
        std::string error;
        ASSERT_TRUE(client.Connect(device_.root(), error)) << error;
        proto::Result result{};
        auto reg = proto::Zeroed<proto::RegisterMessage>();
        proto::SetText(reg.name, u"still.alive");
        ASSERT_TRUE(client.RequestResult<MessageId::RegisterMessage>(reg, result));
        EXPECT_GE(result.value, 0xC000);
    }

    handheld::InProcessDevice device_;
};

TEST_F(ServerRobustness, BadFramesDropOnlyTheirConnection) {
    struct Case {
        const char* name;
        bool greet;
        std::vector<unsigned char> bytes;
    };
    auto hello = proto::Pack<MessageId::Hello>(1, proto::Zeroed<proto::Hello>());
    auto find = proto::Pack<MessageId::FindWindow>(2, proto::Zeroed<proto::FindWindow>());
    auto answer = proto::Pack<MessageId::Result>(3, proto::Zeroed<proto::Result>());
    std::vector<Case> cases = {
        {"garbage", true, {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11, 0x22}},
        {"half a frame", true, std::vector<unsigned char>(find.bytes, find.bytes + find.size / 2)},
        {"request before the greeting", false,
         std::vector<unsigned char>(find.bytes, find.bytes + find.size)},
        {"an answer sent to the server", true,
         std::vector<unsigned char>(answer.bytes, answer.bytes + answer.size)},
        {"a second greeting", true,
         std::vector<unsigned char>(hello.bytes, hello.bytes + hello.size)},
        {"oversized frame", true, std::vector<unsigned char>(proto::kMaxFrame + 100, 0)},
    };
    int bystander = Raw();
    for (const Case& c : cases) {
        int fd = Raw(c.greet);
        ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(c.bytes.size()))
            << c.name;
        EXPECT_TRUE(Dropped(fd)) << c.name;
        close(fd);
    }
    // The well-behaved connection opened before is untouched.
    auto reg = proto::Zeroed<proto::RegisterMessage>();
    proto::SetText(reg.name, u"bystander");
    ASSERT_TRUE(proto::SendPacket(bystander, proto::Pack<MessageId::RegisterMessage>(9, reg)));
    proto::Frame frame;
    ASSERT_EQ(proto::ReceiveFrame(bystander, proto::Toward::Client, frame, true),
              proto::ReceiveStatus::kFrame);
    EXPECT_EQ(frame.header.seq, 9u);
    close(bystander);
    ExpectServing();
}

// A raw client owns a window; a libce thread sends to it and the raw client goes away
// without answering. The server answers the pending send with 0 when the connection closes.
TEST_F(ServerRobustness, TargetVanishingDuringASendGivesZero) {
    int owner = Raw();
    auto create = proto::Zeroed<proto::CreateWindow>();
    proto::SetText(create.className, u"Raw");
    ASSERT_TRUE(proto::SendPacket(owner, proto::Pack<MessageId::CreateWindow>(2, create)));
    proto::Frame frame;
    ASSERT_EQ(proto::ReceiveFrame(owner, proto::Toward::Client, frame, true),
              proto::ReceiveStatus::kFrame);
    HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(frame.As<proto::Result>().value));
    ASSERT_NE(target, nullptr);

    std::atomic<LRESULT> result{-1};
    std::thread sender([&] { result = SendMessageW(target, WM_USER, 1, 2); });
    // The send has reached the owner: now it disappears instead of answering.
    ASSERT_EQ(proto::ReceiveFrame(owner, proto::Toward::Client, frame, true),
              proto::ReceiveStatus::kFrame);
    EXPECT_EQ(frame.Id(), MessageId::DeliverSend);
    close(owner);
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

    int sender = Raw();
    auto send = proto::Zeroed<proto::SendMessage>();
    send.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
    send.msg = WM_USER;
    ASSERT_TRUE(proto::SendPacket(sender, proto::Pack<MessageId::SendMessage>(2, send)));
    // A forged answer to someone else's send is ignored rather than believed.
    auto forged = proto::Zeroed<proto::ReplyMessage>();
    forged.token = 1;
    forged.result = 99;
    ASSERT_TRUE(proto::SendPacket(sender, proto::Pack<MessageId::ReplyMessage>(0, forged)));
    close(sender);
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
    int other = Raw();
    auto ref = proto::Zeroed<proto::WindowRef>();
    ref.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mine));
    ASSERT_TRUE(proto::SendPacket(other, proto::Pack<MessageId::DestroyWindow>(2, ref)));
    proto::Frame frame;
    ASSERT_EQ(proto::ReceiveFrame(other, proto::Toward::Client, frame, true),
              proto::ReceiveStatus::kFrame);
    EXPECT_EQ(frame.As<proto::Result>().value, 0);
    EXPECT_EQ(frame.As<proto::Result>().error, static_cast<uint32_t>(ERROR_ACCESS_DENIED));
    close(other);
    EXPECT_TRUE(IsWindow(mine));
}

}  // namespace
