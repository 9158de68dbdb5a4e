// Connection: credentials, greeting and the non-blocking outbox.
#include "server/connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace handheld {
namespace {

// A client that leaves this many frames unread is not coming back for them.
constexpr size_t kMaxBacklog = 1 << 16;

}  // namespace

Connection::Connection(uint32_t id, int fd) : id_(id), fd_(fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0) {
        pid_ = credentials.pid;
    }
}

Connection::~Connection() {
    close(fd_);
}

void Connection::Greet(int threadId, std::u16string program, bool automation) {
    automation_ = automation;
    threadId_ = threadId;
    program_ = std::move(program);
    greeted_ = true;
}

bool Connection::Queue(const proto::Packet& packet) {
    if (broken_) return false;
    if (outbox_.empty()) {
        ssize_t sent = send(fd_, packet.bytes, packet.size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent == static_cast<ssize_t>(packet.size)) return true;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            broken_ = true;
            return false;
        }
    }
    if (outbox_.size() >= kMaxBacklog) {
        broken_ = true;
        return false;
    }
    outbox_.emplace_back(packet.bytes, packet.bytes + packet.size);
    return true;
}

bool Connection::Flush() {
    while (!outbox_.empty() && !broken_) {
        const auto& frame = outbox_.front();
        ssize_t sent = send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            if (errno == EINTR) continue;
            broken_ = true;
            break;
        }
        outbox_.pop_front();
    }
    return !broken_;
}

}  // namespace handheld
