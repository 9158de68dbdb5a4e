// WindowTable: creation, destruction with descendants, lookup, z-order and hit testing.
#include "server/window_table.h"

#include <ce/wstring.h>

#include <algorithm>

namespace handheld {
namespace {

// Keeps the windows by handle and the top-level ones also in a front-to-back list, which lookup by
// name and hit testing walk. Create and Destroy change both together, since those walks use
// windows_.at on handles from the list. Child windows and the desktop are not in it, so neither
// walk starts from them. Positions are relative to the parent, and ScreenRect turns them into
// screen coordinates.
bool Contains(const proto::WireRect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

WindowTable::WindowTable(int screenWidth, int screenHeight) {
    WindowRecord desktop;
    desktop.hwnd = kDesktopHandle;
    desktop.className = u"DesktopExplorerWindow";
    desktop.rect = {0, 0, screenWidth, screenHeight};
    desktop.visible = true;
    windows_.emplace(kDesktopHandle, desktop);
}

uint32_t WindowTable::Create(WindowRecord record) {
    if (record.parent != 0 && Find(record.parent) == nullptr) return 0;
    // Checked before a handle is given out, so once the counter reaches either value every later
    // Create fails too.
    if (next_ == kBroadcastHandle || next_ == 0) return 0;  // handles are never reused
    record.hwnd = next_;
    next_ += 2;
    // A new top-level window starts in front.
    if (record.parent == 0) zOrder_.insert(zOrder_.begin(), record.hwnd);
    // Saved first, because the record is moved from on the next line.
    uint32_t hwnd = record.hwnd;
    windows_.emplace(hwnd, std::move(record));
    return hwnd;
}

WindowRecord* WindowTable::Find(uint32_t hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

const WindowRecord* WindowTable::Find(uint32_t hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

// Adds descendants before the window itself, so children precede their parent in the list Destroy
// returns. It only gathers handles; erasing during this walk would disturb the iteration.
void WindowTable::Collect(uint32_t hwnd, std::vector<uint32_t>& out) const {
    for (const auto& [handle, record] : windows_) {
        if (record.parent == hwnd) Collect(handle, out);
    }
    out.push_back(hwnd);
}

std::vector<uint32_t> WindowTable::Destroy(uint32_t hwnd) {
    std::vector<uint32_t> gone;
    if (hwnd == kDesktopHandle || Find(hwnd) == nullptr) return gone;
    Collect(hwnd, gone);
    for (uint32_t h : gone) {
        windows_.erase(h);
        zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), h), zOrder_.end());
    }
    return gone;
}

std::vector<uint32_t> WindowTable::DestroyOwnedBy(uint32_t connection) {
    std::vector<uint32_t> gone;
    std::vector<uint32_t> roots;
    for (const auto& [handle, record] : windows_) {
        if (record.owner == connection && handle != kDesktopHandle) roots.push_back(handle);
    }
    // A root may already have gone as a descendant of an earlier one. Destroy then returns an
    // empty list, so no handle is reported twice.
    for (uint32_t h : roots) {
        auto removed = Destroy(h);
        gone.insert(gone.end(), removed.begin(), removed.end());
    }
    return gone;
}

uint32_t WindowTable::FindTopLevel(const std::u16string& className,
                                   const std::u16string* title) const {
    for (uint32_t h : zOrder_) {
        const WindowRecord& w = windows_.at(h);
        // An empty class name matches any class.
        if (!className.empty() && !ce::EqualsIgnoreCase(w.className, className)) continue;
        if (title != nullptr && !ce::EqualsIgnoreCase(w.title, *title)) continue;
        return h;
    }
    return 0;
}

void WindowTable::BringToFront(uint32_t hwnd) {
    auto it = std::find(zOrder_.begin(), zOrder_.end(), hwnd);
    // A child or unknown handle is not in the list and is left alone.
    if (it == zOrder_.end()) return;
    zOrder_.erase(it);
    zOrder_.insert(zOrder_.begin(), hwnd);
}

uint32_t WindowTable::TopLevelOf(uint32_t hwnd) const {
    const WindowRecord* w = Find(hwnd);
    while (w != nullptr && w->parent != 0) w = Find(w->parent);
    return w == nullptr ? 0 : w->hwnd;
}

proto::WireRect WindowTable::ScreenRect(uint32_t hwnd) const {
    const WindowRecord* w = Find(hwnd);
    if (w == nullptr) return {};
    proto::WireRect r = w->rect;
    for (const WindowRecord* p = Find(w->parent); p != nullptr; p = Find(p->parent)) {
        // Both edges move by the parent's left, which keeps the width: left 10 and right 110 in a
        // parent at 5 become 15 and 115.
        r.left += p->rect.left;
        r.right += p->rect.left;
        r.top += p->rect.top;
        r.bottom += p->rect.top;
    }
    return r;
}

bool WindowTable::IsVisibleOnScreen(uint32_t hwnd) const {
    for (const WindowRecord* w = Find(hwnd); w != nullptr; w = Find(w->parent)) {
        // One hidden ancestor is enough to hide the window.
        if (!w->visible) return false;
    }
    return hwnd != 0;
}

uint32_t WindowTable::WindowAt(int32_t x, int32_t y) const {
    for (uint32_t top : zOrder_) {
        const WindowRecord& w = windows_.at(top);
        // Top-level rectangles are already in screen coordinates. The right and bottom edges are
        // outside, so windows that touch do not both claim a point.
        if (!w.visible || !Contains(w.rect, x, y)) continue;
        // Descend into the visible child under the point; later children lie above earlier ones.
        uint32_t hit = top;
        // Goes down one level per pass and ends when no visible child of hit contains the point. A
        // child is reached only through its parent, so parts sticking out of the parent are not
        // hit.
        for (bool descended = true; descended;) {
            descended = false;
            for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
                const WindowRecord& c = it->second;
                if (c.parent == hit && c.visible && Contains(ScreenRect(c.hwnd), x, y)) {
                    hit = c.hwnd;
                    descended = true;
                    break;
                }
            }
        }
        return hit;
    }
    return 0;
}

std::vector<uint32_t> WindowTable::All() const {
    std::vector<uint32_t> all;
    for (const auto& [handle, record] : windows_) {
        if (handle != kDesktopHandle) all.push_back(handle);
    }
    return all;
}

}  // namespace handheld
