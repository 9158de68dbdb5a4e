// The screen of the running device in a window, for `handheld run` (screen_display.h shows it).
#pragma once

#include <string>

namespace handheld {

// How the display of a running device ended.
enum class DisplayEnd {
    NoDisplay,   // no window can be shown in this session (reason says why)
    NotMapped,   // the server's screen image could not be had (reason says why)
    Closed,      // the user closed the window
    DeviceGone,  // the device stopped while it was shown
};

// Maps the running device's screen and shows it in a window titled title until the window is
// closed or the device goes away.
DisplayEnd ShowDeviceScreen(const std::string& deviceRoot, const std::string& title,
                            std::string& reason);

// The window's title: the device's platform, screen size and folder, and the keys of the soft
// keys, which a person looks for first.
std::string DeviceWindowTitle(const std::string& deviceRoot);

}  // namespace handheld
