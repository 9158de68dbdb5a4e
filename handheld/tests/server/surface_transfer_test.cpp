// Descriptors on the device socket: a frame that must carry one arrives with a working one, a
// frame with a descriptor it must not carry (or without the one it must) is refused and the
// descriptors are closed, and the server drops a client whose surface it cannot trust while
// it keeps serving everyone else. MapScreen hands out the screen image.
#include "protocol/transport.h"
#include "automation/automation_client.h"
#include "tests/support/in_process_device.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

using proto::MessageId;

struct SocketPair {
    int a = -1, b = -1;
    SocketPair() {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
        a = fds[0];
        b = fds[1];
    }
    ~SocketPair() {
        close(a);
        close(b);
    }
};

proto::Packet Attach(uint32_t hwnd, int width, int height) {
    auto attach = proto::Zeroed<proto::AttachSurface>();
    attach.hwnd = hwnd;
    attach.width = width;
    attach.height = height;
    attach.stride = width * 4;
    return proto::Pack<MessageId::AttachSurface>(1, attach);
}

// A pipe whose write end travels; once every copy of the write end is closed, the read end
// sees end-of-file, which shows the receiver did not keep one.
struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        close(read);
        if (write >= 0) close(write);
    }
    bool ReaderSeesEnd() {
        close(write);
        write = -1;
        char c;
        fcntl(read, F_SETFL, O_NONBLOCK);
        return ::read(read, &c, 1) == 0;
    }
};

TEST(DescriptorFrames, AFrameThatCarriesOneArrivesWithAWorkingDescriptor) {
    SocketPair pair;
    Pipe pipe;
    ASSERT_GT(proto::SendPacketWithFd(pair.a, Attach(42, 3, 2), pipe.write), 0);
    proto::Frame frame;
    int received = -1;
    ASSERT_EQ(proto::ReceiveFrame(pair.b, proto::Toward::Server, frame, true, &received),
              proto::ReceiveStatus::kFrame);
    ASSERT_EQ(frame.Id(), MessageId::AttachSurface);
    EXPECT_EQ(frame.As<proto::AttachSurface>().hwnd, 42u);
    ASSERT_GE(received, 0);
    EXPECT_NE(received, pipe.write);
    EXPECT_NE(fcntl(received, F_GETFD) & FD_CLOEXEC, 0);
    ASSERT_EQ(write(received, "x", 1), 1);
    char c = 0;
    ASSERT_EQ(read(pipe.read, &c, 1), 1);
    EXPECT_EQ(c, 'x');
    close(received);
}

TEST(DescriptorFrames, MismatchedDescriptorsMakeABadFrameAndAreClosed) {
    struct Case {
        const char* name;
        bool attachPipe;
        bool attachSurface;  // the frame is AttachSurface (else RegisterMessage)
        bool callerTakesOne;
    };
    const Case cases[] = {
        {"descriptor on a frame that carries none", true, false, true},
        {"descriptor the caller cannot take", true, true, false},
        {"surface without its descriptor", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SocketPair pair;
        Pipe pipe;
        proto::Packet packet = c.attachSurface ? Attach(2, 1, 1)
                                               : proto::Pack<MessageId::RegisterMessage>(
                                                     1, proto::Zeroed<proto::RegisterMessage>());
        if (c.attachPipe) {
            ASSERT_GT(proto::SendPacketWithFd(pair.a, packet, pipe.write), 0);
        } else {
            ASSERT_TRUE(proto::SendPacket(pair.a, packet));
        }
        proto::Frame frame;
        int received = -1;
        EXPECT_EQ(proto::ReceiveFrame(pair.b, proto::Toward::Server, frame, true,
                                      c.callerTakesOne ? &received : nullptr),
                  proto::ReceiveStatus::kBadFrame);
        EXPECT_EQ(received, -1);
        EXPECT_TRUE(pipe.ReaderSeesEnd());
    }
}

class SurfaceRefusal : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(device_.ok()) << device_.error(); }

    int Greeted() {
        int fd = proto::ConnectToDevice(device_.root());
        EXPECT_GE(fd, 0);
        auto hello = proto::Zeroed<proto::Hello>();
        EXPECT_TRUE(proto::SendPacket(fd, proto::Pack<MessageId::Hello>(1, hello)));
        proto::Frame answer;
        EXPECT_EQ(proto::ReceiveFrame(fd, proto::Toward::Client, answer, true),
                  proto::ReceiveStatus::kFrame);
        return fd;
    }
    uint32_t CreateTopLevel(int fd) {
        auto create = proto::Zeroed<proto::CreateWindow>();
        proto::SetText(create.className, u"Surfaced");
        create.rect = {0, 26, 40, 66};
        EXPECT_TRUE(proto::SendPacket(fd, proto::Pack<MessageId::CreateWindow>(2, create)));
        proto::Frame answer;
        EXPECT_EQ(proto::ReceiveFrame(fd, proto::Toward::Client, answer, true),
                  proto::ReceiveStatus::kFrame);
        return static_cast<uint32_t>(answer.As<proto::Result>().value);
    }
    // A request after the attach: answered when the connection lives on.
    static bool StillServed(int fd) {
        auto reg = proto::Zeroed<proto::RegisterMessage>();
        proto::SetText(reg.name, u"after.attach");
        if (!proto::SendPacket(fd, proto::Pack<MessageId::RegisterMessage>(7, reg))) return false;
        proto::Frame frame;
        for (;;) {
            auto status = proto::ReceiveFrame(fd, proto::Toward::Client, frame, true);
            if (status != proto::ReceiveStatus::kFrame) return false;
            if (frame.header.seq == 7) return true;
        }
    }
    static int Memfd(size_t size, bool seal) {
        int fd = memfd_create("test-surface", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
        if (seal) {
            EXPECT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK), 0);
        }
        return fd;
    }

    handheld::InProcessDevice device_;
};

