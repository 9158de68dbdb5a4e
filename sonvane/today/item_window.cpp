// The item window's procedure and the item's entry point.
#include "item_window.h"

#include "debug_log.h"
#include "item_actions.h"
#include "item_drawing.h"
#include "messages.h"
#include "monitor_requests.h"
#include "program_start.h"
#include "today_state.h"

#include <ce/controls.h>
#include <ce/gdi.h>
#include <ce/window.h>

#include <cstring>

namespace {

// A button's rectangle contains the point when it lies inside or on its edges.
bool Contains(const TodayButton& button, int x, int y) {
    return x >= button.left && x <= button.right && y >= button.top && y <= button.bottom;
}

int ButtonLimit() {
    return g_Today.buttonCount < TODAY_BUTTONS ? g_Today.buttonCount : TODAY_BUTTONS;
}

void InvalidateAll() {
    InvalidateRect(g_Today.hwnd, nullptr, TRUE);
}

// Reads the settings and the menu document again, logging each as `main` does.
void LoadFiles() {
    int loaded = LoadConfig(&g_Today.settings, g_Today.configPath);
    DebugLog(u"LoadConfig(%s)=%d", g_Today.configPath, loaded);
    std::memset(&g_Today.document, 0, sizeof(g_Today.document));
    loaded = CFG_LoadShell(g_Today.shellPath, &g_Today.document);
    DebugLog(u"LoadShell(%s)=%d", g_Today.shellPath, loaded);
}

// The height is answered once after each InitializeCustomItem, with the buttons laid out.
LRESULT QueryRefresh(LPARAM lParam) {
    if (!g_Today.layoutPending) return 0;
    Layout();
    g_Today.layoutPending = 0;
    auto* item = reinterpret_cast<TODAYLISTITEM*>(lParam);
    if (item != nullptr) item->cyp = static_cast<DWORD>(TODAY_ITEM_HEIGHT * g_Today.SFy);
    return 1;
}

void Press(LPARAM lParam) {
    // The Today screen then selects this item.
    PostMessageW(g_Today.parent, TODAYM_TOOKSELECTION, 0, 0);
    const int x = LOWORD(lParam);
    const int y = HIWORD(lParam);
    for (int b = 0; b < ButtonLimit(); ++b) {
        if (!Contains(g_Today.buttons[b], x, y)) continue;
        g_Today.pressed[b] = 1;
        InvalidateRect(g_Today.hwnd, &g_Today.buttons[b], TRUE);
    }
}

// The action follows the release point: pressing one button and releasing on another runs the
// other.
void Release(LPARAM lParam) {
    for (int b = 0; b < ButtonLimit(); ++b) {
        if (!g_Today.pressed[b]) continue;
        g_Today.pressed[b] = 0;
        InvalidateRect(g_Today.hwnd, &g_Today.buttons[b], TRUE);
    }
    const int x = LOWORD(lParam);
    const int y = HIWORD(lParam);
    for (int b = 0; b < ButtonLimit(); ++b) {
        if (Contains(g_Today.buttons[b], x, y)) {
            RunButtonAction(b);
            return;
        }
    }
}

// Up and down walk the row of buttons left and right; at either end the Today screen moves its
// selection to the neighbouring item.
LRESULT Navigate(WPARAM key) {
    if (g_Today.focus < 0 || g_Today.focus > g_Today.buttonCount - 1) return 0;
    if (key == VK_UP && g_Today.focus > 0) {
        --g_Today.focus;
    } else if (key == VK_DOWN && g_Today.focus < g_Today.buttonCount - 1) {
        ++g_Today.focus;
    } else {
        return 0;
    }
    InvalidateAll();
    return 1;
}

// The monitor wrote a new document: reload both files; an open group stays open.
void Reload(WPARAM wParam) {
    DebugLog(u"--- WM Monitor->Client CE_WNDEXTERNAL Param=%d", static_cast<int>(wParam));
    if (wParam != 1) return;
    LoadFiles();
    g_Today.buttonCount = CountButtons();
    InvalidateAll();
    ShowWaitCursor(g_Today.g_hInst, false);
}

}  // namespace

