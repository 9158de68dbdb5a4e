// Composition of the device's screen: the visible top-level windows' surfaces in z-order, the
// taskbar at the top (the foreground window's title and the time) and the wait cursor, into one
// screen image. A pure function of its inputs, so tests compare pixels without a server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace handheld {

inline constexpr int kBytesPerScreenPixel = 4;
// What the screen shows where no window covers it, as a BGRX pixel.
inline constexpr uint32_t kDesktopPixel = 0x00c0c0c0;

// Pixels in 32-bit BGRX, top row first; stride in bytes.
struct PixelView {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

struct PixelTarget {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// One visible top-level window: where it is on the screen and what it drew. A window whose
// surface is smaller than its rectangle (or missing) shows the desktop colour in the rest.
struct ScreenLayer {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // screen coordinates
    PixelView surface;
};

struct TaskbarState {
    bool shown = true;     // false while the foreground window is full screen (SHFullScreen)
    std::u16string title;  // the foreground window's title
    int hour = 0;          // the device's local time
    int minute = 0;
};

struct ScreenScene {
    std::vector<ScreenLayer> layersBackToFront;
    TaskbarState taskbar;
    int scale = 1;            // 1 for 240-wide screens, 2 for 480-wide ones
    bool waitCursor = false;  // drawn in the middle of the screen while a program shows it
};

// Draws the whole scene into screen (the screen's own size).
void ComposeScreen(const ScreenScene& scene, const PixelTarget& screen);

}  // namespace handheld
