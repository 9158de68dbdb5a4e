// Start-up and shutdown: the scale factor table, a second instance, a missing or incomplete
// grid library, settings and menu files of the wrong size, AutoBluetooth switching the device's
// radio on or failing to, the settings written at exit, and a whole run with the real "zuro.dll".
#include "main_fixture.h"
#include "radio_control.h"

#include "app_entry.h"
#include "debug_log.h"
#include "messages.h"
#include "registry_values.h"
#include "scale_factors.h"
#include "shell_events.h"
#include "system_actions.h"
#include "zuro_binding.h"

#include <ce/bluetooth.h>
#include <ce/controls.h>
#include <ce/registry.h>
#include <ce/wstring.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

using namespace maintest;

namespace {

const std::u16string kConfig = std::u16string(INSTALL_FOLDER) + u"\\config.dat";
const std::u16string kShell = std::u16string(INSTALL_FOLDER) + u"\\shell.dat";

// ---- scale factors ------------------------------------------------------------------------------

TEST(ScaleFactors, EachAxisFromItsOwnSize) {
    // Widths and heights are looked up separately, so one screen can have two factors: at 272 by
    // 480 the width has no entry and keeps the initial 1, while the height gives 2.
    const struct {
        int width, height, sfx, sfy;
    } screens[] = {
        {240, 320, 1, 1}, {480, 640, 2, 2}, {480, 800, 2, 2},
        {320, 240, 1, 1}, {272, 480, 1, 2}, {400, 1024, 1, 2},
    };
    for (const auto& s : screens) {
        EXPECT_EQ(ScaleFactorFor(s.width, 1), s.sfx) << s.width;
        EXPECT_EQ(ScaleFactorFor(s.height, 1), s.sfy) << s.height;
    }
}

TEST(ScaleFactors, OtherSizesKeepTheInitialValue) {
    // None of these sizes is in the table. Asking with 1 and then with 7 shows that the caller's
    // value comes back, not a fixed 1.
    for (int pixels : {0, 241, 272, 479, 600, 799}) {
        EXPECT_EQ(ScaleFactorFor(pixels, 1), 1) << pixels;
        EXPECT_EQ(ScaleFactorFor(pixels, 7), 7) << pixels;
    }
}

// ---- start-up -----------------------------------------------------------------------------------

class Startup : public MainTest {
  protected:
    // The stand-in window only answers the boxes: its class is not the grid's, so that `main`
    // finds no running instance and the grid library can register its class.
    explicit Startup(const std::string& profile = "qvga")
        : MainTest(profile, u"maintest.answerer") {}
    void SetUp() override {
        MainTest::SetUp();
        // The fixture has already prepared a running program. The state is cleared again so that
        // RunMain has to build it itself.
        ResetMainState();
        // The log is written only with this value on, and the tests read the course of a run from
        // it.
        DWORD on = 1;
        RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"EnableDebug", REG_DWORD, &on,
                      sizeof(on));
    }
    void TearDown() override {
        // The debug switch and the binding belong to the whole process and would leak into the
        // next test, so both are undone before the base takes the device down.
        SetDebugSwitch(0);
        UnbindZuro(&g_ZuroBinding);
        MainTest::TearDown();
    }

    int Run(std::vector<BoxSeen>* boxes = nullptr) {
        // The runs here end with 0 or 1, so -1 shows that RunMain never returned a result.
        int result = -1;
        std::vector<BoxSeen> shown = WithBoxes([&] { result = RunMain(g_Main.instance); });
        if (boxes) *boxes = shown;
        return result;
    }

    // The messages of the log lines, without their time and memory figures.
    std::vector<std::string> LogMessages() const {
        std::istringstream in(ReadHostFile(MAIN_LOG_FILE));
        std::vector<std::string> messages;
        for (std::string line; std::getline(in, line);) {
            // The text after the first "] " is kept, and the 2 skips the bracket and the blank. A
            // line without that mark is left out, so positions in the result count messages and
            // not raw lines.
            size_t end = line.find("] ");
            if (end != std::string::npos) messages.push_back(line.substr(end + 2));
        }
        return messages;
    }
};

