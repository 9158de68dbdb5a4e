// The platform programs started in a device as the system starts them: each opens its window
// with its class, title and page text, and ends when the window is closed.
#include "automation/automation_client.h"
#include "automation/stack_automation.h"
#include "tests/support/in_process_device.h"

#include <ce/handheld.h>
#include <ce/process.h>
#include <ce/registry.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string kProgramDir = std::string(SONVANE_BINARY_DIR) + "/handheld/programs/";

// Waits up to `seconds` for `check` to hold; a bound for a program that never comes up.
template <typename Check>
bool Eventually(Check check, int seconds = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!check()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class PlatformPrograms : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        fs::create_directories(device_.HostPath("Windows"));
        for (const char* name : {"iexplore.exe", "ctlpnl.exe", "bthbond.exe", "wmplayer.exe"}) {
            fs::copy_file(kProgramDir + name, device_.HostPath(std::string("Windows/") + name));
        }
    }

    void WriteDeviceFile(const std::string& relative, const std::string& bytes) {
        std::string path = device_.HostPath(relative);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    struct Shown {
        HWND window = nullptr;
        std::u16string title;
        std::u16string body;
    };

    // Starts the program as CreateProcessW would and reads what its window shows.
    Shown Start(const char16_t* program, const char16_t* parameters, const char16_t* className,
                PROCESS_INFORMATION& process) {
        Shown shown;
        std::u16string line = parameters;
        EXPECT_TRUE(CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, nullptr, &process))
            << ce::ToUtf8(program);
        // The window of this very process: an earlier program's may still be going away.
        handheld::AutomationClient client;
        std::string error;
        EXPECT_TRUE(client.Connect(device_.root(), error)) << error;
        uint32_t handle = 0;
        bool found = Eventually([&] {
            for (const handheld::WindowSummary& w : client.Windows()) {
                if (w.parent == 0 && w.className == className &&
                    w.pid == static_cast<int>(process.dwProcessId)) {
                    handle = w.hwnd;
                    shown.title = w.title;
                }
                if (handle != 0 && w.parent == handle && w.className == u"ce.ProgramText") {
                    shown.body = w.title;
                    return true;
                }
            }
            return false;
        });
        shown.window = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
        if (handle != 0) {
            WCHAR title[256];
            GetWindowTextW(shown.window, title, 256);
            EXPECT_EQ(std::u16string(title), shown.title);
        }
        EXPECT_TRUE(found) << "no window with page text of " << ce::ToUtf8(className);
        return shown;
    }

    // A device around the handheld, put there as `handheld bt add` does.
    void AddDevice(uint64_t address, const char16_t* name, bool paired, bool inRange) {
        handheld::AutomationClient client;
        std::string error;
        ASSERT_TRUE(client.Connect(device_.root(), error)) << error;
        ce::BluetoothDeviceEntry entry;
        entry.address = address;
        entry.name = name;
        entry.services = {ce::kHandsfreeServiceId};
        entry.paired = paired;
        entry.inRange = inRange;
        ASSERT_EQ(handheld::AddStackDevice(client, entry), 0u);
    }

    // The page text of the program's window, read again until it is `expected` (it is read
    // from the stack once a second) or time runs out.
    std::u16string AwaitBody(const Shown& shown, const std::u16string& expected) {
        handheld::AutomationClient client;
        std::string error;
        EXPECT_TRUE(client.Connect(device_.root(), error)) << error;
        std::u16string body;
        Eventually([&] {
            for (const handheld::WindowSummary& w : client.Windows()) {
                if (w.parent == reinterpret_cast<uintptr_t>(shown.window)) body = w.title;
            }
            return body == expected;
        });
        return body;
    }

    // Closes the window as the shell does and waits for the program to end.
    void CloseAndExpectExit(const Shown& shown, PROCESS_INFORMATION& process) {
        ASSERT_TRUE(PostMessageW(shown.window, WM_CLOSE, 0, 0));
        DWORD code = STILL_ACTIVE;
        EXPECT_TRUE(Eventually(
            [&] { return GetExitCodeProcess(process.hProcess, &code) && code != STILL_ACTIVE; }));
        EXPECT_EQ(code, 0u);
        CloseHandle(process.hProcess);
    }

    handheld::InProcessDevice device_;
};

