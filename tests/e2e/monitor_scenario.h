// The bench of the monitor's scenarios: a device whose monitor logs, headsets put around it
// with `handheld bt`, the menu document the monitor writes read back, the stack's links and the
// monitor's log as `handheld` reports them, and `main`'s grid opened on the first device group.
#pragma once

#include "device_scenario.h"

namespace e2e {

inline constexpr const char* kStereo = "00A0C61E2F3B";
inline constexpr const char* kDuo = "001122334455";
inline constexpr const char* kMonitorClass = "Sonvane.monitorWND";
inline constexpr const char* kMonitorLog = "SV_Monitor.txt";
inline constexpr int kSettingsGroup = 1;  // item n switches setting n
inline constexpr int kDeviceGroup = 3;    // after the three fixed groups

// How long a test waits for a change to reach the menu: patience for a loaded machine and the
// sanitizers, not a speed goal (the time taken is recorded as pairing_to_menu_ms).
inline constexpr int kMenuPatienceMs = 10000;

// Whether the build made the telephony library, without which the monitor shows its box and
// ends at once: the scenarios of a running monitor need it.
inline bool TelephonyLibraryBuilt() {
    return fs::exists(fs::path(SONVANE_BINARY_DIR) / "sonvane/parlink/ParlinkDll.dll");
}
#define SKIP_WITHOUT_TELEPHONY_LIBRARY()            \
    if (!::e2e::TelephonyLibraryBuilt())            \
    GTEST_SKIP() << "ParlinkDll.dll is not built: " \
                    "the monitor cannot run"

class MonitorScenario : public DeviceScenario {
  protected:
    // A new device with the monitor's log switched on before the monitor starts.
    void StartMonitoredDevice(const std::string& profile = "qvga") {
        RunOk({"create", "--profile", profile});
        RunOk({"reg", "set", "HKLM\\Software\\Kavrel\\Sonvane", "EnableDebug", "dword", "1"});
        StartDevice(profile);
        RunOk({"wait", "window", kMonitorClass, "", "--timeout", kPatience});
    }
    void AddHeadset(const char* address, const char* name, const char* services) {
        RunOk({"bt", "add", address, name, "--services", services});
    }

    ShellDocument Menu() const {
        ShellDocument document{};
        const std::string bytes = ReadHostFile("Program Files/Sonvane/shell.dat");
        if (bytes.size() == sizeof document) std::memcpy(&document, bytes.data(), sizeof document);
        return document;
    }
    // The menu once `ready` holds for it, polled for at most `patienceMs`.
    ShellDocument MenuWhen(const std::function<bool(const ShellDocument&)>& ready,
                           int patienceMs = 10000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
        ShellDocument document = Menu();
        while (!ready(document) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            document = Menu();
        }
        return document;
    }
    static bool HasDevice(const ShellDocument& d, DWORD kind, DWORD inRange) {
        return d.groupCount > kDeviceGroup && d.groups[kDeviceGroup].kind == kind &&
               d.groups[kDeviceGroup].inRange == inRange;
    }
    // The item of the device group with that command, or -1.
    static int ItemWith(const ShellDocument& d, DWORD commandId) {
        const ShellGroup& group = d.groups[kDeviceGroup];
        for (int i = 0; i < group.itemCount && i < SHELL_MAX_ITEMS; ++i) {
            if (group.items[i].commandId == commandId) return i;
        }
        return -1;
    }

    // "a2dp" or "sco" of `bt status` once it reads `expected` (polled for ten seconds).
    std::string StackLink(const std::string& link, const std::string& expected) {
        std::string value;
        for (int attempt = 0; attempt < 200; ++attempt) {
            const std::string status = Run({"bt", "status"}).out;
            const std::string key = "\"" + link + "\":";
            const size_t at = status.find(key);
            value = at == std::string::npos ? "" : status.substr(at + key.size(), 14);
            if (value.rfind(expected, 0) == 0) return expected;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return value;
    }
    std::string MonitorLog() { return Run({"log", kMonitorLog}).out; }
    int MonitorsRunning() {
        const std::string listing = Run({"ps"}).out;
        int count = 0;
        for (size_t at = listing.find("SVMonitor.exe"); at != std::string::npos;
             at = listing.find("SVMonitor.exe", at + 1)) {
            ++count;
        }
        return count;
    }

    void OpenDeviceGroup() {
        ASSERT_NO_FATAL_FAILURE(StartMain(grid_));
        Tap(CentreX(Cell(grid_, kDeviceGroup)), CentreY(Cell(grid_, kDeviceGroup)));
    }
    void TapItem(int item) { Tap(CentreX(Cell(grid_, item)), CentreY(Cell(grid_, item))); }

    // A stereo headset added and paired; the menu once the monitor has given it its group.
    ShellDocument PairStereoHeadset() {
        AddHeadset(kStereo, "Stereo Headset", "hf,a2dp");
        RunOk({"bt", "pair", kStereo});
        return MenuWhen([](const ShellDocument& d) { return HasDevice(d, GROUP_STEREO, 1); });
    }
    // A paired stereo headset in range, its group open in `main`, and stereo switched on.
    void SwitchStereoOn() {
        const ShellDocument menu = PairStereoHeadset();
        ASSERT_TRUE(HasDevice(menu, GROUP_STEREO, 1));
        const int stereo = ItemWith(menu, ID_SUBITEM_TOGGLE_A2DP);
        ASSERT_GE(stereo, 0);
        ASSERT_NO_FATAL_FAILURE(OpenDeviceGroup());
        TapItem(stereo);
        ASSERT_EQ(StackLink("a2dp", std::string("\"") + kStereo), std::string("\"") + kStereo);
    }

    Area grid_{};
};

}  // namespace e2e
