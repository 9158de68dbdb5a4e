// The bench of the whole-device scenarios: a device made by `handheld run` in a scratch folder,
// Sonvane installed into it, and every step taken through the `handheld` command as a person
// or a script would: programs started, windows listed, taps and typing, message boxes answered,
// screenshots read back. Files of the install folder are written directly, as a person copying
// them onto the device would.
#pragma once

#include "screen_picture.h"

#include "shared/settings_record.h"
#include "shared/shell_document.h"
#include "tests/support/handheld_runner.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;
using handheldtest::Result;

// What the screen shows where no window covers it.
inline constexpr uint32_t kDesktopColour = 0xC0C0C0;
// The background of the platform's soft-key bars.
inline constexpr uint32_t kSoftKeyBarColour = 0x103080;
// The title of `main`'s page for a line of text (the SMS reply, a program path).
inline constexpr const char* kTextPageTitle = "TextInput";
// Programs start slowly under the sanitizers on a busy machine.
inline constexpr const char* kPatience = "30000";

// A window as `handheld windows` lists it.
struct ListedWindow {
    std::string className;
    std::string title;
    Area rect{};
    bool visible = false;
    bool topLevel = false;
};

// The text of one "name":"value" member of a JSON object, or "" when it has none.
inline std::string JsonText(const std::string& object, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    size_t at = object.find(key);
    if (at == std::string::npos) return "";
    std::string text;
    for (size_t i = at + key.size(); i < object.size() && object[i] != '"'; ++i) {
        if (object[i] == '\\' && i + 1 < object.size()) ++i;
        text += object[i];
    }
    return text;
}

class DeviceScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(handheldtest::kHandheldBinary))
            << "build the handheld command first";
        ASSERT_TRUE(scratch_.ok());
    }
    void TearDown() override {
        if (scratch_.ok()) Run({"stop"});
    }

    Result Run(const std::vector<std::string>& words) {
        return handheldtest::RunHandheld(root_, work_, words);
    }
    void RunOk(const std::vector<std::string>& words) {
        const Result result = Run(words);
        ASSERT_EQ(result.exitCode, 0) << words.front() << ": " << result.err;
    }

    // A fresh start of the device: Sonvane installed (the first time), no program of the
    // scenario's running. The Today item reads "config.dat" and "shell.dat" when the Today
    // screen loads it, and on a new device writes them first: the scenario's own files are
    // written once it has.
    void StartDevice(const std::string& profile = "qvga") {
        RunOk({"run", "--headless", "--profile", profile});
        if (fs::exists(HostPath("Windows/today.exe")) &&
            fs::exists(HostPath("Program Files/Sonvane/Sonvane.dll"))) {
            RunOk({"wait", "file", "\\Program Files\\Sonvane\\shell.dat", "--timeout", kPatience});
        }
    }

    // A device whose menu document is the scenario's own. The monitor owns "shell.dat" and
    // rebuilds it at every refresh (and `main` asks for one whenever its grid gets the focus),
    // so these scenarios run the platform without it: installed by a first run, then started
    // bare, with only the programs they name (the Today screen, when `todayScreen`).
    void StartDeviceWithoutMonitor(const std::string& profile = "qvga", bool todayScreen = false) {
        RunOk({"run", "--headless", "--profile", profile});
        RunOk({"stop"});
        RunOk({"run", "--headless", "--bare", "--profile", profile});
        if (todayScreen) RunOk({"start", "\\Windows\\today.exe"});
    }

    fs::path HostPath(const std::string& relativeToFs) const { return root_ / "fs" / relativeToFs; }
    void WriteHostFile(const std::string& relativeToFs, const void* bytes, size_t size) {
        const fs::path path = HostPath(relativeToFs);
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        ASSERT_TRUE(out.good()) << path;
    }
    std::string ReadHostFile(const std::string& relativeToFs) const {
        return handheldtest::ReadFile(HostPath(relativeToFs));
    }

    void WriteMenu(const ShellDocument& document) {
        WriteHostFile("Program Files/Sonvane/shell.dat", &document, sizeof document);
    }
    void WriteSettings(const SettingsRecord& settings) {
        WriteHostFile("Program Files/Sonvane/config.dat", &settings, sizeof settings);
    }
    // "config.dat" as `main` left it; all zero when it is not a whole record.
    SettingsRecord ReadSettings() const {
        SettingsRecord record{};
        const std::string bytes = ReadHostFile("Program Files/Sonvane/config.dat");
        if (bytes.size() == sizeof record) std::memcpy(&record, bytes.data(), sizeof record);
        return record;
    }

    std::vector<ListedWindow> Windows() {
        std::vector<ListedWindow> windows;
        const std::string listing = Run({"windows"}).out;
        for (size_t at = listing.find("{\"handle\""); at != std::string::npos;) {
            const size_t next = listing.find("{\"handle\"", at + 1);
            const std::string object = listing.substr(at, next - at);
            ListedWindow w;
            w.className = JsonText(object, "class");
            w.title = JsonText(object, "title");
            w.visible = object.find("\"visible\":true") != std::string::npos;
            w.topLevel = object.find("\"parent\":0,") != std::string::npos;
            const size_t rect = object.find("\"rect\":[");
            if (rect != std::string::npos) {
                std::sscanf(object.c_str() + rect, "\"rect\":[%d,%d,%d,%d]", &w.rect.left,
                            &w.rect.top, &w.rect.right, &w.rect.bottom);
            }
            windows.push_back(w);
            at = next;
        }
        return windows;
    }

    // Polls `handheld windows` until a visible top-level window titled `title` is there (or,
    // with shown false, until none is); its rectangle. Fails the test after about ten seconds.
    Area WaitForTitle(const std::string& title, bool shown = true) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            bool found = false;
            for (const ListedWindow& w : Windows()) {
                if (w.topLevel && w.visible && w.title == title) {
                    if (shown) return w.rect;
                    found = true;
                }
            }
            if (!shown && !found) return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "window \"" << title << "\" " << (shown ? "never came" : "never went");
        return {};
    }

    // Starts main and returns its window's rectangle once it is there.
    void StartMain(Area& window) {
        RunOk({"start", "\\Program Files\\Sonvane\\main.exe"});
        RunOk({"wait", "window", "Sonvane.mainWND", "--timeout", kPatience});
        for (const ListedWindow& w : Windows()) {
            if (w.className == "Sonvane.mainWND") {
                window = w.rect;
                return;
            }
        }
        FAIL() << "main's window is not listed";
    }

    void Tap(int x, int y) { RunOk({"tap", std::to_string(x), std::to_string(y)}); }

    // Screenshots until `ready` holds for one (at most about ten seconds); the last one taken.
    // With a name, the last one is also kept as <name>.png among the scenarios' screenshots.
    void ScreenshotWhen(const std::function<bool(const ScreenPicture&)>& ready,
                        ScreenPicture& picture, const std::string& name = "") {
        const fs::path file = work_ / "screen.png";
        for (int attempt = 0; attempt < 200; ++attempt) {
            ASSERT_NO_FATAL_FAILURE(RunOk({"screenshot", file.string()}));
            ASSERT_TRUE(picture.Read(file.string())) << "not a PNG: " << file;
            if (ready(picture)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!name.empty()) {
            fs::create_directories(kScreensFolder);
            fs::copy_file(file, fs::path(kScreensFolder) / (name + ".png"),
                          fs::copy_options::overwrite_existing);
        }
    }

    // Waits for the next message box, answers it with OK and returns its text.
    std::string AnswerMessageBox() {
        const Result waited = Run({"wait", "msgbox", "--timeout", kPatience});
        EXPECT_EQ(waited.exitCode, 0) << waited.err;
        const std::string text = JsonText(Run({"msgbox"}).out, "text");
        EXPECT_EQ(Run({"msgbox", "answer", "ok"}).exitCode, 0);
        return text;
    }
    // Answers boxes with OK for as long as one is open.
    void AnswerRemainingBoxes() {
        for (int i = 0; i < 10 && Run({"msgbox"}).out.rfind("null", 0) != 0; ++i) {
            Run({"msgbox", "answer", "ok"});
        }
    }

    static constexpr const char* kScreensFolder = SONVANE_BINARY_DIR "/tests/e2e/screens";

    handheldtest::ScratchFolder scratch_{"e2e-device"};
    const fs::path work_ = scratch_.path();
    const fs::path root_ = work_ / "device";
};

// A title of the menu document (the test's own texts always fit, zero included).
inline void SetTitle(WCHAR (&field)[SHELL_TITLE_CHARS], std::u16string_view text) {
    std::memset(field, 0, sizeof field);
    std::copy_n(text.begin(), std::min<size_t>(text.size(), SHELL_TITLE_CHARS - 1), field);
}

// Cell 0..8 of a grid window: three columns and three rows of its rectangle.
inline Area Cell(const Area& grid, int cell) {
    const int w = (grid.right - grid.left) / 3, h = (grid.bottom - grid.top) / 3;
    const int x = grid.left + (cell % 3) * w, y = grid.top + (cell / 3) * h;
    return {x, y, x + w, y + h};
}

inline int CentreX(const Area& a) {
    return (a.left + a.right) / 2;
}
inline int CentreY(const Area& a) {
    return (a.top + a.bottom) / 2;
}

}  // namespace e2e