TEST_F(Startup, WithoutTheGridLibraryFilesAreMadeAndTheRunEndsAtOnce) {
    // No library has been installed, so no window appears and the loop returns at once. The run
    // still counts as a normal one and ends with 1.
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(g_Main.mainWindow, nullptr);
    SettingsRecord defaults{};
    ResetToDefaults(&defaults);
    EXPECT_TRUE(ConfigBytes() == RecordBytes(defaults));
    EXPECT_TRUE(ReadHostFile(kShell) == std::string(SHELL_DOCUMENT_SIZE, '\0'));
    // The whole order is fixed here, and other tests rely on it by position: message 5 is the
    // window and message 7 the save at exit.
    const std::vector<std::string> expected = {
        "App starting point.",
        "Scale factor: SFx=1 SFy=1",
        "LoadConfig(\\Program Files\\Sonvane\\config.dat)=1",
        "CFG_LoadShell[\\Program Files\\Sonvane\\shell.dat] call.",
        "LoadShell(\\Program Files\\Sonvane\\shell.dat)=1",
        "MAIN: main wnd=0",
        "MAIN: app active.",
        "EXIT: SaveConfig(\\Program Files\\Sonvane\\config.dat)=1",
        "EXIT: Free resources",
        "EXIT: done.",
    };
    EXPECT_EQ(LogMessages(), expected);
}

TEST_F(Startup, SettingsAreWrittenAtExitEvenWhenNothingChanged) {
    // Everything but Autoanswer and one text is 0, which differs from the defaults, so a run that
    // fell back to them would be noticed.
    SettingsRecord custom{};
    custom.Switch[Autoanswer] = 1;
    SetSettingText(&custom, Autoexecute, u"\\Apps\\setup.exe");
    WriteHostFile(kConfig, RecordBytes(custom));
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(ConfigBytes() == RecordBytes(custom));
    EXPECT_EQ(LogMessages().at(7), "EXIT: SaveConfig(\\Program Files\\Sonvane\\config.dat)=1");
}

TEST_F(Startup, AFileOfAnyBytesIsKeptButSavedWithByte13Zero) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(13);
    std::string bytes(SETTINGS_RECORD_SIZE, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    // The random bytes might hold a 0 here by chance. Setting it to 0xF2 makes sure that the 0 in
    // the saved file is a change made by the run.
    bytes[RestoreDefaults] = '\xF2';
    WriteHostFile(kConfig, bytes);
    EXPECT_EQ(Run(), 1);
    std::string expected = bytes;
    expected[RestoreDefaults] = 0;
    EXPECT_TRUE(ConfigBytes() == expected) << DescribeSwitches(ConfigBytes());
}

TEST_F(Startup, FilesOfTheWrongSizeAreReplaced) {
    // Delta 0 gives a file one byte short and delta 2 one byte long, so both sides of the exact
    // size are tried.
    for (size_t delta : {size_t{0}, size_t{2}}) {
        WriteHostFile(kConfig, std::string(SETTINGS_RECORD_SIZE - 1 + delta, '\x05'));
        WriteHostFile(kShell, std::string(SHELL_DOCUMENT_SIZE - 1 + delta, '\x05'));
        // The run before left its settings and menu in memory. Without this the second pass would
        // not begin like a fresh start.
        ResetMainState();
        EXPECT_EQ(Run(), 1);
        SettingsRecord defaults{};
        ResetToDefaults(&defaults);
        EXPECT_TRUE(ConfigBytes() == RecordBytes(defaults)) << delta;
        EXPECT_TRUE(ReadHostFile(kShell) == std::string(SHELL_DOCUMENT_SIZE, '\0')) << delta;
    }
}

TEST_F(Startup, SecondInstanceBringsTheFirstToTheFrontAndLoadsNothing) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = MAIN_WND_CLASS;
    RegisterClassW(&wc);
    HWND running = CreateWindowExW(0, MAIN_WND_CLASS, MAIN_WND_TITLE, WS_VISIBLE, 0, 0, 10, 10,
                                   nullptr, nullptr, nullptr, nullptr);
    // This window shares the class but not the title and is in front, so the running instance must
    // be found by its title and really be brought forward.
    HWND other = CreateWindowExW(0, MAIN_WND_CLASS, u"other", WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(GetForegroundWindow(), running);
    // Neither file exists, so the second instance left before the loading that creates them and
    // before the save at exit.
    EXPECT_FALSE(std::filesystem::exists(Host(kConfig)));
    EXPECT_FALSE(std::filesystem::exists(Host(kShell)));
    EXPECT_FALSE(g_Main.appActive);
    DestroyWindow(other);
    DestroyWindow(running);
    // Windows refuses to unregister a class that still has windows, so both are destroyed first. A
    // class left behind would keep the grid library from registering its own.
    UnregisterClassW(MAIN_WND_CLASS, nullptr);
}

// ---- AutoBluetooth against the device's radio, which starts off -------------------------------

struct AutoBluetoothCase {
    const char* name;
    BYTE autoBluetooth;
    bool radioFails;
    std::vector<BoxSeen> boxes;
    // Read from the device after the run and after the failure is cleared.
    DWORD modeAfter;
};

