// The cursor of the process: which one SetCursor chose and the ShowCursor display count. The
// handheld shows no arrow; what matters is whether the wait cursor is up, which the
// compositor draws and tests read through ce::GetCursorState.
#include "shell/cursor_state.h"

#include "resources/resource_table.h"
#include "server_link/thread_link.h"

#include <ce/controls.h>

#include <mutex>
#include <utility>

namespace {

std::mutex g_lock;
HCURSOR g_cursor = nullptr;
int g_showCount = 0;

bool g_waitShown = false;  // what the device server was last told

bool WaitShownLocked() {
    return g_showCount >= 0 && ce::resources::IsWaitCursor(g_cursor);
}

// The compositor draws the wait cursor while the foreground window's process shows it, so
// the server hears each change. Without a device there is nobody to tell.
void TellServer(bool shown) {
    DWORD saved = GetLastError();
    if (auto* link = ce::window::ThreadLink::Get()) {
        auto notice = proto::Zeroed<proto::DisplayState>();
        notice.op = proto::kShowWait;
        notice.value = shown ? 1 : 0;
        link->Tell<proto::MessageId::DisplayState>(notice);
    }
    SetLastError(saved);
}

// Called after every change of the cursor or the display count.
void Changed(std::unique_lock<std::mutex>& lock) {
    bool shown = WaitShownLocked();
    if (shown == g_waitShown) return;
    g_waitShown = shown;
    lock.unlock();
    TellServer(shown);
}

}  // namespace

extern "C" HCURSOR SetCursor(HCURSOR cursor) {
    if (cursor != nullptr && !ce::resources::IsKnownCursor(cursor)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::unique_lock lock(g_lock);
    HCURSOR previous = std::exchange(g_cursor, cursor);
    Changed(lock);
    return previous;
}

extern "C" HCURSOR GetCursor(void) {
    std::lock_guard lock(g_lock);
    return g_cursor;
}

extern "C" int ShowCursor(BOOL show) {
    std::unique_lock lock(g_lock);
    g_showCount += show ? 1 : -1;
    int count = g_showCount;
    Changed(lock);
    return count;
}

namespace ce {

CursorState GetCursorState() {
    std::lock_guard lock(g_lock);
    CursorState state{};
    state.showCount = g_showCount;
    state.visible = g_showCount >= 0 && g_cursor != nullptr;
    state.wait = resources::IsWaitCursor(g_cursor);
    return state;
}

}  // namespace ce

namespace ce::shell {

void ResetCursorState() {
    std::lock_guard lock(g_lock);
    // The new device's server has never heard of this process's cursor.
    g_cursor = nullptr;
    g_showCount = 0;
    g_waitShown = false;
}

}  // namespace ce::shell
