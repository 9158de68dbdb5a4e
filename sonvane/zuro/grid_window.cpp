// Creating the grid window and dispatching its messages.
#include "grid_window.h"

#include "grid_input.h"
#include "grid_layout.h"
#include "grid_paint.h"
#include "grid_pulse.h"
#include "grid_theme.h"
#include "soft_key_bars.h"
#include "zuro_log.h"
#include "zuro_state.h"

#include <debug_log.h>
#include <messages.h>

#include <ce/com.h>
#include <ce/gdi.h>
#include <ce/resource.h>
#include <ce/window.h>

namespace {

// Brings up the one grid window and routes its messages. CreateGridWindow asks the host, loads the
// theme, then either raises a window that already runs or registers the class, creates a new
// window and asks the host again. The creation parameter points to g_Zuro.state; GridWindowProc
// stores it with the window at WM_CREATE and from then on passes input, paint, timer and size
// messages to their handlers. RefreshGrid serves the host's refresh message and works on the same
// shared state.
unsigned HandleValue(const void* handle) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle));
}

// The class exists already: that counts only when this library registered it.
bool RegisterGridClass(HINSTANCE hostInstance, const WCHAR* className) {
    WNDCLASSW existing{};
    if (GetClassInfoW(hostInstance, className, &existing)) return g_Zuro.classAtom != 0;
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = GridWindowProc;
    wc.hInstance = hostInstance;
    wc.hIcon = LoadIconW(hostInstance, MAKEINTRESOURCE(ZURO_ICON_ID));
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = className;
    g_Zuro.classAtom = RegisterClassW(&wc);
    return g_Zuro.classAtom != 0;
}

}  // namespace

HWND CreateGridWindow(HINSTANCE hostInstance, const WCHAR* className, const WCHAR* title) {
    if (!AskHost(CE_CREATE, nullptr, 0)) return nullptr;
    if (!className) return nullptr;

    ReadZuroDebugSwitch();
    DebugLog(u"Zuro_Create [%X] [%s] [%s]", HandleValue(hostInstance), className,
             title ? title : u"");
    LoadTheme();
    // CreateSoftKeyBar takes its menus from this module, so it has to be set before a bar is made.
    g_Zuro.hostInstance = hostInstance;

    HWND running = FindWindowW(className, title);
    if (running) {
        // A second start: the first window comes to the front instead.
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(running) | 1));
        ShowWindow(running, SW_SHOW);
        InvalidateRect(running, nullptr, TRUE);
        // The caller gets null here just as on a failure, since no new window was made.
        return nullptr;
    }

    if (!RegisterGridClass(hostInstance, className)) return nullptr;
    // The library never uninitialises: the thread keeps COM for as long as the window lives.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return nullptr;

    // The last argument is what WM_CREATE receives as lpCreateParams; without it the window
    // procedure refuses the creation.
    HWND window = CreateWindowExW(0, className, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, hostInstance,
                                  &g_Zuro.state);
    if (!window) return nullptr;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);

    if (!AskHost(CE_CREATED, nullptr, 0)) return nullptr;
    // Set only after the host accepts CE_CREATED. The paint that UpdateWindow forces comes
    // earlier, so paint code cannot rely on this field.
    g_Zuro.window = window;
    return window;
}

// A reset value other than 1 keeps the level, page and selection; the theme is still reloaded and
// the window repainted.
void RefreshGrid(WPARAM reset) {
    GridWindowState& s = g_Zuro.state;
    DebugLog(u"WM_SHELL_REFRESH [%d]", static_cast<int>(reset));
    LoadTheme();
    WakePulse();
    if (reset == 1) {
        s.selection = GRID_CENTRE_CELL;
        s.level = GRID_LEVEL_TOP;
        s.page = 0;
        ShowTopLevelBar();
    }
    DebugLog(u"Refreshing");
    if (s.hwnd) InvalidateRect(s.hwnd, nullptr, TRUE);
}

LRESULT CALLBACK GridWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Every handler works on the state the window was created with; a message that comes
    // before WM_CREATE stored it (or to a stranger window of the class) goes to the default.
    auto* state = reinterpret_cast<GridWindowState*>(GetWindowLongW(hwnd, GWL_USERDATA));
    if (msg == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // Returning -1 makes CreateWindowExW destroy the window and return null, so
        // CreateGridWindow fails too.
        if (!create || !create->lpCreateParams) return -1;
        SetWindowLongW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return OnCreate(hwnd);
    }
    if (!state) return DefWindowProcW(hwnd, msg, wParam, lParam);

    switch (msg) {
        case WM_DESTROY:
            DebugLog(u"Zuro:WM_DESTROY . Quitting.");
            KillTimer(hwnd, PULSE_TIMER_ID);
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            // WM_SIZE also arrives for minimising and maximising; only a restored size reaches
            // OnSize.
            if (wParam == SIZE_RESTORED) OnSize(lParam);
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        case WM_SETFOCUS:
            AskHost(CE_SETFOCUS, nullptr, 0);
            return 0;
        case WM_KILLFOCUS:
            AskHost(CE_KILLFOCUS, nullptr, 0);
            return 0;
        case WM_PAINT:
            PaintGridWindow(hwnd);
            return 0;
        case WM_ERASEBKGND:
            // Nonzero tells the system that the background is done, so the class brush is not
            // painted over the grid before WM_PAINT.
            return 1;
        case WM_SETTINGCHANGE:
            LoadTheme();
            WakePulse();
            return 0;
        case WM_KEYDOWN:
            OnKey(LOWORD(wParam));
            return 0;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam));
            return 0;
        case WM_TIMER:
            // PulseTick returns false once the fade has come to rest. With the timer gone, a
            // resting grid no longer wakes the program until a new selection or a reloaded theme
            // starts the pulse again.
            if (!PulseTick()) KillTimer(hwnd, PULSE_TIMER_ID);
            return 0;
        case WM_MOUSEMOVE:
            OnDrag(lParam);
            return 0;
        case WM_LBUTTONDOWN:
            OnPress(lParam);
            return 0;
        case WM_LBUTTONUP:
            OnRelease(lParam);
            return 0;
        case WM_SHELL_REFRESH:
            RefreshGrid(wParam);
            return 0;
        case CE_WNDEXTERNAL: {
            // The callback takes a pointer and a size, so the value sits in a 32-bit local that
            // lives only for the call.
            int32_t value = static_cast<int32_t>(wParam);
            AskHost(ZuroCode::CE_WNDEXTERNAL, &value, sizeof(value));
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
