// The message requests, handed to the atom table and the message router.
#include "server/message_requests.h"

#include "protocol/pointer_parameters.h"

#include <ce/types.h>

#include <algorithm>
#include <vector>

namespace handheld {

void OnRegisterMessage(Request<MessageId::RegisterMessage>& r) {
    r.Answer(r.device.atoms.Register(proto::GetText(r.payload.name)));
}

// Answered by the router once the target's procedure has answered (or is gone).
void OnSendMessage(Request<MessageId::SendMessage>& r) {
    r.device.router.Send(r.connection.id(), r.connection.pid(), r.seq, r.payload);
}

// A send to another process with a copy of the data its pointer parameter points at.
void OnSendCarried(Request<MessageId::SendCarried>& r) {
    r.device.router.SendCarried(r.connection.id(), r.connection.pid(), r.seq, r.payload);
}

namespace {

void TellFilling(RequestContext& r, uint32_t hwnd) {
    auto notice = proto::Zeroed<proto::QueueFilling>();
    notice.hwnd = hwnd;
    r.Deliver(r.connection.id(), proto::Pack<MessageId::QueueFilling>(0, notice));
}

}  // namespace

// One way: the poster does not wait. A post to a window gone meanwhile is dropped; one to a
// full queue too, and the poster, told when the queue began to fill, asks from then on
// (PostMessageAnswered), so that it hears of the full queue itself.
void OnPostMessage(Request<MessageId::PostMessage>& r) {
    PostOutcome outcome = r.device.router.Post(r.payload, r.connection.pid());
    if (outcome == PostOutcome::kQueuedFilling || outcome == PostOutcome::kQueueFull) {
        TellFilling(r, r.payload.hwnd);
    }
}

void OnPostMessageAnswered(Request<MessageId::PostMessageAnswered>& r) {
    switch (r.device.router.Post(r.payload, r.connection.pid())) {
        case PostOutcome::kQueued:
            return r.Answer(proto::kPostQueued);
        case PostOutcome::kQueuedFilling:
            return r.Answer(proto::kPostQueuedFilling);
        case PostOutcome::kNoWindow:
            return r.Answer(proto::kPostRefused, ERROR_INVALID_WINDOW_HANDLE);
        case PostOutcome::kQueueFull:
            return r.Answer(proto::kPostRefused, ERROR_NOT_ENOUGH_QUOTA);
        case PostOutcome::kPointsAtData:
            return r.Answer(proto::kPostRefused, ERROR_MESSAGE_SYNC_ONLY);
    }
}

// Answered: the poster cannot know which threads have a queue (a server connection).
void OnPostToThread(Request<MessageId::PostToThread>& r) {
    const auto& post = r.payload;
    uint32_t connection = r.device.loop.ConnectionOfThread(post.threadId);
    if (connection == 0) return r.Answer(0, ERROR_INVALID_THREAD_ID);
    // As with a window, pointers reach no other process.
    std::vector<uint32_t> ours = r.device.loop.ConnectionsOf(r.connection.pid());
    if (std::find(ours.begin(), ours.end(), connection) == ours.end() &&
        proto::PointsAtData(post.msg, post.wParam, post.lParam, false)) {
        return r.Answer(0, ERROR_MESSAGE_SYNC_ONLY);
    }
    PostOutcome outcome =
        r.device.router.PostToThread(connection, post.msg, post.wParam, post.lParam);
    if (outcome == PostOutcome::kQueueFull) return r.Answer(0, ERROR_NOT_ENOUGH_QUOTA);
    r.Answer(1);
}

void OnReplyMessage(Request<MessageId::ReplyMessage>& r) {
    r.device.router.Reply(r.connection.id(), r.payload);
}

void OnReplyCarried(Request<MessageId::ReplyCarried>& r) {
    r.device.router.ReplyCarried(r.connection.id(), r.payload);
}

// Handed on to the thread that owns the window, which repaints it.
void OnInvalidateWindow(Request<MessageId::InvalidateWindow>& r) {
    const WindowRecord* w = r.device.windows.Find(r.payload.hwnd);
    if (w != nullptr && w->owner != 0) {
        r.Deliver(w->owner, proto::Pack<MessageId::InvalidateWindow>(0, r.payload));
    }
}

}  // namespace handheld
