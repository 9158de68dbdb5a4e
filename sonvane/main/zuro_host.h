// What `main` takes from the grid library's header: the host callback type, the record of an
// executed item and the callback codes. Only the types are used; the entry points are bound at
// run time (zuro_binding.h).
#pragma once

#include "zuro.h"

// Callback code 23: the monitor's message 21225 reached the grid window.
inline constexpr int SHELL_EVENT_WNDEXTERNAL = ZuroCode::CE_WNDEXTERNAL;
