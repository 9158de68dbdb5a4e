// Messages whose parameters point at data (WM_SETTEXT, WM_GETTEXT, WM_COPYDATA), sent to a
// window of another process: the sender's data travels in the request, the receiver's procedure
// runs on a copy in its own memory, and the text a WM_GETTEXT receiver wrote travels back into
// the sender's buffer. Within one process these messages pass their pointers directly.
#pragma once

#include "protocol/catalogue.h"
#include "server_link/thread_link.h"

#include <ce/window.h>

namespace ce::window {

// Whether the platform copies what msg points at to another process.
bool IsCarried(UINT msg);

// Sends msg with a copy of its data to hwnd (a window of another process, or the broadcast
// handle) and waits for the answer. Data larger than the platform carries is refused with
// ERROR_INVALID_PARAMETER, as is a WM_COPYDATA without its COPYDATASTRUCT.
LRESULT SendCarried(ThreadLink& link, uint32_t hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Runs the procedure of a window of this process on a copy of a carried message, never trusting
// the frame beyond what the codec checked; fills reply with the text a WM_GETTEXT procedure
// wrote. Returns the procedure's result.
LRESULT RunCarried(const proto::CarriedSend& message, proto::CarriedReply& reply);

}  // namespace ce::window
