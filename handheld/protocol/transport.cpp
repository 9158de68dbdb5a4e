// SOCK_SEQPACKET helpers for the device socket.
#include "protocol/transport.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace proto {
namespace {

// Carries frames over a Unix SOCK_SEQPACKET socket, where each send is one packet and each receive
// takes one whole packet, so no length prefix or reassembly is needed. Client and server build
// their address through the same length check. Sending retries only when a signal interrupts it.
// Receiving gathers any passed descriptors first and then judges the packet, so that every refusal
// can close them.
bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating NUL needs a byte too: with the 108-byte sun_path of Linux, a path of 107
    // characters fits and one of 108 is refused.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

std::string SocketPath(const std::string& deviceRoot) {
    return deviceRoot + "/device.sock";
}

int ConnectToDevice(const std::string& deviceRoot) {
    sockaddr_un address;
    if (!FillAddress(SocketPath(deviceRoot), address)) return -1;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // close may overwrite errno, and the caller is to see why connect failed.
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

int ListenAt(const std::string& path) {
    sockaddr_un address;
    if (!FillAddress(path, address)) return -1;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // bind fails with EADDRINUSE while a file exists at the path, even one whose server is gone.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 64) != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

bool SendPacket(int fd, const Packet& packet) {
    for (;;) {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error; without it SIGPIPE would by
        // default end the process.
        ssize_t sent = send(fd, packet.bytes, packet.size, MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(packet.size)) return true;
        if (sent < 0 && errno == EINTR) continue;
        return false;
    }
}

ssize_t SendPacketWithFd(int fd, const Packet& packet, int attached, int flags) {
    iovec io{const_cast<unsigned char*>(packet.bytes), packet.size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    std::memset(control, 0, sizeof control);
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    // CMSG_LEN counts the header and the one int without trailing padding, while the buffer and
    // msg_controllen use CMSG_SPACE, which includes it.
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &attached, sizeof(int));
    for (;;) {
        ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL | flags);
        if (sent < 0 && errno == EINTR) continue;
        return sent;
    }
}

ReceiveStatus ReceiveFrame(int fd, Toward toward, Frame& frame, bool wait, int* attached) {
    // The spare byte lets a packet of kMaxFrame + 1 bytes arrive whole; longer ones are caught by
    // the length that MSG_TRUNC reports.
    unsigned char buffer[kMaxFrame + 1];
    // Room for more descriptors than any frame may carry, so that extra ones arrive (and are
    // closed) instead of being cut off unseen.
    constexpr size_t kRoom = 8;
    alignas(cmsghdr) char control[CMSG_SPACE(kRoom * sizeof(int))];
    for (;;) {
        // The message is set up anew on each pass because recvmsg writes back into it,
        // msg_controllen included.
        iovec io{buffer, sizeof buffer};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // MSG_TRUNC makes recvmsg return the packet's real length even when the buffer cut it off,
        // so an oversized frame cannot pass for a shorter one.
        ssize_t got =
            recvmsg(fd, &message, (wait ? 0 : MSG_DONTWAIT) | MSG_TRUNC | MSG_CMSG_CLOEXEC);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return ReceiveStatus::kWouldBlock;
            return ReceiveStatus::kClosed;
        }
        std::vector<int> fds;
        for (cmsghdr* h = CMSG_FIRSTHDR(&message); h != nullptr; h = CMSG_NXTHDR(&message, h)) {
            if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS) continue;
            // The length includes the header: where CMSG_LEN(0) is 16, a cmsg_len of 24 means two
            // descriptors.
            size_t count = (h->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int received;
                std::memcpy(&received, CMSG_DATA(h) + i * sizeof(int), sizeof(int));
                fds.push_back(received);
            }
        }
        // The descriptors are already open in this process, so each rejection from here on must go
        // through refuse or they leak.
        auto refuse = [&fds](ReceiveStatus status) {
            for (int received : fds) close(received);
            return status;
        };
        // On this socket type zero bytes is how the peer's orderly shutdown shows.
        if (got == 0) return refuse(ReceiveStatus::kClosed);
        if ((message.msg_flags & MSG_CTRUNC) != 0) return refuse(ReceiveStatus::kBadFrame);
        if (static_cast<size_t>(got) > kMaxFrame) return refuse(ReceiveStatus::kBadFrame);
        if (Decode(buffer, static_cast<size_t>(got), toward, frame) != DecodeError::kNone) {
            return refuse(ReceiveStatus::kBadFrame);
        }
        // Decode has to succeed first, since the message id that decides the expected count comes
        // from the decoded frame.
        size_t expected = CarriesFd(frame.Id()) ? 1 : 0;
        if (fds.size() != expected || (expected == 1 && attached == nullptr)) {
            return refuse(ReceiveStatus::kBadFrame);
        }
        if (expected == 1) *attached = fds[0];
        return ReceiveStatus::kFrame;
    }
}

}  // namespace proto
