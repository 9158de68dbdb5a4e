// SOCK_SEQPACKET helpers for the device socket.
#include "protocol/transport.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace proto {
namespace {

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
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
        ssize_t sent = send(fd, packet.bytes, packet.size, MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(packet.size)) return true;
        if (sent < 0 && errno == EINTR) continue;
        return false;
    }
}

ReceiveStatus ReceiveFrame(int fd, Frame& frame, bool wait) {
    unsigned char buffer[kMaxFrame + 1];
    for (;;) {
        ssize_t got = recv(fd, buffer, sizeof buffer, (wait ? 0 : MSG_DONTWAIT) | MSG_TRUNC);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return ReceiveStatus::kWouldBlock;
            return ReceiveStatus::kClosed;
        }
        if (got == 0) return ReceiveStatus::kClosed;
        if (static_cast<size_t>(got) > kMaxFrame) return ReceiveStatus::kBadFrame;
        if (Decode(buffer, static_cast<size_t>(got), frame) != DecodeError::kNone) {
            return ReceiveStatus::kBadFrame;
        }
        return ReceiveStatus::kFrame;
    }
}

}  // namespace proto
