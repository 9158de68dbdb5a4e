// One client connection of the device server: its socket, who is on the other end (process id
// from the socket's credentials, thread id and program from its greeting), and the frames
// waiting to be written when the client is slow to read.
#pragma once

#include "protocol/codec.h"

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace handheld {

class Connection {
  public:
    Connection(uint32_t id, int fd);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    uint32_t id() const { return id_; }
    int fd() const { return fd_; }
    pid_t pid() const { return pid_; }
    int threadId() const { return threadId_; }
    const std::u16string& program() const { return program_; }
    bool greeted() const { return greeted_; }
    bool automation() const { return automation_; }
    void Greet(int threadId, std::u16string program, bool automation);

    // Queues a frame; written at once when nothing waits before it. False when the client has
    // stopped reading for so long that it must be dropped.
    bool Queue(const proto::Packet& packet);
    template <proto::MessageId Id>
    bool Queue(uint32_t seq, const typename proto::PayloadOf<Id>::Type& payload) {
        return Queue(proto::Pack<Id>(seq, payload));
    }
    // Queues a frame with a descriptor attached; the connection keeps its own duplicate of
    // attached until the frame is written.
    bool QueueWithFd(const proto::Packet& packet, int attached);
    // Holds a posted or input message back, to go out with the others held for this client in
    // one frame (ReleasePosts). True when the batch is full and must be released now.
    bool HoldPost(const proto::DeliverPost& post);
    bool HoldsPosts() const { return held_.count != 0; }
    // Queues the held messages: one DeliverPost, or one DeliverPosts for several. False when the
    // client has to be dropped (as Queue).
    bool ReleasePosts();
    // Writes queued frames; false when the peer is gone.
    bool Flush();
    bool HasBacklog() const { return !outbox_.empty(); }
    // Messages held or queued that the client has not taken yet (beyond what its socket holds);
    // a batch counts as the messages in it.
    size_t Backlog() const { return queuedMessages_ + held_.count; }

  private:
    uint32_t id_;
    int fd_;
    pid_t pid_ = 0;
    int threadId_ = 0;
    bool greeted_ = false;
    bool broken_ = false;
    bool automation_ = false;
    std::u16string program_;
    struct Outgoing {
        std::vector<unsigned char> bytes;
        int fd = -1;          // owned; attached to the frame
        size_t messages = 1;  // posted messages in a batch
    };
    bool Enqueue(const proto::Packet& packet, int ownedFd, size_t messages = 1);
    std::deque<Outgoing> outbox_;
    size_t queuedMessages_ = 0;
    proto::PostBatch held_{};
};

}  // namespace handheld
