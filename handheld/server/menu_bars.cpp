// MenuBars: which soft-key bar the screen shows.
#include "server/menu_bars.h"

namespace handheld {

// Records the bars with their owners and, in Apply, works out which single one is visible, writing
// the result into the window table. Shown reads the answer back from that table, so it reflects
// the last Apply and not a later SetWanted. Adding a bar again replaces its record and makes it
// the newest.
void MenuBars::Add(uint32_t bar, uint32_t owner, bool wanted) {
    bars_[bar] = Bar{owner, wanted, nextOrder_++};
}

void MenuBars::SetWanted(uint32_t bar, bool wanted) {
    auto it = bars_.find(bar);
    if (it != bars_.end()) it->second.wanted = wanted;
}

uint32_t MenuBars::Shown(const WindowTable& windows) const {
    for (const auto& [hwnd, bar] : bars_) {
        const WindowRecord* w = windows.Find(hwnd);
        if (w != nullptr && w->visible) return hwnd;
    }
    return 0;
}

MenuBars::Changes MenuBars::Apply(WindowTable& windows, uint32_t foreground) {
    Changes changes;
    if (bars_.empty()) return changes;
    uint32_t chosen = 0;
    uint64_t newest = 0;
    for (auto it = bars_.begin(); it != bars_.end();) {
        // The second loop uses each bar's record without a null check, which relies on the bars
        // without a window being erased here.
        if (windows.Find(it->first) == nullptr) {
            it = bars_.erase(it);
            continue;
        }
        const Bar& bar = it->second;
        bool belongs = foreground != 0 && windows.Find(bar.owner) != nullptr &&
                       windows.TopLevelOf(bar.owner) == foreground;
        // Orders start at 1, so any first match beats 0. Of wanted bars with orders 3 and 5, the
        // one with 5 shows.
        if (belongs && bar.wanted && bar.order > newest) {
            chosen = it->first;
            newest = bar.order;
        }
        ++it;
    }
    for (const auto& [hwnd, bar] : bars_) {
        WindowRecord* w = windows.Find(hwnd);
        bool show = hwnd == chosen;
        if (w->visible != show) {
            w->visible = show;
            changes.shownOrHidden.push_back(hwnd);
        }
    }
    if (chosen != 0 && windows.ZOrder().front() != chosen) {
        windows.BringToFront(chosen);
        changes.raised = true;
    }
    return changes;
}

}  // namespace handheld
