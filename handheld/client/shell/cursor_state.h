// The process's cursor state, kept in cursor_state.cpp.
#pragma once

namespace ce::shell {

// Back to no cursor chosen and a display count of 0, as in a process that has just started
// (ResetWindowClient uses it when the process moves to another device).
void ResetCursorState();

}  // namespace ce::shell
