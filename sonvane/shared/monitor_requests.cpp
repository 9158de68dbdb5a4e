// Finding the monitor and sending it a request.
#include "monitor_requests.h"

#include "messages.h"

#include <ce/window.h>

LRESULT SendToMonitor(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND monitor = FindWindowW(MONITOR_WND_CLASS, MONITOR_WND_TITLE);
    if (monitor == nullptr || message == 0) return 0;
    return SendMessageW(monitor, message, wParam, lParam);
}
