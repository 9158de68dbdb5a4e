// The shell's full-screen switch and its activation and setting-change handlers.
//
// SHFullScreen's state is kept per window in this process (ce::FullScreenState reads it), and
// the device server hears whether the window hides the taskbar: the compositor leaves the
// taskbar out while the foreground window does.
#include "server_link/thread_link.h"

#include <ce/shell.h>
#include <ce/window.h>

#include <map>
#include <mutex>

namespace {

std::mutex g_lock;
std::map<HWND, DWORD> g_fullScreen;

}  // namespace

extern "C" BOOL SHFullScreen(HWND hwnd, DWORD state) {
    constexpr DWORD kKnown = SHFS_SHOWTASKBAR | SHFS_HIDETASKBAR | SHFS_SHOWSIPBUTTON |
                             SHFS_HIDESIPBUTTON | SHFS_SHOWSTARTICON | SHFS_HIDESTARTICON;
    if (hwnd == nullptr || !IsWindow(hwnd) || (state & ~kKnown) != 0) {
        SetLastError(hwnd == nullptr || !IsWindow(hwnd) ? ERROR_INVALID_WINDOW_HANDLE
                                                        : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool hidden = false;
    bool changed = false;
    {
        std::lock_guard lock(g_lock);
        DWORD& recorded = g_fullScreen[hwnd];
        bool before = (recorded & SHFS_HIDETASKBAR) != 0;
        // Each show flag cancels its hide flag and the other way round.
        const DWORD pairs[][2] = {{SHFS_SHOWTASKBAR, SHFS_HIDETASKBAR},
                                  {SHFS_SHOWSIPBUTTON, SHFS_HIDESIPBUTTON},
                                  {SHFS_SHOWSTARTICON, SHFS_HIDESTARTICON}};
        for (const auto& pair : pairs) {
            if (state & pair[0]) recorded = (recorded & ~pair[1]) | pair[0];
            if (state & pair[1]) recorded = (recorded & ~pair[0]) | pair[1];
        }
        hidden = (recorded & SHFS_HIDETASKBAR) != 0;
        changed = hidden != before;
    }
    if (changed) {
        if (auto* link = ce::window::ThreadLink::Get()) {
            auto notice = proto::Zeroed<proto::DisplayState>();
            notice.op = proto::kFullScreen;
            notice.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
            notice.value = hidden ? 1 : 0;
            link->Tell<proto::MessageId::DisplayState>(notice);
        }
    }
    return TRUE;
}

extern "C" BOOL SHHandleWMActivate(HWND, WPARAM, LPARAM, SHACTIVATEINFO*, DWORD) {
    return TRUE;
}

extern "C" BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO*) {
    return 0;
}

namespace ce {

DWORD FullScreenState(HWND hwnd) {
    std::lock_guard lock(g_lock);
    auto it = g_fullScreen.find(hwnd);
    return it == g_fullScreen.end() ? 0 : it->second;
}

}  // namespace ce
