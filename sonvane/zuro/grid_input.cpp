// The stylus, keys and soft-key commands of the grid window.
#include "grid_input.h"

#include "grid_layout.h"
#include "grid_pulse.h"
#include "grid_theme.h"
#include "grid_transition.h"
#include "soft_key_bars.h"
#include "zuro_state.h"

#include <debug_log.h>

#include <ce/system.h>
#include <ce/window.h>

namespace {

GridWindowState& State() {
    return g_Zuro.state;
}

int AskSelection(int code) {
    return AskHost(code, &State().selection, sizeof(State().selection));
}

int PointX(LPARAM lParam) {
    return LOWORD(lParam);
}
int PointY(LPARAM lParam) {
    return HIWORD(lParam);
}

// The absolute selection of the cell under a point, or -1 outside the client area.
int HitTest(LPARAM lParam) {
    const int cell = HitTestCell(PointX(lParam), PointY(lParam));
    if (cell < 0) return -1;
    return State().page * GRID_CELLS + cell;
}

bool InLeftColumn(int x) {
    return 0 < x && x < static_cast<int>(State().m_uItemWidth);
}
bool InRightColumn(int x) {
    const int w = static_cast<int>(State().m_uItemWidth);
    return 2 * w < x && x < 3 * w;
}

void InvalidateWindow() {
    if (State().hwnd) InvalidateRect(State().hwnd, nullptr, FALSE);
}

void SnapshotWhenAnimated() {
    if (g_Theme.animations && State().hwnd) TakeSnapshot(State().hwnd);
}

// Opens the selected top-level cell as a group.
void OpenSelectedGroup() {
    GridWindowState& s = State();
    s.transition = 0;
    SnapshotWhenAnimated();
    s.openGroup = s.selection;
    s.level = GRID_LEVEL_GROUP;
    s.selection = GRID_CENTRE_CELL;
    s.page = 0;
    InvalidateWindow();
    if (s.topMenuBar) DestroyWindow(s.topMenuBar);
    s.topMenuBar = nullptr;
    s.pageCount = PageCountFor(DocumentItemCount(s.openGroup));
    ShowGroupPageBar();
}

// The choice of the selected cell by a release or by Enter: an item inside a group, a group
// to open at the top level. False when the host refused and the handler is to end.
bool ChooseSelectedCell() {
    GridWindowState& s = State();
    if (s.level == GRID_LEVEL_GROUP) {
        ExeciRecord record{ZURO_EXECI_ITEM, s.openGroup, s.selection};
        return AskHost(CE_EXECI, &record, sizeof(record)) != 0;
    }
    // Only the nine cells of the top level are groups that can open.
    if (s.selection < 0 || s.selection >= GRID_CELLS) return false;
    if (!AskSelection(CE_OPENGROUP)) return false;
    OpenSelectedGroup();
    return AskSelection(CE_GROUPOPENED) != 0;
}

void GoBack() {
    GridWindowState& s = State();
    s.transition = -1;
    SnapshotWhenAnimated();
    if (s.page <= 0) {
        s.selection = GRID_CENTRE_CELL;
        s.pageCount = 0;
        s.level = GRID_LEVEL_TOP;
        s.page = 0;
        InvalidateWindow();
        ShowTopLevelBar();
        return;
    }
    s.selection = (s.page - 1) * GRID_CELLS + GRID_CENTRE_CELL;
    s.page -= 1;
    InvalidateWindow();
    ShowGroupPageBar();
}

void GoNext() {
    GridWindowState& s = State();
    s.transition = 1;
    SnapshotWhenAnimated();
    s.selection = (s.page + 1) * GRID_CELLS + GRID_CENTRE_CELL;
    s.page += 1;
    InvalidateWindow();
    ShowGroupPageBar();
}

// Press and drag: ask, move the selection to the cell under the point, report.
bool TrackPoint(LPARAM lParam) {
    if (!AskSelection(CE_SELCHANGING)) return false;
    const int hit = HitTest(lParam);
    if (hit >= 0) ChangeSelection(hit);
    return true;
}

}  // namespace

void ChangeSelection(int selection) {
    GridWindowState& s = State();
    const int old = s.selection;
    s.selection = selection;
    if (selection == old) return;
    RestartPulse();
    InvalidateCell(old - s.page * GRID_CELLS);
    InvalidateCell(selection - s.page * GRID_CELLS);
}