void PrintTo(const AutoBluetoothCase& c, std::ostream* out) {
    *out << c.name;
}

const AutoBluetoothCase kAutoBluetoothCases[] = {
    {"OffLeavesTheRadioAlone", 0, false, {}, BTH_POWER_OFF},
    {"OnSwitchesTheRadioOnWithoutABox", 1, false, {}, BTH_CONNECTABLE},
    {"RadioThatFailsShowsOneBoxAndStartUpGoesOn",
     1,
     true,
     {Error(u"S30", u"Auto Bluetooth")},
     BTH_POWER_OFF},
};

class AutoBluetoothStartup : public Startup,
                             public ::testing::WithParamInterface<AutoBluetoothCase> {};

TEST_P(AutoBluetoothStartup, SwitchesTheRadioOrSaysItCannot) {
    const AutoBluetoothCase& c = GetParam();
    RadioControl radio(device_.root());
    ASSERT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_SUCCESS);
    // Armed only after the radio has been put in its starting mode, because that call has to
    // succeed.
    if (c.radioFails) radio.FailWith(ERROR_NOT_READY);
    SettingsRecord record{};
    ResetToDefaults(&record);
    record.Switch[AutoBluetooth] = c.autoBluetooth;
    WriteHostFile(kConfig, RecordBytes(record));

    std::vector<BoxSeen> boxes;
    EXPECT_EQ(Run(&boxes), 1);
    EXPECT_EQ(boxes, c.boxes);
    radio.Clear();
    EXPECT_EQ(RadioControl::Mode(), c.modeAfter);
    const ce::CursorState cursor = ce::GetCursorState();
    EXPECT_FALSE(cursor.visible && cursor.wait);  // no wait cursor left behind
    std::vector<std::string> log = LogMessages();
    const bool applied =
        std::find(log.begin(), log.end(), "MAIN: Apply Autobluetooth") != log.end();
    // The line is logged when the setting is on, even if the radio then fails, so it records the
    // attempt and not the outcome.
    EXPECT_EQ(applied, c.autoBluetooth != 0);
    // Start-up went on to the end, and the settings were saved as they were.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "EXIT: done.");
    EXPECT_TRUE(ConfigBytes() == RecordBytes(record));
}

