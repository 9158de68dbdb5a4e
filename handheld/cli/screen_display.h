// The device's screen in a window of the host (SDL2): the window shows the screen image one to
// one, redrawn whenever the server has composited a new frame, and sends the mouse and the keys
// to the device as input (screen_input.h). Built without SDL2, no window can be opened and
// `handheld run` always stays headless.
#pragma once

#include "screen_input.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace handheld {

// The pixels a window shows: the server's screen image, or any picture.
struct ScreenSource {
    const uint8_t* pixels = nullptr;  // 32-bit BGRX, top row first
    int width = 0;
    int height = 0;
    int stride = 0;
    const std::atomic<uint64_t>* frame = nullptr;  // changes whenever the pixels do
};

// Takes one input for the device; false when the device no longer answers.
using InputSink = std::function<bool(const DeviceInput&)>;

// The SDL video drivers that can show a window in this session, as SDL_VIDEODRIVER lists them:
// the one chosen explicitly with SDL_VIDEODRIVER, else "wayland" where a Wayland display is
// reachable and "x11" where DISPLAY is set. Never SDL's fallbacks (offscreen, dummy, KMSDRM),
// which show nothing on a desktop. Empty, with the reason, when there is none.
std::string ShowingVideoDrivers(std::string& reason);
// Whether this session can show a window: SDL2 built in and a driver above. The reason when not.
bool DisplayPossible(std::string& reason);

class ScreenDisplay {
  public:
    ScreenDisplay();
    ~ScreenDisplay();
    ScreenDisplay(const ScreenDisplay&) = delete;
    ScreenDisplay& operator=(const ScreenDisplay&) = delete;

    // Opens a window of the source's size; false with the reason when none can be opened.
    bool Open(const std::string& title, const ScreenSource& source, InputSink sink,
              std::string& error);
    // One pass of the window: handles the events waiting (input goes to the sink) and shows a
    // new frame when there is one. False once the window was closed, a stop was asked or the
    // sink lost the device.
    bool Step();
    // Steps about 60 times a second until Step() says to end; alive() is asked at every step
    // (false ends the display too, at once).
    void Run(const std::function<bool()>& alive);
    // Ends Run() (from any thread).
    void RequestStop();
    // Whether the user closed the window (rather than a stop being asked or the device going).
    bool closedByUser() const;
    uint64_t framesShown() const;
    // What the window shows now, width x height BGRX pixels; false when it cannot be read.
    bool ReadShownPixels(std::vector<uint32_t>& out) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace handheld
