// Geometry of the three-by-three grid, and the window's creation and resize.
#include "grid_layout.h"

#include "artwork_list.h"
#include "grid_pulse.h"
#include "soft_key_bars.h"
#include "zuro_state.h"

#include <debug_log.h>
#include <install_folder.h>

#include <ce/system.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <algorithm>

namespace {

InstallFolder g_installFolder = {};

}  // namespace

// Negative sizes count as zero. The division drops the remainder: a 240 x 268 client gets cells of
// 80 x 89 and leaves one pixel row below the grid. Square cells count as portrait.
void SetGridSize(int width, int height) {
    GridWindowState& s = g_Zuro.state;
    s.clientWidth = std::max(width, 0);
    s.clientHeight = std::max(height, 0);
    s.m_uItemWidth = static_cast<UINT>(s.clientWidth / 3);
    s.m_uItemHeight = static_cast<UINT>(s.clientHeight / 3);
    s.b_gPortrait = s.m_uItemWidth <= s.m_uItemHeight ? 1 : 0;
}

RECT CellRect(int cell) {
    const GridWindowState& s = g_Zuro.state;
    const int w = static_cast<int>(s.m_uItemWidth);
    const int h = static_cast<int>(s.m_uItemHeight);
    const int left = (cell % 3) * w;
    const int top = (cell / 3) * h;
    return RECT{left, top, left + w, top + h};
}

void InvalidateCell(int cell) {
    // PulseTick passes the selection minus the page's first position, which falls outside 0..8
    // when the selection is on another page.
    if (cell < 0 || cell >= GRID_CELLS || !g_Zuro.state.hwnd) return;
    RECT r = CellRect(cell);
    InvalidateRect(g_Zuro.state.hwnd, &r, FALSE);
}

int HitTestCell(int x, int y) {
    const GridWindowState& s = g_Zuro.state;
    if (x < 0 || y < 0 || x >= s.clientWidth || y >= s.clientHeight) return -1;
    // A client under three pixels wide or high has a cell size of zero, which would divide by zero
    // below.
    if (s.m_uItemWidth == 0 || s.m_uItemHeight == 0) return -1;
    // With a width of 242 the cells are 80 wide, so x = 241 gives 3 and is held to column 2.
    const int column = std::min(x / static_cast<int>(s.m_uItemWidth), 2);
    const int row = std::min(y / static_cast<int>(s.m_uItemHeight), 2);
    return row * 3 + column;
}

int ArrowKeyTarget(int r, WORD key) {
    if (r < 0 || r >= GRID_CELLS) return GRID_CENTRE_CELL;
    switch (key) {
        case VK_LEFT:
            return r > 0 ? r - 1 : 8;
        case VK_RIGHT:
            return r < 8 ? r + 1 : 0;
        case VK_UP:
            if (r >= 3) return r - 3;
            // Going up from the top row lands at the bottom of the column before: 0 to 8, 1 to 6,
            // 2 to 7. Down reverses these steps.
            return r == 0 ? 8 : (r == 1 ? 6 : 7);
        case VK_DOWN:
            if (r < 6) return r + 3;
            return r == 6 ? 1 : (r == 7 ? 2 : 0);
        default:
            return r;
    }
}

int PageCountFor(int itemCount) {
    // The result is at least 1, so an empty group still has a page; 8 items give 1 page, 9 give 2.
    return std::max(itemCount, 0) / GRID_CELLS + 1;
}

LRESULT OnCreate(HWND window) {
    GridWindowState& s = g_Zuro.state;
    LoadArtwork(MakeInstallPath(&g_installFolder, g_Zuro.registryPath, u"Items", u""));

    // InvalidateCell and WakePulse do nothing until this handle is set.
    s.hwnd = window;
    s.topMenuBar = CreateSoftKeyBar(ZURO_MENU_TOP);

    RECT windowRect{};
    RECT barRect{};
    GetWindowRect(window, &windowRect);
    if (s.topMenuBar) GetWindowRect(s.topMenuBar, &barRect);
    DebugLog(u"Zuro:OnCreate(0x%X) WRT:%d,%d,%d,%d MenuWnd:0x%X MWRT:%d,%d,%d,%d",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)), windowRect.left,
             windowRect.top, windowRect.right, windowRect.bottom,
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(s.topMenuBar)), barRect.left,
             barRect.top, barRect.right, barRect.bottom);

    WCHAR platform[130] = {};
    // If the query fails the buffer stays empty, the comparison below does not match, and the
    // window keeps its size.
    SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof(platform), platform, 0);
    platform[129] = 0;
    DebugLog(u"Zuro:OnCreate(0x%X) Platform: [%s]",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)), platform);

    // On a Pocket PC the soft-key bar covers the bottom of the screen; the grid ends above it.
    if (s.topMenuBar && _wcsicmp(platform, u"pocketpc") == 0) {
        const int barHeight = barRect.bottom - barRect.top;
        const int sfx = g_Zuro.SFx > 0 ? g_Zuro.SFx : 1;
        // The integer division adds 2 pixels at scale 1, 1 at scale 2 and none from 3 up.
        const int height = (windowRect.bottom - barHeight) - windowRect.top + 2 / sfx;
        MoveWindow(window, windowRect.left, windowRect.top, windowRect.right - windowRect.left,
                   height, FALSE);
    }
    UpdateWindow(window);

    // Read after the possible move, so the cells fit the final client area.
    RECT client{};
    GetClientRect(window, &client);
    SetGridSize(client.right - client.left, client.bottom - client.top);

    // WakePulse uses the same timer id, so it restarts this timer instead of adding another.
    SetTimer(window, PULSE_TIMER_ID, PULSE_PERIOD_MS, nullptr);
    return 0;
}

void OnSize(LPARAM lParam) {
    const int width = LOWORD(lParam);
    const int height = HIWORD(lParam);
    SetGridSize(width, height);
    const GridWindowState& s = g_Zuro.state;
    DebugLog(u"Zuro:OnSize [%d,%d]: m_uItemWidth=%d m_uItemHeight=%d b_gPortrait=%d", width, height,
             s.m_uItemWidth, s.m_uItemHeight, s.b_gPortrait);
    // A new size moves the cells, so the whole window is repainted.
    if (s.hwnd) InvalidateRect(s.hwnd, nullptr, FALSE);
}
