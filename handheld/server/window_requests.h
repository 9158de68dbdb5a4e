// The window requests: creating, destroying, retitling, moving, showing and styling windows,
// looking them up and listing them, and soft-key bars joining their windows.
#pragma once

#include "server/request_context.h"

namespace handheld {

void OnCreateWindow(Request<MessageId::CreateWindow>& r);
void OnDestroyWindow(Request<MessageId::DestroyWindow>& r);
void OnSetWindowText(Request<MessageId::SetWindowText>& r);
void OnMoveWindow(Request<MessageId::MoveWindow>& r);
void OnSetWindowValue(Request<MessageId::SetWindowValue>& r);
void OnQueryWindow(Request<MessageId::QueryWindow>& r);
void OnListWindow(Request<MessageId::ListWindow>& r);
void OnFindWindow(Request<MessageId::FindWindow>& r);
void OnMenuBarOwner(Request<MessageId::MenuBarOwner>& r);

}  // namespace handheld
