// MessageRouter: pending sends, posts, notices and their clean-up when connections close.
#include "server/message_router.h"

#include <ce/types.h>

namespace handheld {

MessageRouter::MessageRouter(WindowTable& windows, Deliver deliver)
    : windows_(windows), deliver_(std::move(deliver)) {}

void MessageRouter::Send(uint32_t from, uint32_t seq, const proto::SendMessage& message) {
    Pending pending;
    pending.sender = from;
    pending.seq = seq;
    pending.message = message;
    if (message.hwnd == kBroadcastHandle) {
        pending.remaining = windows_.ZOrder();
    } else if (const WindowRecord* w = windows_.Find(message.hwnd); w != nullptr && w->owner != 0) {
        pending.remaining.push_back(message.hwnd);
    } else {
        auto result = proto::Zeroed<proto::Result>();
        result.error = ERROR_INVALID_WINDOW_HANDLE;
        deliver_(from, proto::Pack<proto::MessageId::Result>(seq, result));
        return;
    }
    uint64_t token = nextToken_++;
    pending_.emplace(token, std::move(pending));
    Advance(token);
}

void MessageRouter::Advance(uint64_t token) {
    Pending& p = pending_.at(token);
    while (!p.remaining.empty()) {
        uint32_t hwnd = p.remaining.front();
        p.remaining.erase(p.remaining.begin());
        const WindowRecord* w = windows_.Find(hwnd);
        if (w == nullptr || w->owner == 0) continue;  // gone since the broadcast started
        p.target = w->owner;
        auto deliver = proto::Zeroed<proto::DeliverSend>();
        deliver.token = token;
        deliver.hwnd = hwnd;
        deliver.msg = p.message.msg;
        deliver.wParam = p.message.wParam;
        deliver.lParam = p.message.lParam;
        deliver_(w->owner, proto::Pack<proto::MessageId::DeliverSend>(0, deliver));
        return;
    }
    Finish(token);
}

void MessageRouter::Finish(uint64_t token) {
    auto it = pending_.find(token);
    if (it == pending_.end()) return;
    if (it->second.sender != 0) {
        auto result = proto::Zeroed<proto::Result>();
        result.value = it->second.result;
        deliver_(it->second.sender, proto::Pack<proto::MessageId::Result>(it->second.seq, result));
    }
    pending_.erase(it);
}

bool MessageRouter::Post(const proto::SendMessage& message) {
    auto deliver = proto::Zeroed<proto::DeliverPost>();
    deliver.msg = message.msg;
    deliver.wParam = message.wParam;
    deliver.lParam = message.lParam;
    deliver.kind = proto::kPosted;
    if (message.hwnd == kBroadcastHandle) {
        for (uint32_t hwnd : windows_.ZOrder()) {
            const WindowRecord* w = windows_.Find(hwnd);
            if (w == nullptr || w->owner == 0) continue;
            deliver.hwnd = hwnd;
            deliver_(w->owner, proto::Pack<proto::MessageId::DeliverPost>(0, deliver));
        }
        return true;
    }
    const WindowRecord* w = windows_.Find(message.hwnd);
    if (w == nullptr || w->owner == 0) return false;
    deliver.hwnd = message.hwnd;
    deliver_(w->owner, proto::Pack<proto::MessageId::DeliverPost>(0, deliver));
    return true;
}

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
    Advance(reply.token);
}

void MessageRouter::ConnectionClosed(uint32_t connection) {
    std::vector<uint64_t> orphaned;
    for (auto& [token, pending] : pending_) {
        if (pending.sender == connection) pending.sender = 0;
        if (pending.target == connection) orphaned.push_back(token);
    }
    // The thread that held these sends is gone: its part of the answer is 0.
    for (uint64_t token : orphaned) {
        auto it = pending_.find(token);
        if (it == pending_.end()) continue;
        it->second.result = 0;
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
