// The stereo and mono switches of a device's services through the monitor, the registration
// with the monitor, the reload on its document notice, and the log lines of each step.
#include "today_fixture.h"

#include "item_attach.h"
#include "messages.h"

#include <ce/controls.h>
#include <ce/module.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <cstdio>

namespace todaytest {
namespace {

const Service kStereo = {u"Stereo", ID_SUBITEM_TOGGLE_A2DP, SERVICE_IDLE};
const Service kMono = {u"Handsfree", ID_SUBITEM_TOGGLE_MONO, SERVICE_ACTIVE};
const Service kDisabled = {u"Off duty", ID_SUBITEM_TOGGLE_A2DP, SERVICE_DISABLED};

class ItemSwitch : public TodayTest {
  protected:
    void SetUp() override {
        TodayTest::SetUp();
        // The monitor must exist before the item, which announces itself with PLUG.SET while it is
        // being created.
        monitor_ = std::make_unique<StandInMonitor>();
        // Group 4 is the second device; its item 1 the mono service.
        WriteDocument(*MakeDocument({{u"First", GROUP_STEREO, 1, {kStereo}},
                                     {u"Headset", GROUP_STEREO, 1, {kStereo, kMono, kDisabled}}}));
        ASSERT_NE(CreateItem(), nullptr);
        // Taking this request also empties the record, so a test sees only what its own taps
        // cause.
        ASSERT_EQ(monitor_->Take(),
                  (std::vector<MonitorRequest>{{"PLUG.SET", reinterpret_cast<WPARAM>(item_), 0}}));
        // At the top level a group's button is its index minus 1, so button 3 is group 4.
        Tap(3);  // opens group 4
        ASSERT_EQ(g_Today.openGroup, 4);
    }
    void TearDown() override {
        monitor_.reset();
        TodayTest::TearDown();
    }
    // The action runs on the release, at a point taken from the current rectangles. An action that
    // shows a message box does not return until the box is answered; use TapWithBoxes for those.
    void Tap(int b) {
        POINT p = Centre(b);
        Press(p.x, p.y);
        Release(p.x, p.y);
    }
    std::vector<BoxSeen> TapWithBoxes(int b) {
        return AnswerBoxesDuring([&] { Tap(b); });
    }
    std::unique_ptr<StandInMonitor> monitor_;
};

TEST_F(ItemSwitch, MonoOfItemOneOfGroupFourIsSwitchedOff) {
    // The monitor reports mono on: the tap asks for off, with group 4 | item 1 << 16.
    monitor_->getAnswer = 1;
    EXPECT_TRUE(TapWithBoxes(3).empty());
    // The wParam 0 of MONO.SET is the requested state, off.
    EXPECT_EQ(monitor_->Take(),
              (std::vector<MonitorRequest>{{"MONO.GET", 0, 0}, {"MONO.SET", 0, 0x00010004}}));
    EXPECT_FALSE(g_Today.monoState);
    // No cursor may stay on the screen once the switch is finished.
    EXPECT_FALSE(ce::GetCursorState().visible);
}

TEST_F(ItemSwitch, StereoIsSwitchedOnAndRefusalShowsS42) {
    monitor_->setAnswer = 0;
    // Button 2 is item 0, so lParam is 4 | 0 << 16 = 4. The unchanged getAnswer counts as off,
    // hence the request for on.
    EXPECT_EQ(TapWithBoxes(2),
              (std::vector<BoxSeen>{{u"Error", u"text S42", MB_OK | MB_ICONHAND}}));
    EXPECT_EQ(monitor_->Take(),
              (std::vector<MonitorRequest>{{"A2DP.GET", 0, 0}, {"A2DP.SET", 1, 0x00000004}}));
    // Holds the state asked for, even though the monitor refused it.
    EXPECT_TRUE(g_Today.stereoState);
    EXPECT_FALSE(ce::GetCursorState().visible);
}

TEST_F(ItemSwitch, DisabledServiceShowsS41AndIsNotSent) {
    EXPECT_EQ(TapWithBoxes(4),
              (std::vector<BoxSeen>{{u"Off duty", u"text S41", MB_OK | MB_ICONINFORMATION}}));
    // The state is still queried for a disabled service; only SET is held back.
    EXPECT_EQ(monitor_->Take(), (std::vector<MonitorRequest>{{"A2DP.GET", 0, 0}}));
}

TEST_F(ItemSwitch, WithoutMonitorTheSwitchAsksForOnAndFails) {
    // The item registered while the monitor was there. With it gone, the unanswered GET counts as
    // off and SET fails like a refusal.
    monitor_.reset();
    EXPECT_EQ(TapWithBoxes(2),
              (std::vector<BoxSeen>{{u"Error", u"text S42", MB_OK | MB_ICONHAND}}));
    EXPECT_TRUE(g_Today.stereoState);
}

TEST_F(ItemSwitch, DocumentNoticeReloadsAndKeepsTheOpenGroup) {
    // The monitor writes the new document and announces it while the item waits for SET; the
    // open group shows the new content and keeps all its buttons.
    auto updated =
        MakeDocument({{u"First", GROUP_STEREO, 1, {kStereo}},
                      {u"Headset",
                       GROUP_STEREO,
                       1,
                       {{u"Stereo", ID_SUBITEM_TOGGLE_A2DP, SERVICE_ACTIVE}, kMono, kDisabled}}});
    // This changes only the file; the item keeps its loaded copy until the notice arrives.
    WriteDocument(*updated);
    monitor_->notifyBeforeAnswer = true;
    EXPECT_TRUE(TapWithBoxes(2).empty());
    EXPECT_EQ(g_Today.openGroup, 4);
    EXPECT_EQ(g_Today.focus, 2);
    // The icon, back and three items: the reload counts the open group, not the top level, which
    // would give 4.
    EXPECT_EQ(g_Today.buttonCount, 5);
    // The item was idle in the document loaded at creation, so this value can only come from the
    // new file.
    EXPECT_EQ(g_Today.document.groups[4].items[0].serviceState, SERVICE_ACTIVE);
    EXPECT_FALSE(ce::GetCursorState().visible);
}

TEST_F(ItemSwitch, NoticeWithParameterZeroOnlyLogs) {
    WriteDocument(*MakeDocument({}));
    EXPECT_EQ(Send(CE_WNDEXTERNAL, 0), 0);
    // Three menu groups and two devices: still the old document. The new one has the placeholder
    // instead of devices, hence 4 after the notice with 1.
    EXPECT_EQ(g_Today.document.groupCount, 5);
    EXPECT_EQ(LogMessages().back(), u"--- WM Monitor->Client CE_WNDEXTERNAL Param=0");
    EXPECT_EQ(Send(CE_WNDEXTERNAL, 1), 0);
    EXPECT_EQ(g_Today.document.groupCount, 4);
}

TEST_F(ItemSwitch, EveryStepIsLogged) {
    monitor_->getAnswer = 1;
    TapWithBoxes(3);
    Send(CE_WNDEXTERNAL, 1);
    // Kept because the log names the window by its handle and parent_ is cleared below.
    const HWND screenWindow = parent_;
    DestroyWindow(parent_);
    // Keeps TearDown from destroying the window a second time.
    parent_ = nullptr;
    TodayDllMain(GetModuleHandleW(nullptr), DLL_THREAD_ATTACH);
    TodayDllMain(GetModuleHandleW(nullptr), DLL_THREAD_DETACH);
    TodayDllMain(GetModuleHandleW(nullptr), DLL_PROCESS_DETACH);

    const std::u16string install = INSTALL_FOLDER;
    char handle[32];
    // This format includes the 0x; the window formats leave it out, because the parent line is
    // logged without it and the main window line adds it in the text.
    std::snprintf(
        handle, sizeof handle, "0x%lX",
        static_cast<unsigned long>(reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr))));
    char window[32];
    std::snprintf(window, sizeof window, "%lX",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(item_)));
    char screen[32];
    std::snprintf(screen, sizeof screen, "%lX",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(screenWindow)));
    const std::vector<std::u16string> want = {
        u"DLL_PROCESS_ATTACH g_hInst=" + ce::FromUtf8(handle),
        u"RegisterClass:1",
        u"Version: maj=4 min=21",
        u"InitializeCustomItem parent=" + ce::FromUtf8(screen),
        u"Main window: 0x" + ce::FromUtf8(window) + u" Inform_Mon_res: 1",
        u"LoadConfig(" + install + u"\\config.dat)=1",
        u"CFG_LoadShell[" + install + u"\\shell.dat] call.",
        u"116804 bytes loaded.",
        u"LoadShell(" + install + u"\\shell.dat)=1",
        u"ID_SUBITEM_TOGGLE_MONO: headset=[Headset] btaddr=[0022AA334455] "
        u"servicename=[Handsfree] status=1",
        u"Switch MONO to 0 Result: 1",
        u"--- WM Monitor->Client CE_WNDEXTERNAL Param=1",
        u"LoadConfig(" + install + u"\\config.dat)=1",
        u"CFG_LoadShell[" + install + u"\\shell.dat] call.",
        u"116804 bytes loaded.",
        u"LoadShell(" + install + u"\\shell.dat)=1",
        u"WM_DESTROY out",
        u"DLL_THREAD_ATTACH",
        u"DLL_THREAD_DETACH",
        u"DLL_PROCESS_DETACH",
    };
    std::vector<std::u16string> got = LogMessages();
    // The lines of the files written before the item existed (the fixture's) come first.
    ASSERT_GE(got.size(), want.size());
    // Keeps the last want.size() lines: of 25 lines with 20 wanted, the first 5 go. The size
    // assertion keeps the subtraction from passing begin.
    got.erase(got.begin(), got.end() - static_cast<std::ptrdiff_t>(want.size()));
    EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace todaytest