INSTANTIATE_TEST_SUITE_P(Radio, AutoBluetoothStartup, ::testing::ValuesIn(kAutoBluetoothCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ProfileScale {
    const char* profile;
    int sfx, sfy;
};

class ProfileStartup : public Startup, public ::testing::WithParamInterface<ProfileScale> {
  protected:
    // GoogleTest sets the parameter before it builds the fixture, so the profile can already be
    // chosen in the constructor.
    ProfileStartup() : Startup(GetParam().profile) {}
};

TEST_P(ProfileStartup, ScaleFactorsComeFromTheScreen) {
    EXPECT_EQ(Run(), 1);
    // No library is installed for these runs, so the factors are worked out from the screen
    // without the grid's help.
    EXPECT_EQ(g_Main.SFx, GetParam().sfx);
    EXPECT_EQ(g_Main.SFy, GetParam().sfy);
}

INSTANTIATE_TEST_SUITE_P(Screens, ProfileStartup,
                         ::testing::Values(ProfileScale{"qvga", 1, 1}, ProfileScale{"vga", 2, 2},
                                           ProfileScale{"wvga", 2, 2},
                                           ProfileScale{"landscape", 1, 1}),
                         [](const auto& info) { return std::string(info.param.profile); });

// ---- binding
// --------------------------------------------------------------------------------------

class Binding : public Startup {};

TEST_F(Binding, MissingLibraryLeavesEverySlotEmptyAndCallsDoNothing) {
    ZuroBinding binding;
    // The struct is filled with a pattern first. Finding it all zero afterwards proves that a
    // failed bind clears it, rather than leaving what was there.
    std::memset(&binding, 0x5A, sizeof(binding));
    EXPECT_EQ(BindZuro(&binding, u"\\Program Files\\Sonvane\\zuro.dll"), -1);
    const ZuroBinding empty{};
    EXPECT_EQ(std::memcmp(&binding, &empty, sizeof(binding)), 0);
    // The seven calls from here on go through empty slots. Each must answer null or 0 instead of
    // jumping to a null pointer, which is what lets a run without the library reach its end.
    EXPECT_EQ(CallZuroCreateWND(&binding, g_Main.instance, MAIN_WND_CLASS, MAIN_WND_TITLE),
              nullptr);
    EXPECT_EQ(CallZuroLoop(&binding), 0);
    EXPECT_EQ(CallZuroDestroy(&binding), 0);
    EXPECT_EQ(CallZuroCreateShell(&binding, &g_Main.shell), nullptr);
    EXPECT_EQ(CallZuroSetScaleFactor(&binding, 2, 2), 0);
    EXPECT_EQ(CallZuroRegisterCallback(&binding, OnShellEvent), nullptr);
    EXPECT_EQ(CallZuroSetRegistryPath(&binding, SONVANE_REGISTRY_KEY), 0);
}

#ifdef ZURO_DLL
// Copies the built grid library into the device's install folder.
void InstallZuro(const MainTest& test, const std::filesystem::path& target) {
    std::filesystem::create_directories(target.parent_path());
    // An existing copy is replaced, so a test may install the library over an older file.
    std::filesystem::copy_file(ZURO_DLL, target, std::filesystem::copy_options::overwrite_existing);
    (void)test;
}

TEST_F(Binding, LibraryWithoutTheExportsIsRefused) {
    // A loadable library that is not the grid library: the platform's own.
    const std::filesystem::path libce =
        std::filesystem::path(SONVANE_BINARY_DIR) / "handheld/client/libce.so";
    ASSERT_TRUE(std::filesystem::exists(libce));
    std::filesystem::create_directories(Host(u"\\Program Files\\Sonvane"));
    // The file loads under the expected name but lacks the entry points, so this reaches the
    // lookup of the exports and not the failure to load.
    std::filesystem::copy_file(libce, Host(u"\\Program Files\\Sonvane\\zuro.dll"));
    ZuroBinding binding{};
    EXPECT_EQ(BindZuro(&binding, u"\\Program Files\\Sonvane\\zuro.dll"), -1);
    const ZuroBinding empty{};
    // The library handle must be empty as well, not just the entry points: a refused library is
    // not kept bound.
    EXPECT_EQ(std::memcmp(&binding, &empty, sizeof(binding)), 0);
}

TEST_F(Binding, TheBuiltLibraryBindsAllSevenEntryPoints) {
    InstallZuro(*this, Host(u"\\Program Files\\Sonvane\\zuro.dll"));
    ZuroBinding binding{};
    ASSERT_EQ(BindZuro(&binding, u"\\Program Files\\Sonvane\\zuro.dll"), 0);
    EXPECT_NE(binding.library, nullptr);
    // Function pointers of different types are turned into plain pointers so that one loop can
    // check them all.
    for (const void* slot : {reinterpret_cast<const void*>(binding.registerCallback),
                             reinterpret_cast<const void*>(binding.setRegistryPath),
                             reinterpret_cast<const void*>(binding.createShell),
                             reinterpret_cast<const void*>(binding.createWnd),
                             reinterpret_cast<const void*>(binding.loop),
                             reinterpret_cast<const void*>(binding.destroy),
                             reinterpret_cast<const void*>(binding.setScaleFactor)}) {
        EXPECT_NE(slot, nullptr);
    }
    UnbindZuro(&binding);
    EXPECT_EQ(binding.library, nullptr);
}

TEST_F(Startup, WholeRunWithTheGridLibrary) {
    InstallZuro(*this, Host(u"\\Program Files\\Sonvane\\zuro.dll"));
    HWND created = nullptr;
    // Once the grid window is up and its loop runs, the user closes it.
    OnPage(
        [&] {
            created = FindWindowW(MAIN_WND_CLASS, MAIN_WND_TITLE);
            // The message is posted, not sent, so it waits in the queue and the grid's own loop
            // has to take it out and end itself.
            PostMessageW(created, WM_CLOSE, 0, 0);
            StopAnswering();
        },
        [] { return FindWindowW(MAIN_WND_CLASS, MAIN_WND_TITLE) != nullptr; });
    std::vector<BoxSeen> boxes;
    EXPECT_EQ(Run(&boxes), 1);
    EXPECT_TRUE(boxes.empty());
    ASSERT_NE(created, nullptr);
    // The handle is still stored after the run, but the window behind it is gone, and the library
    // has been released too.
    EXPECT_EQ(g_Main.mainWindow, created);
    EXPECT_FALSE(IsWindow(created));
    EXPECT_EQ(g_ZuroBinding.library, nullptr);
    std::vector<std::string> log = LogMessages();
    ASSERT_GE(log.size(), 5u);
    std::ostringstream window;
    // The log writes the handle in upper-case hexadecimal without a prefix, so a handle of 0xAB12
    // would read "main wnd=AB12".
    window << "MAIN: main wnd=" << std::uppercase << std::hex
           << reinterpret_cast<uintptr_t>(created);
    EXPECT_EQ(log.at(5), window.str());
    EXPECT_EQ(log.back(), "EXIT: done.");
}
#endif

}  // namespace
