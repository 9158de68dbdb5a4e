// MessageRouter: pending sends, posts, notices and their clean-up when connections close.
#include "server/message_router.h"

#include "protocol/pointer_parameters.h"

#include <ce/controls.h>
#include <ce/types.h>
#include <ce/wstring.h>

namespace handheld {

// Carries messages between threads by way of the windows' owners, in two kinds. A send is kept in
// pending_ under a token: Start lists its windows, Advance hands it to one window at a time, the
// reply brings the token back and calls Advance again, and Finish answers the sender once the list
// is empty. Posts, input and notices leave nothing behind here. ConnectionClosed settles the sends
// that a vanished thread was part of.
MessageRouter::MessageRouter(WindowTable& windows, Deliver deliver, UnreadCount unread)
    : windows_(windows), deliver_(std::move(deliver)), unread_(std::move(unread)) {}

void MessageRouter::Send(uint32_t from, pid_t fromPid, uint32_t seq,
                         const proto::SendMessage& message) {
    Pending pending;
    pending.sender = from;
    pending.senderPid = fromPid;
    pending.seq = seq;
    pending.message = message;
    Start(std::move(pending));
}

void MessageRouter::SendCarried(uint32_t from, pid_t fromPid, uint32_t seq,
                                const proto::CarriedSend& message) {
    // A text buffer only brings text back, so it has to set out empty. The refusal takes the
    // CarriedAnswer form, like every answer to a carried send.
    if (!proto::CarryFits(message.carry, message.msg) ||
        (message.carry == proto::kCarryTextBuffer && message.size != 0)) {
        Refuse(from, seq, ERROR_INVALID_PARAMETER, true);
        return;
    }
    Pending pending;
    pending.sender = from;
    pending.senderPid = fromPid;
    pending.seq = seq;
    pending.message.hwnd = message.hwnd;
    pending.message.msg = message.msg;
    pending.message.wParam = message.wParam;
    pending.message.lParam = message.lParam;
    pending.carried = std::make_unique<proto::CarriedSend>(message);
    Start(std::move(pending));
}

void MessageRouter::Start(Pending pending) {
    uint32_t hwnd = pending.message.hwnd;
    if (hwnd == kBroadcastHandle) {
        // A copy of the window order at this moment: windows created during the broadcast are not
        // included.
        pending.remaining = windows_.ZOrder();
    } else if (const WindowRecord* w = windows_.Find(hwnd); w == nullptr || w->owner == 0) {
        Refuse(pending.sender, pending.seq, ERROR_INVALID_WINDOW_HANDLE,
               pending.carried != nullptr);
        return;
    } else if (!MayReceive(pending, *w)) {
        Refuse(pending.sender, pending.seq, ERROR_INVALID_PARAMETER, false);
        return;
    } else {
        pending.remaining.push_back(hwnd);
    }
    uint64_t token = nextToken_++;
    pending_.emplace(token, std::move(pending));
    Advance(token);
}

// Pointers mean something only within the sender's own process. A carried send brings its data
// along, so it may go anywhere; others pass only when PointsAtData finds no pointer, for which it
// must know whether the window is a tree view.
bool MessageRouter::MayReceive(const Pending& pending, const WindowRecord& window) const {
    if (pending.carried != nullptr || window.pid == pending.senderPid) return true;
    const proto::SendMessage& m = pending.message;
    return !proto::PointsAtData(m.msg, m.wParam, m.lParam,
                                ce::EqualsIgnoreCase(window.className, WC_TREEVIEW));
}

void MessageRouter::Refuse(uint32_t to, uint32_t seq, uint32_t error, bool carried) {
    if (carried) {
        auto answer = proto::Zeroed<proto::CarriedReply>();
        answer.error = error;
        deliver_(to, proto::Pack<proto::MessageId::CarriedAnswer>(seq, answer));
        return;
    }
    auto result = proto::Zeroed<proto::Result>();
    result.error = error;
    deliver_(to, proto::Pack<proto::MessageId::Result>(seq, result));
}

// Hands the send to the next window that can take it and returns; the reply to that delivery
// continues the walk. So one window at a time holds the send, and a broadcast moves at the pace of
// its receivers.
void MessageRouter::Advance(uint64_t token) {
    Pending& p = pending_.at(token);
    while (!p.remaining.empty()) {
        uint32_t hwnd = p.remaining.front();
        // Removed before it is tried, so a window that is skipped or never answers is not visited
        // twice.
        p.remaining.erase(p.remaining.begin());
        const WindowRecord* w = windows_.Find(hwnd);
        if (w == nullptr || w->owner == 0) continue;  // gone since the broadcast started
        if (!MayReceive(p, *w)) continue;             // a broadcast passes it by
        // Set before delivery, because Reply and ReplyCarried accept an answer only from this
        // connection.
        p.target = w->owner;
        if (p.carried != nullptr) {
            p.carried->token = token;
            p.carried->hwnd = hwnd;
            deliver_(w->owner, proto::Pack<proto::MessageId::DeliverCarried>(0, *p.carried));
            return;
        }
        auto deliver = proto::Zeroed<proto::DeliverSend>();
        deliver.token = token;
        deliver.hwnd = hwnd;
        deliver.msg = p.message.msg;
        deliver.wParam = p.message.wParam;
        deliver.lParam = p.message.lParam;
        deliver_(w->owner, proto::Pack<proto::MessageId::DeliverSend>(0, deliver));
        return;
    }
    // Erases the entry, so p must not be used after this call.
    Finish(token);
}

void MessageRouter::Finish(uint64_t token) {
    auto it = pending_.find(token);
    if (it == pending_.end()) return;
    Pending& p = it->second;
    // A sender of 0 has closed its connection: nobody is answered, but the entry is still erased.
    if (p.sender != 0 && p.carried != nullptr) {
        auto answer = proto::Zeroed<proto::CarriedReply>();
        if (p.answer != nullptr) answer = *p.answer;
        // The receiver filled in this reply, so the fields that are the router's to decide are
        // overwritten: the token means nothing to the sender, and an answered send has no error.
        answer.token = 0;
        answer.error = 0;
        answer.result = p.result;
        deliver_(p.sender, proto::Pack<proto::MessageId::CarriedAnswer>(p.seq, answer));
    } else if (p.sender != 0) {
        auto result = proto::Zeroed<proto::Result>();
        result.value = p.result;
        deliver_(p.sender, proto::Pack<proto::MessageId::Result>(p.seq, result));
    }
    pending_.erase(it);
}

// The count is taken before this post is added. If kPostQueueFilling were 100, the post that finds
// 99 unread would be the first to report filling, though it is still delivered.
PostOutcome MessageRouter::Enqueue(uint32_t connection, const proto::DeliverPost& post) {
    size_t unread = unread_(connection);
    if (unread >= kPostQueueLimit) return PostOutcome::kQueueFull;
    deliver_(connection, proto::Pack<proto::MessageId::DeliverPost>(0, post));
    return unread + 1 >= kPostQueueFilling ? PostOutcome::kQueuedFilling : PostOutcome::kQueued;
}

PostOutcome MessageRouter::Post(const proto::SendMessage& message, pid_t fromPid) {
    // The receiver would read the sender's address: such a post reaches no other process.
    auto mayReceive = [&](const WindowRecord& w) {
        return w.pid == fromPid ||
               !proto::PointsAtData(message.msg, message.wParam, message.lParam,
                                    ce::EqualsIgnoreCase(w.className, WC_TREEVIEW));
    };
    auto deliver = proto::Zeroed<proto::DeliverPost>();
    deliver.msg = message.msg;
    deliver.wParam = message.wParam;
    deliver.lParam = message.lParam;
    deliver.kind = proto::kPosted;
    if (message.hwnd == kBroadcastHandle) {
        // Each window whose thread still has room gets it.
        for (uint32_t hwnd : windows_.ZOrder()) {
            const WindowRecord* w = windows_.Find(hwnd);
            if (w == nullptr || w->owner == 0 || !mayReceive(*w)) continue;
            deliver.hwnd = hwnd;
            Enqueue(w->owner, deliver);
        }
        // The poster of a broadcast hears this whatever happened at each window, even where a
        // queue was full.
        return PostOutcome::kQueued;
    }
    const WindowRecord* w = windows_.Find(message.hwnd);
    if (w == nullptr || w->owner == 0) return PostOutcome::kNoWindow;
    if (!mayReceive(*w)) return PostOutcome::kPointsAtData;
    deliver.hwnd = message.hwnd;
    return Enqueue(w->owner, deliver);
}

// There is no pointer check here, as the sender's process is not known: the caller has to make it
// first, as OnPostToThread does. The window handle stays 0.
PostOutcome MessageRouter::PostToThread(uint32_t connection, uint32_t msg, int64_t wParam,
                                        int64_t lParam) {
    auto deliver = proto::Zeroed<proto::DeliverPost>();
    deliver.msg = msg;
    deliver.wParam = wParam;
    deliver.lParam = lParam;
    deliver.kind = proto::kPosted;
    return Enqueue(connection, deliver);
}

// Goes round Enqueue, so the post limit does not hold back input. The screen position travels in x
// and y beside the client coordinates in lParam.
void MessageRouter::PostInput(uint32_t hwnd, uint32_t msg, int64_t wParam, int64_t lParam,
                              int32_t x, int32_t y) {
    const WindowRecord* w = windows_.Find(hwnd);
    if (w == nullptr || w->owner == 0) return;
    auto deliver = proto::Zeroed<proto::DeliverPost>();
    deliver.hwnd = hwnd;
    deliver.msg = msg;
    deliver.wParam = wParam;
    deliver.lParam = lParam;
    deliver.kind = proto::kInput;
    deliver.x = x;
    deliver.y = y;
    deliver_(w->owner, proto::Pack<proto::MessageId::DeliverPost>(0, deliver));
}

// Uses the message form of a send but makes no entry in pending_: nobody waits, and the caller
// goes on at once.
void MessageRouter::Notify(uint32_t hwnd, uint32_t msg, int64_t wParam, int64_t lParam) {
    const WindowRecord* w = windows_.Find(hwnd);
    if (w == nullptr || w->owner == 0) return;
    auto deliver = proto::Zeroed<proto::DeliverSend>();
    deliver.hwnd = hwnd;
    deliver.msg = msg;
    deliver.wParam = wParam;
    deliver.lParam = lParam;
    deliver_(w->owner, proto::Pack<proto::MessageId::DeliverSend>(0, deliver));
}

void MessageRouter::Reply(uint32_t from, const proto::ReplyMessage& reply) {
    auto it = pending_.find(reply.token);
    // Only the thread the send was handed to may answer it.
    if (it == pending_.end() || it->second.target != from) return;
    it->second.result = reply.result;
    // A plain reply brings no data, so what an earlier window of a broadcast returned is dropped.
    // The result is overwritten as well: the sender gets the last window's answer.
    it->second.answer.reset();
    Advance(reply.token);
}

void MessageRouter::ReplyCarried(uint32_t from, const proto::CarriedReply& reply) {
    auto it = pending_.find(reply.token);
    if (it == pending_.end() || it->second.target != from) return;
    Pending& p = it->second;
    // Text comes back only into a WM_GETTEXT buffer, and never more than it holds: an answer
    // that brings more counts as no answer.
    uint32_t room = 0;
    if (p.carried != nullptr && p.carried->carry == proto::kCarryTextBuffer) {
        uint32_t chars = proto::CarriedBufferChars(p.carried->wParam);
        // One character is kept for the terminating null: a buffer of 16 leaves 15 characters, or
        // 30 bytes. A buffer of 0 is handled apart, because the unsigned subtraction would wrap
        // round to a huge room.
        room = chars == 0 ? 0 : (chars - 1) * sizeof(char16_t);
    }
    if (reply.size > room) {
        p.result = 0;
        p.answer.reset();
    } else {
        p.result = reply.result;
        p.answer = std::make_unique<proto::CarriedReply>(reply);
    }
    Advance(reply.token);
}

// The windows of the closed connection should be out of the window table before this runs: Advance
// goes by the owner recorded there and would otherwise hand a broadcast to the same dead
// connection again.
void MessageRouter::ConnectionClosed(uint32_t connection) {
    std::vector<uint64_t> orphaned;
    for (auto& [token, pending] : pending_) {
        if (pending.sender == connection) pending.sender = 0;
        // Only collected here, because Advance may erase the entry from pending_ and the loop
        // would lose its place.
        if (pending.target == connection) orphaned.push_back(token);
    }
    // The thread that held these sends is gone: its part of the answer is 0.
    for (uint64_t token : orphaned) {
        auto it = pending_.find(token);
        if (it == pending_.end()) continue;
        it->second.result = 0;
        it->second.answer.reset();
        // Advance sets a new target if another window is left to ask; if none is, it answers the
        // sender.
        it->second.target = 0;
        Advance(token);
    }
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.sender == 0 && it->second.target == 0) {
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace handheld
