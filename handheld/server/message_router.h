// Routing of sent, posted and broadcast messages between connections. A send is held here
// until the target thread answers; when the target's connection closes first, the sender gets
// 0. A broadcast send goes to each top-level window in turn.
#pragma once

#include "server/deliver.h"
#include "server/window_table.h"

#include <cstdint>
#include <map>
#include <vector>

namespace handheld {

class MessageRouter {
  public:
    MessageRouter(WindowTable& windows, Deliver deliver);

    void Send(uint32_t from, uint32_t seq, const proto::SendMessage& message);
    // False when the window does not exist (nothing is queued).
    bool Post(const proto::SendMessage& message);
    // A notice: the owner's procedure runs, nobody waits for the result.
    void Notify(uint32_t hwnd, uint32_t msg, int64_t wParam, int64_t lParam);
    void Reply(uint32_t from, const proto::ReplyMessage& reply);
    void PostInput(uint32_t hwnd, uint32_t msg, int64_t wParam, int64_t lParam, int32_t x,
                   int32_t y);
    void ConnectionClosed(uint32_t connection);
    size_t PendingSends() const { return pending_.size(); }

  private:
    struct Pending {
        uint32_t sender = 0;  // 0 once the sender is gone
        uint32_t seq = 0;
        uint32_t target = 0;  // connection now handling it
        proto::SendMessage message{};
        std::vector<uint32_t> remaining;  // broadcast windows still to visit
        int64_t result = 0;
    };

    // Delivers the next step of a send, or answers the sender when none is left.
    void Advance(uint64_t token);
    void Finish(uint64_t token);

    WindowTable& windows_;
    Deliver deliver_;
    std::map<uint64_t, Pending> pending_;
    uint64_t nextToken_ = 1;
};

}  // namespace handheld