void OnPress(LPARAM lParam) {
    DebugLog(u"OnTouch[%d] call.", static_cast<int>(lParam));
    if (!TrackPoint(lParam)) return;
    GridWindowState& s = State();
    const int x = PointX(lParam);
    if (InRightColumn(x)) {
        s.swipeArmed = 1;
        s.swipeDirection = -1;
    } else if (InLeftColumn(x)) {
        s.swipeArmed = 1;
        s.swipeDirection = 1;
    }
    // The release of this press comes here even when the finger leaves the window.
    if (s.hwnd) SetCapture(s.hwnd);
    AskSelection(CE_SELCHANGED);
}

void OnDrag(LPARAM lParam) {
    if (!TrackPoint(lParam)) return;
    AskSelection(CE_SELCHANGED);
}

void OnRelease(LPARAM lParam) {
    GridWindowState& s = State();
    if (s.hwnd && GetCapture() == s.hwnd) ReleaseCapture();
    if (!g_Zuro.document) return;
    if (!AskSelection(CE_SELCHANGING)) return;

    const int hit = HitTest(lParam);
    if (hit >= 0) s.selection = hit;
    // A swipe is told by x alone, so a finger that ends it on the soft-key row below the grid
    // (the release comes here through the capture) still pages.
    const int x = PointX(lParam);
    const bool swipe =
        (InLeftColumn(x) && s.swipeDirection == -1) || (InRightColumn(x) && s.swipeDirection == 1);
    if (swipe) {
        if (s.swipeArmed && s.hwnd) {
            PostMessageW(s.hwnd, WM_COMMAND, s.swipeDirection == -1 ? ZURO_CMD_BACK : ZURO_CMD_NEXT,
                         0);
        }
    } else if (hit >= 0 && !ChooseSelectedCell()) {
        // A tap released outside the client area chooses nothing; a refused one ends here.
        return;
    }
    s.swipeDirection = 0;
    s.swipeArmed = 0;
    AskSelection(CE_SELCHANGED);
}

void OnKey(WORD key) {
    if (key != VK_RETURN && key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN) {
        return;
    }
    if (!g_Zuro.document) return;
    GridWindowState& s = State();

    const DWORD now = GetTickCount();
    const DWORD limit = KEY_RATE_LIMIT_MS / (s.level + 1);
    if (now - g_Zuro.lastKeyTime < limit) return;
    g_Zuro.lastKeyTime = now;

    const int old = s.selection;
    if (!AskSelection(CE_SELCHANGING)) return;

    if (key == VK_RETURN) {
        if (!ChooseSelectedCell()) return;
    } else {
        const int base = s.page * GRID_CELLS;
        const int target = base + ArrowKeyTarget(old - base, key);
        if (target != old) {
            const RECT oldRect = CellRect(old - base);
            DebugLog(u"Key Old sel=%d New sel=%d RectOld=%d,%d-%d,%d HWND=%X", old, target,
                     oldRect.left, oldRect.top, oldRect.right, oldRect.bottom,
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(s.hwnd)));
            ChangeSelection(target);
        }
    }
    AskSelection(CE_SELCHANGED);
}

void OnCommand(WORD command) {
    GridWindowState& s = State();
    WORD data = command;
    switch (command) {
        case ZURO_CMD_TODAY:
            if (!AskHost(CE_LEFTKEY, &data, sizeof(data))) return;
            SetForegroundWindow(
                reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(GetDesktopWindow()) | 1));
            return;
        case ZURO_CMD_EXIT:
            if (s.level != GRID_LEVEL_TOP) return;
            if (!AskHost(CE_RIGHTKEY, &data, sizeof(data))) return;
            PostQuitMessage(0);
            return;
        case ZURO_CMD_BACK:
            if (!AskHost(CE_LEFTKEY, &data, sizeof(data))) return;
            if (s.level == GRID_LEVEL_GROUP) GoBack();
            return;
        case ZURO_CMD_NEXT:
            if (!AskHost(CE_RIGHTKEY, &data, sizeof(data))) return;
            if (s.level == GRID_LEVEL_GROUP && s.page < s.pageCount - 1) GoNext();
            return;
        default:
            return;
    }
}
