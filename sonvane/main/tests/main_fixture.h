// The test bench of `main`: a device in the test process with the install folder, a strings
// file whose texts name their keys ("text S42"), and the process state set up as start-up leaves
// it; a stand-in grid window on the test thread that passes the monitor's notice to
// OnShellEvent as the grid library does; a stand-in monitor window on a thread of its own that
// records and answers the requests (shared with the Today item's tests); and an answerer that
// records and answers message boxes from inside their modal loops.
#pragma once

#include "main_state.h"

#include "tests/support/in_process_device.h"
#include "support/box_answerer.h"
#include "support/stand_in_monitor.h"

#include <ce/controls.h>
#include <ce/types.h>
#include <ce/window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace maintest {

inline constexpr WCHAR INSTALL_FOLDER[] = u"\\Program Files\\Sonvane";

using sonvanetest::MonitorRequest;
using sonvanetest::StandInMonitor;

using sonvanetest::BoxSeen;

// Boxes of the kinds `main` shows.
BoxSeen Info(const std::u16string& caption, const std::u16string& key);
BoxSeen Error(const std::u16string& key, const std::u16string& caption = u"Error");
BoxSeen Question(const std::u16string& caption, const std::u16string& key);

// A control of a page as the device lists it, and what it still has to paint.
struct ControlSeen {
    std::u16string className;
    RECT onScreen;
    RECT size;      // 0, 0, width, height
    RECT toPaint;   // GetUpdateRect: empty when nothing waits for painting
    bool painting;  // GetUpdateRect's answer
};

// "left,top,right,bottom", for comparing rectangles in expectations.
std::string RectText(const RECT& r);

class MainTest : public ::testing::Test {
  protected:
    // gridClass: the class of the stand-in grid window ("Sonvane.mainWND" unless a test needs
    // that class free for the real grid library).
    explicit MainTest(const std::string& profile = "qvga",
                      const WCHAR* gridClass = u"Sonvane.mainWND")
        : device_(profile), gridClass_(gridClass) {}
    void SetUp() override;
    void TearDown() override;

    // Runs `action` while message boxes are answered (Yes/No from `yesNo` in order, No when it
    // runs out; OK boxes with OK) and page steps run; returns the boxes shown, in order.
    std::vector<BoxSeen> WithBoxes(const std::function<void()>& action, std::deque<int> yesNo = {});
    // Queues a step that runs on the test thread inside a page's message loop, once the page has
    // given the focus to one of its controls (GetFocus() is then that control); steps run in
    // order during the next WithBoxes.
    // `ready`, when given, replaces the test for an open page.
    void OnPage(std::function<void()> step, std::function<bool()> ready = nullptr);
    // Stops answering boxes and running steps for the rest of the current WithBoxes: the
    // answerer posts itself again and again, and a posted message keeps a quit from arriving.
    static void StopAnswering();
    // Steps that never found a page to run in.
    size_t PendingPageSteps() const;

    // The stand-in grid window's record of message 21224 (the wParams, in order).
    std::vector<WPARAM> TakeGridRefreshes();

    // Files of the device.
    std::filesystem::path Host(const std::u16string& devicePath) const;
    std::string ReadHostFile(const std::u16string& devicePath) const;
    void WriteHostFile(const std::u16string& devicePath, const std::string& bytes) const;
    std::string ConfigBytes() const;  // "config.dat" as on disk
    static std::string RecordBytes(const SettingsRecord& record);
    // The size and switch bytes of a "config.dat" image, for failure messages.
    static std::string DescribeSwitches(const std::string& bytes);

    // Registry values.
    static std::optional<DWORD> RegDword(HKEY root, const WCHAR* key, const WCHAR* name);
    static std::optional<std::u16string> RegText(HKEY root, const WCHAR* key, const WCHAR* name);

    std::unique_ptr<StandInMonitor> StartMonitor();

    // The child windows of `page` in creation order, from the device's window list.
    std::vector<ControlSeen> PageControls(HWND page) const;

    handheld::InProcessDevice device_;
    const WCHAR* gridClass_;
    HWND grid_ = nullptr;
};

// A tick count tests set; installed with ce::SetTickSource(FakeTicks).
extern std::atomic<DWORD> g_FakeTickCount;
DWORD FakeTicks();

}  // namespace maintest
