// Descriptors on the device socket: a frame that must carry one arrives with a working one, and
// a frame with a descriptor it must not carry (or without the one it must) is refused and the
// descriptors are closed.
#include "protocol/transport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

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

}  // namespace
