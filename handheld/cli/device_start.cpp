// Around the device server in `handheld run`: the installation before it, the programs the
// handheld starts by itself after it, and the run log.
#include "device_start.h"

#include "automation/automation_client.h"
#include "error_names.h"
#include "installer.h"

#include <ce/handheld.h>
#include <ce/wstring.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

namespace handheld {
namespace {

namespace fs = std::filesystem;

bool OnDevice(const std::u16string& devicePath) {
    std::string host;
    DWORD code = 0;
    std::error_code ec;
    return ce::MapDevicePath(devicePath, host, code) && fs::is_regular_file(host, ec);
}

}  // namespace

bool PrepareDevice(const std::string& profile, const std::string& buildDir, bool& installed,
                   std::string& error) {
    installed = false;
    const bool existed = fs::exists(fs::path(ce::DeviceRoot()) / "device.ini");
    const bool wasInstalled = existed && IsSonvaneInstalled();
    if (!EnsureDeviceInstalled(profile, buildDir, error)) return false;
    if (!wasInstalled) {
        installed = true;
        return true;
    }
    // Installed before: lay the build again only when it changed since.
    if (!IsBuildNewerThanDevice(buildDir)) return true;
    if (!InstallIntoDevice(buildDir, error)) return false;
    installed = true;
    return true;
}

bool StartDevicePrograms(std::vector<std::string>& started, std::string& error) {
    started.clear();
    // The monitor first, then the Today screen. The Today item registers its window with the
    // monitor once, when it is made, and a monitor that is not up yet misses that: so the
    // Today screen starts once the monitor's window is there (or after a few seconds without
    // it). Neither is built by every build: each starts only when its file is there.
    const std::u16string programs[] = {kMonitorProgram, kTodayScreenProgram};
    AutomationClient client;
    for (const std::u16string& program : programs) {
        if (!OnDevice(program)) continue;
        if (!client.connected() && !client.Connect(ce::DeviceRoot(), error)) return false;
        uint32_t code = 0;
        if (client.Start(program, u"", code) == 0) {
            error = "cannot start " + ce::ToUtf8(program) + ": " + ErrorText(code);
            return false;
        }
        started.push_back(ce::ToUtf8(program));
        if (program == kMonitorProgram) {
            const std::u16string noTitle;
            const auto giveUp = std::chrono::steady_clock::now() + kMonitorWindowPatience;
            while (client.FindWindow(kMonitorWindowClass, &noTitle) == 0 &&
                   std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    return true;
}

void AppendRunLog(const std::string& line) {
    std::ofstream log(fs::path(ce::DeviceRoot()) / "run.log", std::ios::app);
    const std::time_t now = std::time(nullptr);
    char stamp[32] = {};
    std::tm parts{};
    if (localtime_r(&now, &parts) != nullptr)
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &parts);
    log << stamp << " " << line << "\n";
}

long long MillisecondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 since)
        .count();
}

}  // namespace handheld
