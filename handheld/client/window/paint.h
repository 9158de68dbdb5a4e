// Paint bookkeeping shared with the message retrieval: which window of the thread waits for
// WM_PAINT (parents before their children).
#pragma once

#include <ce/window.h>

namespace ce::window {

bool TakePaint(MSG& msg, HWND filter);

}  // namespace ce::window
