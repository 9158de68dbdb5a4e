// Input routing: the stylus goes to the capture window or the deepest visible window under
// the point (with client coordinates in lParam); keys and characters go to the focus window,
// or the active window when nothing has the focus. The two soft-key buttons of the handheld
// (VK_F1 and VK_F2) go to the soft-key bar shown, which presses its key; with no bar shown they
// go where any key goes.
#pragma once

#include "server/focus_state.h"
#include "server/menu_bars.h"
#include "server/message_router.h"
#include "server/window_table.h"

namespace handheld {

class InputRouter {
  public:
    InputRouter(WindowTable& windows, FocusState& focus, MessageRouter& router,
                const MenuBars& bars);

    // The window that received the input, or 0 when none did.
    uint32_t Route(const proto::Input& input);
    int32_t lastX() const { return lastX_; }
    int32_t lastY() const { return lastY_; }

  private:
    WindowTable& windows_;
    FocusState& focus_;
    MessageRouter& router_;
    const MenuBars& bars_;
    bool stylusDown_ = false;
    int32_t lastX_ = 0;
    int32_t lastY_ = 0;
};

}  // namespace handheld
