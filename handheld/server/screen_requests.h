// The screen requests: focus, foreground and capture, input from the automation endpoint, the
// window surfaces and their damage, what a process shows over the screen (wait cursor, full
// screen), and mapping the composited screen image.
#pragma once

#include "server/request_context.h"

namespace handheld {

void OnSetInputState(Request<MessageId::SetInputState>& r);
void OnGetInputState(Request<MessageId::GetInputState>& r);
void OnInput(Request<MessageId::Input>& r);
void OnAttachSurface(Request<MessageId::AttachSurface>& r);
void OnSurfaceDamage(Request<MessageId::SurfaceDamage>& r);
void OnDisplayState(Request<MessageId::DisplayState>& r);
void OnMapScreen(Request<MessageId::MapScreen>& r);

}  // namespace handheld
