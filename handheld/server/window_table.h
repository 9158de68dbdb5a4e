// The server's record of every window: owner, class, title, parent, rectangle, style,
// visibility and the z-order of top-level windows. Handles are even 32-bit numbers, unique for
// the life of the device (bit 0 stays free: SetForegroundWindow callers may set it).
#pragma once

#include "protocol/catalogue.h"

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace handheld {

constexpr uint32_t kBroadcastHandle = 0xFFFF;
// The desktop window: the whole screen, owned by the server, never listed or hit.
constexpr uint32_t kDesktopHandle = 0x10000;

struct WindowRecord {
    uint32_t hwnd = 0;
    uint32_t owner = 0;  // connection id
    pid_t pid = 0;
    int tid = 0;
    std::u16string className;
    std::u16string title;
    uint32_t parent = 0;
    proto::WireRect rect{};  // in the parent's client coordinates
    uint32_t style = 0;
    uint32_t exStyle = 0;  // WS_EX_NOACTIVATE windows (soft-key bars) never become active
    bool visible = false;
};

class WindowTable {
  public:
    explicit WindowTable(int screenWidth, int screenHeight);

    uint32_t Create(WindowRecord record);
    WindowRecord* Find(uint32_t hwnd);
    const WindowRecord* Find(uint32_t hwnd) const;
    // Removes the window and its descendants; returns the removed handles, children first.
    std::vector<uint32_t> Destroy(uint32_t hwnd);
    // Every window of a connection (and the descendants of those), children first.
    std::vector<uint32_t> DestroyOwnedBy(uint32_t connection);

    // FindWindowW: the first top-level window in z-order whose class and title match, both
    // compared without case. An empty class name matches any class (no class has that name; the
    // client sends it for a null class); a null title matches any title, an empty one only an
    // empty title.
    uint32_t FindTopLevel(const std::u16string& className, const std::u16string* title) const;
    // Top-level windows, front first (the desktop excluded).
    const std::vector<uint32_t>& ZOrder() const { return zOrder_; }
    void BringToFront(uint32_t hwnd);
    uint32_t TopLevelOf(uint32_t hwnd) const;
    // The position of a window on the screen.
    proto::WireRect ScreenRect(uint32_t hwnd) const;
    // The deepest visible window under a screen point, or 0.
    uint32_t WindowAt(int32_t x, int32_t y) const;
    // Every window in handle (creation) order, the desktop excluded.
    std::vector<uint32_t> All() const;
    bool IsVisibleOnScreen(uint32_t hwnd) const;

  private:
    std::map<uint32_t, WindowRecord> windows_;
    std::vector<uint32_t> zOrder_;
    uint32_t next_ = kDesktopHandle + 2;
    void Collect(uint32_t hwnd, std::vector<uint32_t>& out) const;
};

}  // namespace handheld
