// Requests to the monitor from `main` and the Today item: its hidden window is looked up by class
// and the empty title before every request, and each request is a synchronous send. A missing
// monitor answers 0.
#pragma once

#include <ce/types.h>

LRESULT SendToMonitor(UINT message, WPARAM wParam, LPARAM lParam);
