// The display window's mouse and keys as device input.
#include "screen_input.h"

#ifdef HANDHELD_WITH_SDL2

#include <ce/window.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace handheld {
namespace {

// Checks TranslateEvent with a table of SDL events and the device input each should become. Small
// builders fill a zeroed event, or the expected DeviceInput, with just the fields that matter. An
// empty expectation means that the event is not forwarded. The function gets the screen size with
// each call, and no window is opened.
SDL_Event Button(uint32_t type, uint8_t button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The state is a mask of held buttons, such as SDL_BUTTON_LMASK, not a button number as in Button.
SDL_Event Motion(uint32_t state, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = state;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Only the keycode is set and the scancode stays zero, so the translation has to go by keycode.
SDL_Event Key(uint32_t type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

// Stylus input carries no key, and the comparison includes that zero.
DeviceInput Stylus(proto::InputKind kind, int x, int y) {
    return DeviceInput{kind, x, y, 0};
}

// Key input has no position, so both coordinates must be zero.
DeviceInput KeyInput(proto::InputKind kind, uint32_t vk) {
    return DeviceInput{kind, 0, 0, vk};
}

struct Case {
    const char* name;
    SDL_Event event;
    // Rows give {} here for an event that must yield no input.
    std::optional<DeviceInput> expected;
};

TEST(TranslateEvent, WindowEventsToDeviceInput) {
    // On a 240 by 320 screen the last pixel is 239, 319. Positions outside are moved to the
    // nearest edge, not dropped: -7, -1 becomes 0, 0 and 240, 900 becomes 239, 319, so a drag that
    // leaves the window still ends with a release. Both enter keys give VK_RETURN, and the
    // function keys run from VK_F1 to VK_F1 + 7, which is F8.
    const std::vector<Case> cases = {
        {"left press", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
         Stylus(proto::kStylusDown, 10, 20)},
        {"left release", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 239, 319),
         Stylus(proto::kStylusUp, 239, 319)},
        {"right press is no stylus", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20), {}},
        {"middle release is no stylus", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 1), {}},
        {"drag", Motion(SDL_BUTTON_LMASK, 30, 40), Stylus(proto::kStylusMove, 30, 40)},
        {"hover", Motion(0, 30, 40), {}},
        {"drag with the right button", Motion(SDL_BUTTON_RMASK, 30, 40), {}},
        {"captured drag past the top left", Motion(SDL_BUTTON_LMASK, -7, -1),
         Stylus(proto::kStylusMove, 0, 0)},
        {"captured release past the bottom right",
         Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 240, 900), Stylus(proto::kStylusUp, 239, 319)},
        {"left", Key(SDL_KEYDOWN, SDLK_LEFT), KeyInput(proto::kKeyDown, VK_LEFT)},
        {"right", Key(SDL_KEYDOWN, SDLK_RIGHT), KeyInput(proto::kKeyDown, VK_RIGHT)},
        {"up", Key(SDL_KEYDOWN, SDLK_UP), KeyInput(proto::kKeyDown, VK_UP)},
        {"down released", Key(SDL_KEYUP, SDLK_DOWN), KeyInput(proto::kKeyUp, VK_DOWN)},
        {"enter", Key(SDL_KEYDOWN, SDLK_RETURN), KeyInput(proto::kKeyDown, VK_RETURN)},
        {"keypad enter", Key(SDL_KEYUP, SDLK_KP_ENTER), KeyInput(proto::kKeyUp, VK_RETURN)},
        {"F1", Key(SDL_KEYDOWN, SDLK_F1), KeyInput(proto::kKeyDown, VK_F1)},
        {"F2 released", Key(SDL_KEYUP, SDLK_F2), KeyInput(proto::kKeyUp, VK_F1 + 1)},
        {"F8", Key(SDL_KEYDOWN, SDLK_F8), KeyInput(proto::kKeyDown, VK_F1 + 7)},
        {"F9 is no button", Key(SDL_KEYDOWN, SDLK_F9), {}},
        {"a letter is not forwarded", Key(SDL_KEYDOWN, SDLK_a), {}},
        {"escape is not forwarded", Key(SDL_KEYDOWN, SDLK_ESCAPE), {}},
        {"quit", SDL_Event{SDL_QUIT}, {}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as the comparison alone would not identify it.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TranslateEvent(c.event, 240, 320), c.expected);
    }
}

}  // namespace
}  // namespace handheld

#endif
