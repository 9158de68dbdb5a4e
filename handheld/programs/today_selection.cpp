// The Today screen's selection: the rows are the date row (0) and the items (i + 1) that have
// a height; the keys move between them, an item first getting the chance to use the key itself.
#include "today_keys.h"
#include "today_screen_state.h"

#include <ce/today.h>
#include <ce/window.h>

namespace handheld::programs {
namespace {

int RowCount() {
    return static_cast<int>(TodayScreen().items.size()) + 1;
}

TodayItem* ItemOfRow(int row) {
    TodayScreenState& screen = TodayScreen();
    if (row < 1 || row > static_cast<int>(screen.items.size())) return nullptr;
    return screen.items[static_cast<size_t>(row - 1)].get();
}

void InvalidateDateRow() {
    RECT row{};
    GetClientRect(TodayScreen().window, &row);
    row.bottom = DateRowHeight();
    InvalidateRect(TodayScreen().window, &row, TRUE);
}

// The selection moves to row, which has taken it; the row it leaves is told.
void MoveTo(int row) {
    TodayScreenState& screen = TodayScreen();
    const int old = screen.selected;
    screen.selected = row;
    if (TodayItem* item = ItemOfRow(old)) {
        SendMessageW(item->window, WM_TODAYCUSTOM_LOSTSELECTION, 0, 0);
    }
    if (old == 0 || row == 0) InvalidateDateRow();
}

// Whether row takes the selection: the date row always, an item with a height when it says so.
bool Offer(int row, WPARAM key) {
    if (row == 0) return true;
    TodayItem* item = ItemOfRow(row);
    if (item == nullptr || item->record.cyp == 0) return false;
    return SendMessageW(item->window, WM_TODAYCUSTOM_RECEIVEDSELECTION, key, 0) != 0;
}

}  // namespace

void SelectRow(int row, WPARAM key) {
    if (row == TodayScreen().selected || !Offer(row, key)) return;
    MoveTo(row);
}

void MoveSelection(int direction, WPARAM key) {
    const int selected = TodayScreen().selected;
    int row = selected < 0 ? (direction > 0 ? 0 : RowCount() - 1) : selected + direction;
    for (; row >= 0 && row < RowCount(); row += direction) {
        if (Offer(row, key)) {
            MoveTo(row);
            return;
        }
    }
}

void HandleKey(WPARAM key) {
    TodayItem* selected = ItemOfRow(TodayScreen().selected);
    switch (key) {
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT:
            if (selected != nullptr &&
                SendMessageW(selected->window, WM_TODAYCUSTOM_USERNAVIGATION, key, 0) != 0) {
                return;
            }
            if (key == VK_UP) MoveSelection(-1, key);
            if (key == VK_DOWN) MoveSelection(+1, key);
            return;
        case VK_RETURN:
            if (selected != nullptr)
                SendMessageW(selected->window, WM_TODAYCUSTOM_ACTION, VK_RETURN, 0);
            return;
        case kLeftSoftKeyNumber:
        case kRightSoftKeyNumber:
            OpenAssignedProgram(static_cast<UINT>(key));
            return;
        default:
            return;
    }
}

}  // namespace handheld::programs
