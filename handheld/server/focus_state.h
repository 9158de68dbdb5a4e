// Focus, foreground (the active top-level window) and capture. Changes send WM_KILLFOCUS /
// WM_SETFOCUS and WM_ACTIVATE notices to the windows concerned, only when something changes.
#pragma once

#include "server/message_router.h"
#include "server/window_table.h"

#include <cstdint>
#include <vector>

namespace handheld {

class FocusState {
  public:
    FocusState(WindowTable& windows, MessageRouter& router);

    uint32_t focus() const { return focus_; }
    uint32_t foreground() const { return foreground_; }
    uint32_t capture() const { return capture_; }

    // Each returns the previous value; an unknown window changes nothing.
    uint32_t SetFocus(uint32_t hwnd);
    uint32_t SetForeground(uint32_t hwnd);
    uint32_t SetCapture(uint32_t hwnd);

    // A top-level window became visible: it comes to the front and becomes active.
    void Shown(uint32_t hwnd);
    // Windows hidden or destroyed: focus, activation and capture move away from them.
    void Hidden(uint32_t hwnd);
    void Gone(const std::vector<uint32_t>& windows);

  private:
    void ActivateNext();

    WindowTable& windows_;
    MessageRouter& router_;
    uint32_t focus_ = 0;
    uint32_t foreground_ = 0;
    uint32_t capture_ = 0;
};

}  // namespace handheld