TEST_F(SurfaceRefusal, ASoundSurfaceIsKeptAndUntrustworthyOnesDropTheSender) {
    struct Case {
        const char* name;
        size_t size;
        bool seal;
        bool foreignWindow;
        bool served;
    };
    const Case cases[] = {
        {"sealed and large enough", 40 * 40 * 4, true, false, true},
        {"one byte too small", 40 * 40 * 4 - 1, true, false, false},
        {"not sealed against shrinking", 40 * 40 * 4, false, false, false},
        {"window of another connection", 40 * 40 * 4, true, true, false},
    };
    int owner = Greeted();
    uint32_t foreign = CreateTopLevel(owner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = Greeted();
        uint32_t hwnd = c.foreignWindow ? foreign : CreateTopLevel(fd);
        ASSERT_NE(hwnd, 0u);
        int surface = Memfd(c.size, c.seal);
        ASSERT_GT(proto::SendPacketWithFd(fd, Attach(hwnd, 40, 40), surface), 0);
        close(surface);
        EXPECT_EQ(StillServed(fd), c.served);
        close(fd);
    }
    EXPECT_TRUE(StillServed(owner));
    close(owner);
}

TEST_F(SurfaceRefusal, ADescriptorOnAnOrdinaryRequestDropsTheSender) {
    int fd = Greeted();
    int stray = Memfd(16, true);
    auto reg = proto::Zeroed<proto::RegisterMessage>();
    proto::SetText(reg.name, u"stray");
    ASSERT_GT(proto::SendPacketWithFd(fd, proto::Pack<MessageId::RegisterMessage>(3, reg), stray),
              0);
    close(stray);
    proto::Frame frame;
    EXPECT_EQ(proto::ReceiveFrame(fd, proto::Toward::Client, frame, true),
              proto::ReceiveStatus::kClosed);
    close(fd);
    int other = Greeted();
    EXPECT_TRUE(StillServed(other));
    close(other);
}

TEST(ScreenMapping, MapsTheScreenImageOfTheProfilesSize) {
    struct Case {
        const char* profile;
        int width, height;
    };
    for (const Case& c : {Case{"qvga", 240, 320}, Case{"vga", 480, 640}}) {
        SCOPED_TRACE(c.profile);
        handheld::InProcessDevice device(c.profile);
        ASSERT_TRUE(device.ok()) << device.error();
        handheld::AutomationClient client;
        std::string error;
        ASSERT_TRUE(client.Connect(device.root(), error)) << error;
        handheld::ScreenMapping screen;
        ASSERT_TRUE(client.MapScreen(screen, error)) << error;
        ASSERT_TRUE(screen.mapped());
        EXPECT_EQ(screen.header().magic, proto::kScreenMagic);
        EXPECT_EQ(screen.width(), c.width);
        EXPECT_EQ(screen.height(), c.height);
        EXPECT_EQ(screen.stride(), c.width * 4);
        // The server composites before it answers, so a first frame is there.
        EXPECT_GE(screen.header().frame.load(), 1u);
        // The mapping survives its connection and moves with its owner.
        handheld::ScreenMapping moved = std::move(screen);
        EXPECT_FALSE(screen.mapped());
        EXPECT_EQ(moved.pixels()[(moved.height() - 1) * moved.stride() + 3], 0);
    }
}

}  // namespace
