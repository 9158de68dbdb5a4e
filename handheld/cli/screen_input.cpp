// The translation of display window events to device input (screen_input.h).
#include "screen_input.h"

#include <ce/window.h>

#include <SDL.h>

#include <algorithm>

namespace handheld {
namespace {

// The virtual key of a host key the device has, or 0.
uint32_t DeviceKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        default:
            break;
    }
    // SDL numbers its F keys in a row, as the virtual keys are, so the offset carries over: F3 is
    // SDLK_F1 + 2 and becomes VK_F1 + 2, which is VK_F3. F9 and above miss the range and give 0.
    if (key >= SDLK_F1 && key <= SDLK_F8) return VK_F1 + static_cast<uint32_t>(key - SDLK_F1);
    return 0;
}

// Holds each coordinate between 0 and the size minus 1: at width 240, x 300 becomes 239 and x -5
// becomes 0. The inner max matters for a size of 0, where the upper bound would be -1 and
// std::clamp is undefined.
DeviceInput Stylus(proto::InputKind kind, int x, int y, int width, int height) {
    DeviceInput input{kind};
    input.x = std::clamp(x, 0, std::max(0, width - 1));
    input.y = std::clamp(y, 0, std::max(0, height - 1));
    return input;
}

}  // namespace

std::optional<DeviceInput> TranslateEvent(const SDL_Event& event, int screenWidth,
                                          int screenHeight) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            return Stylus(event.type == SDL_MOUSEBUTTONDOWN ? proto::kStylusDown : proto::kStylusUp,
                          event.button.x, event.button.y, screenWidth, screenHeight);
        case SDL_MOUSEMOTION:
            // A stylus touches or does nothing: moves count only while the button is held.
            if ((event.motion.state & SDL_BUTTON_LMASK) == 0) return std::nullopt;
            return Stylus(proto::kStylusMove, event.motion.x, event.motion.y, screenWidth,
                          screenHeight);
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            uint32_t vk = DeviceKey(event.key.keysym.sym);
            // DeviceKey gives 0 for a key the device lacks, so such an event yields no input at
            // all.
            if (vk == 0) return std::nullopt;
            // SDL repeats SDL_KEYDOWN while a key is held, and each repeat becomes another
            // kKeyDown here.
            DeviceInput input{event.type == SDL_KEYDOWN ? proto::kKeyDown : proto::kKeyUp};
            input.code = vk;
            return input;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace handheld
