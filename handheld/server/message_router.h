// Routing of sent, posted and broadcast messages between connections. A send is held here
// until the target thread answers; when the target's connection closes first, the sender gets
// 0. A broadcast send goes to each top-level window in turn. A message whose parameters point at
// the sender's data never reaches another process as it is: it is refused (a send) or dropped (a
// post), unless it is a carried send, which travels with a copy of the data.
// A post goes to the owner's queue unless that thread has left kPostQueueLimit frames unread.
#pragma once

#include "server/deliver.h"
#include "server/window_table.h"

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace handheld {

// How many frames a connection has not read yet (held by the server for it).
using UnreadCount = std::function<size_t(uint32_t connection)>;

// A thread's queue is full when it has left kPostQueueLimit frames unread; past the lower mark
// its posters are told it is filling. The margin is more than a poster can have on its way to
// the server (what its socket holds), so a one-way post is not dropped for a full queue
// unheard.
constexpr size_t kPostQueueLimit = proto::kPostQueueLimit;
constexpr size_t kPostQueueFilling = kPostQueueLimit - 1000;

enum class PostOutcome { kQueued, kQueuedFilling, kNoWindow, kQueueFull, kPointsAtData };

class MessageRouter {
  public:
    MessageRouter(WindowTable& windows, Deliver deliver, UnreadCount unread);

    // fromPid: the sending process, which alone may receive its own pointers.
    void Send(uint32_t from, pid_t fromPid, uint32_t seq, const proto::SendMessage& message);
    // A send with the data its pointer parameter points at; answered by a CarriedAnswer.
    void SendCarried(uint32_t from, pid_t fromPid, uint32_t seq, const proto::CarriedSend& message);
    // To the queue of the window's thread (every top-level window's for kBroadcastHandle). A
    // post from another process (fromPid 0: the server's own) that points at data is refused.
    PostOutcome Post(const proto::SendMessage& message, pid_t fromPid = 0);
    // To a thread's queue (the thread's connection), with no window.
    PostOutcome PostToThread(uint32_t connection, uint32_t msg, int64_t wParam, int64_t lParam);
    // A notice: the owner's procedure runs, nobody waits for the result.
    void Notify(uint32_t hwnd, uint32_t msg, int64_t wParam, int64_t lParam);
    void Reply(uint32_t from, const proto::ReplyMessage& reply);
    void ReplyCarried(uint32_t from, const proto::CarriedReply& reply);
    void PostInput(uint32_t hwnd, uint32_t msg, int64_t wParam, int64_t lParam, int32_t x,
                   int32_t y);
    void ConnectionClosed(uint32_t connection);
    size_t PendingSends() const { return pending_.size(); }

  private:
    struct Pending {
        uint32_t sender = 0;  // 0 once the sender is gone
        pid_t senderPid = 0;
        uint32_t seq = 0;
        uint32_t target = 0;  // connection now handling it
        proto::SendMessage message{};
        std::vector<uint32_t> remaining;  // broadcast windows still to visit
        int64_t result = 0;
        // A carried send: the message with its data, and the data of the last answer.
        std::unique_ptr<proto::CarriedSend> carried;
        std::unique_ptr<proto::CarriedReply> answer;
    };

    // Queues a send to one window or to every top-level window, or refuses it at once.
    void Start(Pending pending);
    // Whether the window may be handed the pending message: not when it lives in another
    // process and the message points at the sender's data.
    bool MayReceive(const Pending& pending, const WindowRecord& window) const;
    // Delivers the next step of a send, or answers the sender when none is left.
    void Advance(uint64_t token);
    void Finish(uint64_t token);
    void Refuse(uint32_t to, uint32_t seq, uint32_t error, bool carried);
    PostOutcome Enqueue(uint32_t connection, const proto::DeliverPost& post);

    WindowTable& windows_;
    Deliver deliver_;
    UnreadCount unread_;
    std::map<uint64_t, Pending> pending_;
    uint64_t nextToken_ = 1;
};

}  // namespace handheld