int CountButtons() {
    const ShellDocument& document = g_Today.document;
    int count = 0;
    if (g_Today.openGroup >= 0 && g_Today.openGroup < SHELL_MAX_GROUPS) {
        count = document.groups[g_Today.openGroup].itemCount + 2;
    } else {
        const int groups =
            document.groupCount < SHELL_MAX_GROUPS ? document.groupCount : SHELL_MAX_GROUPS;
        const bool placeholder = groups > 3 && document.groups[3].kind == GROUP_NO_DEVICE;
        count = groups - (placeholder ? 2 : 1);
    }
    // The icon and `main` (or back) always take taps, even in an empty document.
    if (count < 2) return 2;
    return count > TODAY_BUTTONS ? TODAY_BUTTONS : count;
}

HWND InitializeCustomItem(TODAYLISTITEM* item, HWND parent) {
    DebugLog(u"InitializeCustomItem parent=%X", reinterpret_cast<uintptr_t>(parent));
    if (item == nullptr || !item->fEnabled) return nullptr;

    g_Today.parent = parent;
    g_Today.textColor =
        static_cast<COLORREF>(SendMessageW(parent, TODAYM_GETCOLOR, TODAYCOLOR_TEXT, 0));
    g_Today.highlightColor = GetSysColor(COLOR_HIGHLIGHT);
    g_Today.layoutPending = 1;

    // The Today screen positions and sizes the window.
    HWND window = CreateWindowExW(0, TPLUGIN_WND_CLASS, TODAY_WINDOW_TITLE, WS_VISIBLE | WS_CHILD,
                                  0, 0, 0, 0, parent, nullptr, g_Today.g_hInst, nullptr);

    // From now on the monitor sends its document notices to this window.
    const bool accepted =
        SendToMonitor(g_MonitorMessages.plugSet, reinterpret_cast<WPARAM>(window), 0) == 1;
    DebugLog(u"Main window: 0x%X Inform_Mon_res: %d", reinterpret_cast<uintptr_t>(window),
             static_cast<int>(accepted));

    LoadFiles();
    g_Today.buttonCount = CountButtons();
    return window;
}

LRESULT CALLBACK TodayItemWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            g_Today.hwnd = hwnd;
            return 0;
        case WM_DESTROY:
            DebugLog(u"WM_DESTROY out");
            return 0;
        case WM_PAINT: {
            // Everything is drawn when the background is erased.
            PAINTSTRUCT paint;
            BeginPaint(hwnd, &paint);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            Redraw(reinterpret_cast<HDC>(wParam));
            return 1;
        case WM_LBUTTONDOWN:
            Press(lParam);
            return 0;
        case WM_LBUTTONUP:
            Release(lParam);
            return 0;
        case WM_TODAYCUSTOM_CLEARCACHE:
            return 0;
        case WM_TODAYCUSTOM_QUERYREFRESHCACHE:
            return QueryRefresh(lParam);
        case WM_TODAYCUSTOM_RECEIVEDSELECTION:
            g_Today.hasSelection = 1;
            InvalidateAll();
            return 1;
        case WM_TODAYCUSTOM_LOSTSELECTION:
            g_Today.hasSelection = 0;
            InvalidateAll();
            return 1;
        case WM_TODAYCUSTOM_USERNAVIGATION:
            return Navigate(wParam);
        case WM_TODAYCUSTOM_ACTION:
            // A focus left beyond the buttons by a reload names no button.
            if (g_Today.focus >= 0 && g_Today.focus < ButtonLimit()) RunButtonAction(g_Today.focus);
            return 0;
        case CE_WNDEXTERNAL:
            Reload(wParam);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
