// The message requests: registered message numbers, sent, posted and answered messages between
// threads and processes, and invalidation of another thread's window.
#pragma once

#include "server/request_context.h"

namespace handheld {

void OnRegisterMessage(Request<MessageId::RegisterMessage>& r);
void OnSendMessage(Request<MessageId::SendMessage>& r);
void OnSendCarried(Request<MessageId::SendCarried>& r);
void OnPostMessage(Request<MessageId::PostMessage>& r);
void OnPostMessageAnswered(Request<MessageId::PostMessageAnswered>& r);
void OnPostToThread(Request<MessageId::PostToThread>& r);
void OnReplyMessage(Request<MessageId::ReplyMessage>& r);
void OnReplyCarried(Request<MessageId::ReplyCarried>& r);
void OnInvalidateWindow(Request<MessageId::InvalidateWindow>& r);

}  // namespace handheld
