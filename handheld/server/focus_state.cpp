// FocusState: activation, focus and capture bookkeeping with their notices.
#include "server/focus_state.h"

#include <ce/window.h>

#include <algorithm>

namespace handheld {

// Holds the one focus, foreground and capture window of the device and tells the windows concerned
// through the router. SetForeground raises the top-level window and draws the focus after it
// through SetFocus. Shown, Hidden and Gone are called after the window table has changed and fall
// back on ActivateNext when the foreground window is lost. New state is stored before its notices
// go out.
FocusState::FocusState(WindowTable& windows, MessageRouter& router)
    : windows_(windows), router_(router) {}

uint32_t FocusState::SetFocus(uint32_t hwnd) {
    uint32_t old = focus_;
    if (hwnd != 0 && (hwnd == kDesktopHandle || windows_.Find(hwnd) == nullptr)) return old;
    if (hwnd == old) return old;
    focus_ = hwnd;
    if (old != 0) router_.Notify(old, WM_KILLFOCUS, hwnd, 0);
    if (hwnd != 0) router_.Notify(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

uint32_t FocusState::SetForeground(uint32_t hwnd) {
    uint32_t old = foreground_;
    // A child window may be named here: its top-level window is the one activated.
    uint32_t top = windows_.TopLevelOf(hwnd);
    if (top == 0 || top == kDesktopHandle) return old;
    // Raised even when it is already the foreground window, since another window may lie in front
    // of it.
    windows_.BringToFront(top);
    if (top != old) {
        foreground_ = top;
        if (old != 0) router_.Notify(old, WM_ACTIVATE, WA_INACTIVE, top);
        router_.Notify(top, WM_ACTIVATE, WA_ACTIVE, old);
    }
    // The focus moves into the newly active window unless it is already there.
    if (windows_.TopLevelOf(focus_) != top) SetFocus(top);
    return old;
}

uint32_t FocusState::SetCapture(uint32_t hwnd) {
    uint32_t old = capture_;
    if (hwnd != 0 && windows_.Find(hwnd) == nullptr) return old;
    capture_ = hwnd;
    if (old != 0 && old != hwnd) router_.Notify(old, WM_CAPTURECHANGED, 0, hwnd);
    return old;
}

void FocusState::Shown(uint32_t hwnd) {
    const WindowRecord* w = windows_.Find(hwnd);
    if (w == nullptr || w->parent != 0) return;
    SetForeground(hwnd);
}

void FocusState::Hidden(uint32_t hwnd) {
    if (capture_ != 0 && !windows_.IsVisibleOnScreen(capture_)) capture_ = 0;
    if (hwnd == foreground_) {
        ActivateNext();
    } else if (focus_ != 0 && !windows_.IsVisibleOnScreen(focus_)) {
        SetFocus(0);
    }
}

void FocusState::Gone(const std::vector<uint32_t>& windows) {
    auto gone = [&](uint32_t h) {
        return h != 0 && std::find(windows.begin(), windows.end(), h) != windows.end();
    };
    if (gone(capture_)) capture_ = 0;
    // Focus and foreground are zeroed before ActivateNext runs, so that SetFocus and SetForeground
    // see no old window and address no WM_KILLFOCUS or WM_ACTIVATE to a destroyed one.
    if (gone(focus_)) focus_ = 0;
    if (gone(foreground_)) {
        foreground_ = 0;
        ActivateNext();
    }
}

void FocusState::ActivateNext() {
    for (uint32_t h : windows_.ZOrder()) {
        const WindowRecord* w = windows_.Find(h);
        // A soft-key bar lies in front of its window but is never the active window itself.
        if (h != foreground_ && w != nullptr && w->visible && !(w->exStyle & WS_EX_NOACTIVATE)) {
            SetForeground(h);
            return;
        }
    }
    // No window qualifies: the old one is told that nothing takes its place, and the focus is
    // dropped as well.
    uint32_t old = foreground_;
    foreground_ = 0;
    if (old != 0) router_.Notify(old, WM_ACTIVATE, WA_INACTIVE, 0);
    SetFocus(0);
}

}  // namespace handheld
