// The Today screen's window: creation, the message loop, the refresh timer, the layout of the
// items, the reload and the requests of the items.
#include "today_screen.h"

#include "today_keys.h"
#include "today_log.h"
#include "today_screen_state.h"

#include <ce/gdi.h>
#include <ce/today.h>
#include <ce/window.h>

namespace handheld::programs {
namespace {

constexpr UINT_PTR kRefreshTimer = 1;
// Wakes the message loop so that a reload asked for inside a sent message runs at once.
constexpr UINT WM_TODAY_WAKE = WM_APP + 0x240;

TodayScreenState g_screen;

// Puts every item below the date row, each as high as it asked to be, and repaints.
void Layout() {
    RECT client{};
    GetClientRect(g_screen.window, &client);
    int y = DateRowHeight();
    for (auto& item : g_screen.items) {
        item->top = y;
        const int height = static_cast<int>(item->record.cyp);
        MoveWindow(item->window, 0, y, client.right, height, FALSE);
        InvalidateRect(item->window, nullptr, TRUE);
        y += height;
    }
    InvalidateRect(g_screen.window, nullptr, TRUE);
}

// Asks every item whether it changed; any that did are laid out again (with its new height).
void Refresh() {
    bool changed = false;
    for (auto& item : g_screen.items) {
        if (SendMessageW(item->window, WM_TODAYCUSTOM_QUERYREFRESHCACHE, 0,
                         reinterpret_cast<LPARAM>(&item->record)) != 0) {
            changed = true;
        }
    }
    if (changed) Layout();
    const std::u16string date = DateText();
    if (date != g_screen.date) {
        RECT row{};
        GetClientRect(g_screen.window, &row);
        row.bottom = DateRowHeight();
        InvalidateRect(g_screen.window, &row, TRUE);
    }
}

void LoadItems() {
    g_screen.items = LoadTodayItems(g_screen.window);
    Refresh();
    Layout();
}

void ReloadItems() {
    g_screen.reloadPending = false;
    TodayLog(u"items loaded again");
    if (g_screen.selected > 0) g_screen.selected = -1;
    g_screen.lastPressed = nullptr;
    UnloadTodayItems(g_screen.items);
    LoadItems();
}

LRESULT Color(WPARAM which) {
    switch (which) {
        case TODAYCOLOR_TEXT:
            return RGB(0, 0, 0);
        case TODAYCOLOR_HIGHLIGHT:
            return GetSysColor(COLOR_HIGHLIGHT);
        case TODAYCOLOR_HIGHLIGHTEDTEXT:
            return RGB(0xFF, 0xFF, 0xFF);
        default:
            return 0;
    }
}

// The item tapped last takes the selection when it says so.
void TookSelection() {
    const int row = RowOfItemWindow(g_screen.lastPressed);
    if (row > 0 && row != g_screen.selected) SelectRow(row, 0);
}

LRESULT CALLBACK ScreenProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            MakeBackground(LOWORD(lParam), HIWORD(lParam));
            if (g_screen.window != nullptr) Layout();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers everything that is the screen's own
        case WM_PAINT:
            PaintScreen(hwnd);
            return 0;
        case WM_TIMER:
            if (wParam == kRefreshTimer) Refresh();
            return 0;
        case WM_KEYDOWN:
            HandleKey(wParam);
            return 0;
        case WM_LBUTTONDOWN:
            if (HIWORD(lParam) < DateRowHeight()) SelectRow(0, 0);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kSoftKeyCommand112) OpenAssignedProgram(kLeftSoftKeyNumber);
            if (LOWORD(wParam) == kSoftKeyCommand113) OpenAssignedProgram(kRightSoftKeyNumber);
            return 0;
        case WM_SETTINGCHANGE:
            if (wParam == TODAY_SETTINGCHANGE_ITEMS) {
                g_screen.reloadPending = true;
                PostMessageW(hwnd, WM_TODAY_WAKE, 0, 0);
            }
            return 0;
        case TODAY_KEYS_CHANGED:
            g_screen.bar = MakeSoftKeyBar(g_screen.instance, hwnd, g_screen.bar);
            TodayLog(u"key assignments taken up");
            return 0;
        case TODAYM_GETCOLOR:
            return Color(wParam);
        case TODAYM_DRAWWATERMARK: {
            const auto* info = reinterpret_cast<const TODAYDRAWWATERMARKINFO*>(lParam);
            if (info == nullptr) return FALSE;
            DrawBackgroundUnder(info->hwnd, info->hdc, info->rc);
            return TRUE;
        }
        case TODAYM_TOOKSELECTION:
            TookSelection();
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

TodayScreenState& TodayScreen() {
    return g_screen;
}

int DateRowHeight() {
    return 20 * ce::ScreenScale();
}

int RowOfItemWindow(HWND window) {
    // A tap may land on a child of an item's window.
    for (HWND w = window; w != nullptr && w != g_screen.window; w = GetParent(w)) {
        for (size_t i = 0; i < g_screen.items.size(); ++i) {
            if (g_screen.items[i]->window == w) return static_cast<int>(i) + 1;
        }
    }
    return -1;
}

HWND CreateTodayScreen(HINSTANCE instance) {
    g_screen.instance = instance;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ScreenProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = CE_DESKTOP_CLASS;
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, CE_DESKTOP_CLASS, kTodayWindowTitle, WS_VISIBLE, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr) return nullptr;
    // The background was made by WM_SIZE during the creation.
    g_screen.window = window;
    g_screen.bar = MakeSoftKeyBar(instance, window, nullptr);
    LoadItems();
    SetTimer(window, kRefreshTimer, kTodayRefreshMs, nullptr);
    SetForegroundWindow(window);
    SetFocus(window);
    return window;
}

void DispatchTodayMessage(const MSG& msg) {
    MSG message = msg;
    if (message.message == WM_LBUTTONDOWN) g_screen.lastPressed = message.hwnd;
    // The screen keeps the keys, whichever of its windows has the focus.
    if ((message.message == WM_KEYDOWN || message.message == WM_KEYUP) &&
        RowOfItemWindow(message.hwnd) > 0) {
        message.hwnd = g_screen.window;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (g_screen.reloadPending) ReloadItems();
}

int RunTodayScreen(HINSTANCE instance) {
    TodayLog(u"Today screen started");
    if (CreateTodayScreen(instance) == nullptr) {
        TodayLog(u"the desktop window cannot be made");
        return 1;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchTodayMessage(msg);
    CloseTodayScreen();
    return static_cast<int>(msg.wParam);
}

void CloseTodayScreen() {
    UnloadTodayItems(g_screen.items);
    if (g_screen.bar != nullptr) DestroyWindow(g_screen.bar);
    if (g_screen.window != nullptr && IsWindow(g_screen.window)) DestroyWindow(g_screen.window);
    FreeBackground();
    UnregisterClassW(CE_DESKTOP_CLASS, g_screen.instance);
    g_screen = TodayScreenState{};
}

const TodayItems& TodayScreenItems() {
    return g_screen.items;
}

int TodayScreenSelection() {
    return g_screen.selected;
}

}  // namespace handheld::programs