TEST_F(PlatformPrograms, BrowserShowsADeviceHtmlFileByItsTitleAndText) {
    // The application passes the help path unquoted, so it arrives as several words.
    WriteDeviceFile("Program Files/Sonvane/help/help.html",
                    "\xEF\xBB\xBF<html><head><title>Sonvane Help</title></head><body>"
                    "<h2>Help</h2><p>Tap &amp; hold &lt;here&gt;.</p></body></html>");
    PROCESS_INFORMATION process{};
    Shown shown = Start(u"\\Windows\\iexplore.exe", u"\\Program Files\\Sonvane\\help\\help.html",
                        u"ce.Browser", process);
    EXPECT_EQ(shown.title, u"Sonvane Help");
    EXPECT_EQ(shown.body, u"Help\nTap & hold <here>.");
    CloseAndExpectExit(shown, process);
}

TEST_F(PlatformPrograms, BrowserSaysWhenAnAddressIsNoDeviceFile) {
    fs::create_directories(device_.HostPath("folder.html"));
    struct Case {
        const char16_t* address;
        const char16_t* body;
    } cases[] = {
        {u"http://support.example/sonvane", u"Cannot open http://support.example/sonvane"},
        {u"\\folder.html", u"Cannot open \\folder.html"},
        {u"\\..\\..\\etc\\passwd", u"Cannot open \\..\\..\\etc\\passwd"},
    };
    for (const Case& c : cases) {
        PROCESS_INFORMATION process{};
        Shown shown = Start(u"\\Windows\\iexplore.exe", c.address, u"ce.Browser", process);
        EXPECT_EQ(shown.title, u"Browser");
        EXPECT_EQ(ce::ToUtf8(shown.body), ce::ToUtf8(c.body));
        CloseAndExpectExit(shown, process);
    }
}

