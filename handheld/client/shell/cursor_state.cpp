// The cursor of the process: which one SetCursor chose and the ShowCursor display count. The
// handheld shows no arrow; what matters is whether the wait cursor is up, which the
// compositor draws and tests read through ce::GetCursorState.
#include "resources/resource_table.h"

#include <ce/controls.h>

#include <mutex>
#include <utility>

namespace {

std::mutex g_lock;
HCURSOR g_cursor = nullptr;
int g_showCount = 0;

}  // namespace

extern "C" HCURSOR SetCursor(HCURSOR cursor) {
    if (cursor != nullptr && !ce::resources::IsKnownCursor(cursor)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::lock_guard lock(g_lock);
    return std::exchange(g_cursor, cursor);
}

extern "C" HCURSOR GetCursor(void) {
    std::lock_guard lock(g_lock);
    return g_cursor;
}

extern "C" int ShowCursor(BOOL show) {
    std::lock_guard lock(g_lock);
    g_showCount += show ? 1 : -1;
    return g_showCount;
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
