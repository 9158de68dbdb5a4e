// InputRouter: stylus and key routing.
#include "server/input_router.h"

#include <ce/window.h>

namespace handheld {

// Picks one target window for each input and posts it there through the router. Stylus input is
// placed by capture or position, key input by focus, foreground or the soft-key bar. The last
// stylus position is remembered across calls, because key messages carry it too.
InputRouter::InputRouter(WindowTable& windows, FocusState& focus, MessageRouter& router,
                         const MenuBars& bars)
    : windows_(windows), focus_(focus), router_(router), bars_(bars) {}

uint32_t InputRouter::Route(const proto::Input& input) {
    switch (input.kind) {
        case proto::kStylusDown:
        case proto::kStylusMove:
        case proto::kStylusUp: {
            lastX_ = input.x;
            lastY_ = input.y;
            uint32_t target = focus_.capture();
            if (target == 0) target = windows_.WindowAt(input.x, input.y);
            if (target == 0) return 0;
            UINT msg = input.kind == proto::kStylusDown   ? WM_LBUTTONDOWN
                       : input.kind == proto::kStylusMove ? WM_MOUSEMOVE
                                                          : WM_LBUTTONUP;
            if (input.kind == proto::kStylusDown) stylusDown_ = true;
            // WM_LBUTTONUP reports the state after the release, so it carries no MK_LBUTTON; a
            // move carries it only while stylusDown_ is set.
            WPARAM keys = (stylusDown_ && input.kind != proto::kStylusUp) ? MK_LBUTTON : 0;
            if (input.kind == proto::kStylusUp) stylusDown_ = false;
            proto::WireRect origin = windows_.ScreenRect(target);
            // A tap at (50, 80) on a window whose rectangle starts at (10, 30) arrives as (40,
            // 50). With capture the point may lie outside the window, even at negative
            // coordinates.
            LPARAM point = MAKELPARAM(input.x - origin.left, input.y - origin.top);
            router_.PostInput(target, msg, keys, point, input.x, input.y);
            return target;
        }
        case proto::kKeyDown:
        case proto::kKeyUp:
        case proto::kChar: {
            uint32_t target = focus_.focus() != 0 ? focus_.focus() : focus_.foreground();
            // Characters are left out because their codes overlap the key codes: VK_F1 is 0x70,
            // which as a character is 'p', and typing it must not press a soft key.
            const bool softKey =
                input.kind != proto::kChar && (input.code == VK_F1 || input.code == VK_F2);
            if (softKey && bars_.Shown(windows_) != 0) target = bars_.Shown(windows_);
            if (target == 0) return 0;
            UINT msg = input.kind == proto::kKeyDown ? WM_KEYDOWN
                       : input.kind == proto::kKeyUp ? WM_KEYUP
                                                     : WM_CHAR;
            // Repeat count 1; key-up also carries the previous-state and transition bits.
            LPARAM flags = input.kind == proto::kKeyUp ? 0xC0000001 : 1;
            router_.PostInput(target, msg, input.code & 0xFFFF, flags, lastX_, lastY_);
            return target;
        }
    }
    return 0;
}

}  // namespace handheld
