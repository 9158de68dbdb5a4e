// Making and removing the soft-key bars.
#include "soft_key_bars.h"

#include "zuro_state.h"

#include <ce/shell.h>
#include <ce/window.h>

namespace {

// Swaps the soft-key bars as the user moves between the top level and group pages. The handles
// live in g_Zuro.state, and each Show function destroys old bars before making one. DestroyBar
// nulls the handle, so destroying twice, or after a failed creation, does nothing.
void DestroyBar(HWND& bar) {
    if (bar) DestroyWindow(bar);
    bar = nullptr;
}

}  // namespace

HWND CreateSoftKeyBar(int menuId) {
    SHMENUBARINFO info{};
    info.cbSize = 36;  // the record's size on the handheld
    info.hwndParent = g_Zuro.state.hwnd;
    info.dwFlags = SHCMBF_HMENU;
    info.nToolBarId = static_cast<UINT>(menuId);
    info.hInstRes = g_Zuro.hostInstance;
    if (!SHCreateMenuBar(&info)) return nullptr;
    return info.hwndMB;
}

void DestroyGroupBars() {
    DestroyBar(g_Zuro.state.pageMenuBar);
    DestroyBar(g_Zuro.state.lastPageMenuBar);
}

void ShowTopLevelBar() {
    DestroyBar(g_Zuro.state.topMenuBar);
    DestroyGroupBars();
    g_Zuro.state.topMenuBar = CreateSoftKeyBar(ZURO_MENU_TOP);
}

void ShowGroupPageBar() {
    GridWindowState& s = g_Zuro.state;
    DestroyGroupBars();
    // Pages count from 0: with 2 pages, page 0 gets "Next" and page 1 does not.
    if (s.page < s.pageCount - 1) {
        s.pageMenuBar = CreateSoftKeyBar(ZURO_MENU_PAGE);
    } else {
        s.lastPageMenuBar = CreateSoftKeyBar(ZURO_MENU_LAST_PAGE);
    }
}
