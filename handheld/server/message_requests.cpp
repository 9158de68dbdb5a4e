// The message requests, handed to the atom table and the message router.
#include "server/message_requests.h"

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

void OnPostMessage(Request<MessageId::PostMessage>& r) {
    r.device.router.Post(r.payload, r.connection.pid());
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
