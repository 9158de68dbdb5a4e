// What the display window's mouse and keyboard mean to the device: the left button is the
// stylus, the arrow keys and Enter are the navigation pad, F1..F8 are the hardware buttons
// (the same virtual keys `handheld key F1` sends).
#pragma once

#include "protocol/catalogue.h"

#include <cstdint>
#include <optional>

union SDL_Event;

namespace handheld {

struct DeviceInput {
    proto::InputKind kind;
    int x = 0;  // the stylus, in screen pixels
    int y = 0;
    uint32_t code = 0;  // the virtual key
    bool operator==(const DeviceInput&) const = default;
};

// The device input one window event stands for, if any. The window shows the screen one to one;
// positions outside it (while the mouse is captured) are held at the screen's edge.
std::optional<DeviceInput> TranslateEvent(const SDL_Event& event, int screenWidth,
                                          int screenHeight);

}  // namespace handheld
