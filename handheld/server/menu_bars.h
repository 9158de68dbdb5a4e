// The soft-key bars of every program and the window each belongs to. The screen has room for
// one bar, so the server decides which one shows: the newest bar, still wanted by its program,
// that belongs to the foreground top-level window (the window itself or one of its children).
// The bar shown lies in front of every window, so a full-screen page's own bar covers the
// bottom of the page and a window brought back to the front brings its bar with it.
// A program that creates or shows a bar only says that it wants it; switching the foreground,
// in whatever process, switches the bars. The rule lives here, beside the foreground, because
// no single program knows the other programs' bars.
#pragma once

#include "server/window_table.h"

#include <cstdint>
#include <map>
#include <vector>

namespace handheld {

class MenuBars {
  public:
    // A new bar of `owner`; wanted is false for a bar made hidden.
    void Add(uint32_t bar, uint32_t owner, bool wanted);
    bool IsBar(uint32_t hwnd) const { return bars_.count(hwnd) != 0; }
    // The program showed (true) or hid (false) its bar.
    void SetWanted(uint32_t bar, bool wanted);
    // The bar the screen shows now, or 0.
    uint32_t Shown(const WindowTable& windows) const;

    struct Changes {
        std::vector<uint32_t> shownOrHidden;  // the bars whose visibility changed
        bool raised = false;                  // the bar shown was moved to the front
    };
    // Shows the bar the rule picks, in front of every window, and hides the others, in the
    // window table. Bars whose windows are gone are forgotten on the way.
    Changes Apply(WindowTable& windows, uint32_t foreground);

  private:
    struct Bar {
        uint32_t owner = 0;
        bool wanted = true;
        uint64_t order = 0;  // creation order: the newest wins
    };
    std::map<uint32_t, Bar> bars_;
    uint64_t nextOrder_ = 1;
};

}  // namespace handheld
