// What the screen shows, gathered from the server's state for the compositor: the visible
// top-level windows back to front with their surfaces, the taskbar (the foreground window's
// title and the time, hidden while the foreground window is full screen) and the wait cursor
// (while the foreground window's process shows it).
#pragma once

#include "server/compositor.h"
#include "server/surface_mappings.h"
#include "server/window_table.h"

#include <sys/types.h>

#include <cstdint>
#include <set>

namespace handheld {

// What processes tell the server about their display: their wait cursor and the windows
// that hide the taskbar (SHFullScreen).
struct DisplayRequests {
    std::set<pid_t> waitCursor;
    std::set<uint32_t> fullScreen;

    void Forget(uint32_t hwnd) { fullScreen.erase(hwnd); }
};

struct SceneInputs {
    const WindowTable& windows;
    const SurfaceMappings& surfaces;
    const DisplayRequests& display;
    uint32_t foreground;
    int screenWidth;
    int hour;
    int minute;
};

ScreenScene BuildScene(const SceneInputs& in);

}  // namespace handheld
