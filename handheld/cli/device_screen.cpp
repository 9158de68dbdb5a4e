// Maps the running device's screen and shows it in the display window (device_screen.h).
#include "device_screen.h"

#include "automation/automation_client.h"
#include "automation/stack_automation.h"
#include "screen_display.h"

#include <ce/handheld.h>
#include <ce/wstring.h>

#include <filesystem>

namespace handheld {

DisplayEnd ShowDeviceScreen(const std::string& deviceRoot, const std::string& title,
                            std::string& reason) {
    if (!DisplayPossible(reason)) return DisplayEnd::NoDisplay;
    // One connection maps the screen, another sends the input: requests on a connection are
    // answered in order, and input must not wait behind anything else.
    AutomationClient screenClient, inputClient;
    if (!screenClient.Connect(deviceRoot, reason) || !inputClient.Connect(deviceRoot, reason)) {
        return DisplayEnd::NotMapped;
    }
    ScreenMapping mapping;
    if (!screenClient.MapScreen(mapping, reason)) return DisplayEnd::NotMapped;
    ScreenSource source{mapping.pixels(), mapping.width(), mapping.height(), mapping.stride(),
                        &mapping.header().frame};
    ScreenDisplay display;
    auto sink = [&inputClient](const DeviceInput& input) {
        return inputClient.SendInput(input.kind, input.x, input.y, input.code);
    };
    if (!display.Open(title, source, sink, reason)) return DisplayEnd::NoDisplay;
    // The device may have gone while the window was being opened.
    if (screenClient.ServerGone()) return DisplayEnd::DeviceGone;
    // While the window shows the screen the host hears the device's sounds; the server makes the
    // device silent again when this connection ends.
    SetHostAudio(screenClient, true);
    // The server's end of the connection closes when it ends, however it ended.
    display.Run([&screenClient] { return !screenClient.ServerGone(); });
    return display.closedByUser() ? DisplayEnd::Closed : DisplayEnd::DeviceGone;
}

std::string DeviceWindowTitle(const std::string& deviceRoot) {
    const ce::DeviceProfile& profile = ce::Profile();
    std::filesystem::path root = std::filesystem::path(deviceRoot).lexically_normal();
    if (root.filename().empty()) root = root.parent_path();  // "/a/b/" names b as well
    std::string folder = root.filename().empty() ? deviceRoot : root.filename().string();
    return ce::ToUtf8(profile.platformType) + " " + std::to_string(profile.screenWidth) + "x" +
           std::to_string(profile.screenHeight) + " - " + folder + " - F1/F2: soft keys";
}

}  // namespace handheld
