// Connection: credentials, greeting and the non-blocking outbox.
#include "server/connection.h"

#include "protocol/transport.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace handheld {
namespace {

// A client that leaves this many frames unread is not coming back for them.
constexpr size_t kMaxBacklog = 1 << 16;

}  // namespace

Connection::Connection(uint32_t id, int fd) : id_(id), fd_(fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // If the lookup fails, pid_ keeps its initial 0.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0) {
        pid_ = credentials.pid;
    }
}

// Frames still waiting own their duplicated descriptors, so those are closed here along with the
// socket.
Connection::~Connection() {
    for (const auto& frame : outbox_) {
        if (frame.fd >= 0) close(frame.fd);
    }
    close(fd_);
}

void Connection::Greet(int threadId, std::u16string program, bool automation) {
    automation_ = automation;
    threadId_ = threadId;
    program_ = std::move(program);
    greeted_ = true;
}

bool Connection::Queue(const proto::Packet& packet) {
    return Enqueue(packet, -1);
}

// Enqueue takes over the duplicate on every path, so the caller keeps ownership of attached and
// may close it as soon as this returns.
bool Connection::QueueWithFd(const proto::Packet& packet, int attached) {
    int own = fcntl(attached, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    return Enqueue(packet, own);
}

namespace {

ssize_t SendOne(int fd, const unsigned char* bytes, size_t size, int attached) {
    if (attached >= 0) {
        proto::Packet packet;
        std::memcpy(packet.bytes, bytes, size);
        packet.size = size;
        return proto::SendPacketWithFd(fd, packet, attached, MSG_DONTWAIT);
    }
    return send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

// There is no bounds check before the write: once this returns true the array is full, and
// ReleasePosts must run before the next call.
bool Connection::HoldPost(const proto::DeliverPost& post) {
    held_.posts[held_.count++] = post;
    return held_.count == proto::kPostBatchCapacity;
}

bool Connection::ReleasePosts() {
    size_t count = held_.count;
    if (count == 0) return !broken_;
    proto::Packet packet = count == 1
                               ? proto::Pack<proto::MessageId::DeliverPost>(0, held_.posts[0])
                               : proto::Pack<proto::MessageId::DeliverPosts>(0, held_);
    // Emptied before Enqueue, so that Backlog does not count the same posts as both held and
    // queued; count was saved above for this.
    held_ = proto::Zeroed<proto::PostBatch>();
    return Enqueue(packet, -1, count);
}

// Takes ownership of ownedFd: it is closed after a direct send or a failure, or else moves into
// the outbox. Once broken_ is set, every later call fails.
bool Connection::Enqueue(const proto::Packet& packet, int ownedFd, size_t messages) {
    auto fail = [&] {
        if (ownedFd >= 0) close(ownedFd);
        broken_ = true;
        return false;
    };
    if (broken_) {
        if (ownedFd >= 0) close(ownedFd);
        return false;
    }
    // Writing directly is allowed only with an empty outbox; otherwise this frame would overtake
    // older ones.
    if (outbox_.empty()) {
        ssize_t sent = SendOne(fd_, packet.bytes, packet.size, ownedFd);
        if (sent == static_cast<ssize_t>(packet.size)) {
            if (ownedFd >= 0) close(ownedFd);
            return true;
        }
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return fail();
    }
    // The limit counts frames, not messages: a batch of three posts takes one outbox place but
    // adds 3 to queuedMessages_.
    if (outbox_.size() >= kMaxBacklog) return fail();
    outbox_.push_back(Outgoing{{packet.bytes, packet.bytes + packet.size}, ownedFd, messages});
    queuedMessages_ += messages;
    return true;
}

bool Connection::Flush() {
    while (!outbox_.empty() && !broken_) {
        const auto& frame = outbox_.front();
        ssize_t sent = SendOne(fd_, frame.bytes.data(), frame.bytes.size(), frame.fd);
        if (sent < 0) {
            // A full socket is not a failure: the remaining frames stay in order for the next
            // Flush.
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            if (errno == EINTR) continue;
            broken_ = true;
            break;
        }
        // frame refers into the outbox, so its descriptor and message count are used before
        // pop_front destroys it.
        if (frame.fd >= 0) close(frame.fd);
        queuedMessages_ -= frame.messages;
        outbox_.pop_front();
    }
    return !broken_;
}

}  // namespace handheld