TEST_F(PlatformPrograms, BluetoothSettingsListTheDevicesAroundAndPairOnATap) {
    AddDevice(0x00A0C61E2F3B, u"Stereo Headset", true, true);
    AddDevice(0x0012A1B2C3D4, u"Car Kit", false, true);
    AddDevice(0x001122334455, u"Far Away", false, false);  // out of range and unpaired: not seen
    AddDevice(0x00AABBCCDDEE, u"Old Phone", true, false);
    const std::u16string listed =
        u"Stereo Headset (00A0C61E2F3B): paired\n"
        u"Car Kit (0012A1B2C3D4): tap to pair\n"
        u"Old Phone (00AABBCCDDEE): paired, out of range";
    // The control panel's Bluetooth page on a Pocket PC, the bonding program elsewhere.
    struct Case {
        const char16_t* program;
        const char16_t* parameters;
    } cases[] = {
        {u"\\Windows\\ctlpnl.exe", u"cplmain.cpl,23,1"},
        {u"\\windows\\CTLPNL.EXE", u"\"CPLMAIN.CPL,23,1\""},
        {u"\\Windows\\bthbond.exe", u""},
    };
    for (const Case& c : cases) {
        PROCESS_INFORMATION process{};
        Shown shown = Start(c.program, c.parameters, u"ce.BluetoothSettings", process);
        EXPECT_EQ(shown.title, u"Bluetooth") << ce::ToUtf8(c.program);
        EXPECT_EQ(ce::ToUtf8(shown.body), ce::ToUtf8(listed)) << ce::ToUtf8(c.program);
        CloseAndExpectExit(shown, process);
    }

    // A tap on the second row pairs the car kit (its key appears in the paired-device registry);
    // a tap on the first unpairs the headset.
    PROCESS_INFORMATION process{};
    Shown shown = Start(u"\\Windows\\bthbond.exe", u"", u"ce.BluetoothSettings", process);
    handheld::AutomationClient client;
    std::string error;
    ASSERT_TRUE(client.Connect(device_.root(), error)) << error;
    auto tapRow = [&](int row) {
        // The taskbar, the page's heading, the margin, then 26-pixel rows (QVGA).
        const int y = 26 + 24 + 4 + row * 26 + 13;
        ASSERT_TRUE(client.SendInput(proto::kStylusDown, 60, y, 0));
        ASSERT_TRUE(client.SendInput(proto::kStylusUp, 60, y, 0));
    };
    tapRow(1);
    EXPECT_EQ(ce::ToUtf8(AwaitBody(shown,
                                   u"Stereo Headset (00A0C61E2F3B): paired\n"
                                   u"Car Kit (0012A1B2C3D4): paired\n"
                                   u"Old Phone (00AABBCCDDEE): paired, out of range")),
              "Stereo Headset (00A0C61E2F3B): paired\nCar Kit (0012A1B2C3D4): paired\n"
              "Old Phone (00AABBCCDDEE): paired, out of range");
    HKEY key = nullptr;
    EXPECT_EQ(
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\microsoft\\bluetooth\\device\\0012A1B2C3D4",
                      0, KEY_READ, &key),
        ERROR_SUCCESS);
    RegCloseKey(key);
    tapRow(0);
    EXPECT_EQ(ce::ToUtf8(AwaitBody(shown,
                                   u"Stereo Headset (00A0C61E2F3B): tap to pair\n"
                                   u"Car Kit (0012A1B2C3D4): paired\n"
                                   u"Old Phone (00AABBCCDDEE): paired, out of range")),
              "Stereo Headset (00A0C61E2F3B): tap to pair\nCar Kit (0012A1B2C3D4): paired\n"
              "Old Phone (00AABBCCDDEE): paired, out of range");
    CloseAndExpectExit(shown, process);
}

TEST_F(PlatformPrograms, BluetoothSettingsWithNoDeviceAroundSaySo) {
    PROCESS_INFORMATION process{};
    Shown shown = Start(u"\\Windows\\bthbond.exe", u"", u"ce.BluetoothSettings", process);
    EXPECT_EQ(shown.body, u"No devices in range");
    // A headset coming into range shows up without reopening the page.
    AddDevice(0x00A0C61E2F3B, u"Stereo Headset", false, true);
    EXPECT_EQ(ce::ToUtf8(AwaitBody(shown, u"Stereo Headset (00A0C61E2F3B): tap to pair")),
              "Stereo Headset (00A0C61E2F3B): tap to pair");
    CloseAndExpectExit(shown, process);
}

TEST_F(PlatformPrograms, ControlPanelWithAnotherAppletShowsPlainSettings) {
    PROCESS_INFORMATION process{};
    Shown shown = Start(u"\\Windows\\ctlpnl.exe", u"cplmain.cpl,1", u"ce.Settings", process);
    EXPECT_EQ(shown.title, u"Settings");
    EXPECT_EQ(FindWindowW(u"ce.BluetoothSettings", nullptr), nullptr);
    CloseAndExpectExit(shown, process);
}

TEST_F(PlatformPrograms, MediaPlayerShowsTheFileItWasGiven) {
    struct Case {
        const char16_t* parameters;
        const char16_t* body;
    } cases[] = {
        {u"\"\\My Documents\\Road Trip.mp3\"", u"\\My Documents\\Road Trip.mp3"},
        {u"", u"No file"},
    };
    for (const Case& c : cases) {
        PROCESS_INFORMATION process{};
        Shown shown = Start(u"\\Windows\\wmplayer.exe", c.parameters, u"ce.MediaPlayer", process);
        EXPECT_EQ(shown.title, u"Media Player");
        EXPECT_EQ(ce::ToUtf8(shown.body), ce::ToUtf8(c.body));
        CloseAndExpectExit(shown, process);
    }
}

}  // namespace
