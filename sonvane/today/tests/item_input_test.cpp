// Taps, keys and selection notices of the item window: which button is pressed and which action
// runs, the focus walk and its ends, opening and closing a device group, starting programs.
#include "today_fixture.h"

#include "item_actions.h"
#include "messages.h"
#include "registry_values.h"

#include <ce/controls.h>
#include <ce/handheld.h>
#include <ce/registry.h>
#include <ce/threads.h>
#include <ce/window.h>

#include <filesystem>
#include <fstream>

namespace todaytest {
namespace {

const Service kStereo = {u"Stereo", ID_SUBITEM_TOGGLE_A2DP, SERVICE_IDLE};
const Service kMono = {u"Handsfree", ID_SUBITEM_TOGGLE_MONO, SERVICE_IDLE};

class ItemInput : public TodayTest {
  protected:
    void SetUp() override {
        TodayTest::SetUp();
        WriteDocument(*MakeDocument(
            {{u"Near", GROUP_STEREO, 1, {kStereo, kMono}}, {u"Far", GROUP_HANDSFREE, 0, {kMono}}}));
        ASSERT_NE(CreateItem(), nullptr);
    }
};

TEST_F(ItemInput, PressTakesTheSelectionAndMarksTheButtonsUnderThePoint) {
    POINT main = Centre(1);
    Press(main.x, main.y);
    EXPECT_EQ(TakeParentMessages(TODAYM_TOOKSELECTION), std::vector<UINT>{TODAYM_TOOKSELECTION});
    EXPECT_EQ(g_Today.pressed[1], 1);
    // Edges belong to the button: the shared edge of buttons 1 and 2 presses both.
    Press(g_Today.buttons[2].left, 10);
    EXPECT_EQ(g_Today.pressed[2], 1);
    EXPECT_EQ(g_Today.pressed[1], 1);
    EXPECT_EQ(g_Today.pressed[3], 0);
    // A press outside every button still takes the selection.
    Press(24, 40);
    EXPECT_EQ(TakeParentMessages(TODAYM_TOOKSELECTION),
              (std::vector<UINT>{TODAYM_TOOKSELECTION, TODAYM_TOOKSELECTION}));
}

TEST_F(ItemInput, ReleaseRunsTheButtonUnderTheReleasePoint) {
    // Pressed on the first device, released on the second: the second one's action runs (its
    // device is out of range, so "S43" names it), and both buttons are released.
    POINT near = Centre(2);
    POINT far = Centre(3);
    Press(near.x, near.y);
    std::vector<BoxSeen> boxes = AnswerBoxesDuring([&] { Release(far.x, far.y); });
    EXPECT_EQ(boxes, (std::vector<BoxSeen>{{u"Far", u"text S43", MB_OK | MB_ICONINFORMATION}}));
    EXPECT_EQ(g_Today.pressed[2], 0);
    EXPECT_EQ(g_Today.focus, 3);
    EXPECT_EQ(g_Today.openGroup, -1);
    // Released outside every button: nothing runs.
    Press(near.x, near.y);
    Release(24, 40);
    EXPECT_EQ(g_Today.pressed[2], 0);
    EXPECT_EQ(g_Today.openGroup, -1);
}

TEST_F(ItemInput, OutOfRangeDeviceOpensWithAutoBluetooth) {
    SettingsRecord settings{};
    ResetToDefaults(&settings);
    settings.Switch[AutoBluetooth] = 1;
    WriteSettings(settings);
    Send(CE_WNDEXTERNAL, 1);  // the item reads the settings again
    POINT far = Centre(3);
    std::vector<BoxSeen> boxes = AnswerBoxesDuring([&] {
        Press(far.x, far.y);
        Release(far.x, far.y);
    });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(g_Today.openGroup, 4);
    EXPECT_EQ(g_Today.buttonCount, 3);
}

TEST_F(ItemInput, OpenAndBack) {
    POINT near = Centre(2);
    Send(WM_TODAYCUSTOM_USERNAVIGATION, VK_DOWN);
    Press(near.x, near.y);
    Release(near.x, near.y);
    EXPECT_EQ(g_Today.openGroup, 3);
    EXPECT_EQ(g_Today.buttonCount, 4);
    EXPECT_EQ(g_Today.focus, 0);
    POINT back = Centre(1);
    Press(back.x, back.y);
    Release(back.x, back.y);
    EXPECT_EQ(g_Today.openGroup, -1);
    EXPECT_EQ(g_Today.buttonCount, 4);  // the icon, `main` and two devices
    EXPECT_EQ(g_Today.focus, 0);
}

struct NavigationCase {
    const char* name;
    int focusBefore;
    WPARAM key;
    LRESULT result;
    int focusAfter;
};

// Four buttons at the top level (icon, `main`, two devices).
const NavigationCase kNavigation[] = {
    {"DownMoves", 0, VK_DOWN, 1, 1},           {"UpMoves", 2, VK_UP, 1, 1},
    {"DownAtTheLastButton", 3, VK_DOWN, 0, 3}, {"UpAtTheFirstButton", 0, VK_UP, 0, 0},
    {"LeftIsPassedOn", 1, VK_LEFT, 0, 1},      {"RightIsPassedOn", 1, VK_RIGHT, 0, 1},
    {"FocusBeyondTheButtons", 6, VK_UP, 0, 6},
};

class Navigation : public ItemInput, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(Navigation, WalksTheButtonsAndPassesTheEndsOn) {
    const NavigationCase& c = GetParam();
    g_Today.focus = c.focusBefore;
    EXPECT_EQ(Send(WM_TODAYCUSTOM_USERNAVIGATION, c.key), c.result);
    EXPECT_EQ(g_Today.focus, c.focusAfter);
}

INSTANTIATE_TEST_SUITE_P(Keys, Navigation, ::testing::ValuesIn(kNavigation),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemInput, SelectionNoticesAreAcknowledged) {
    EXPECT_EQ(Send(WM_TODAYCUSTOM_RECEIVEDSELECTION, VK_DOWN), 1);
    EXPECT_EQ(g_Today.hasSelection, 1);
    EXPECT_EQ(Send(WM_TODAYCUSTOM_LOSTSELECTION), 1);
    EXPECT_EQ(g_Today.hasSelection, 0);
    EXPECT_EQ(Send(WM_TODAYCUSTOM_CLEARCACHE), 0);
}

TEST_F(ItemInput, ActionKeyRunsTheFocusedButton) {
    g_Today.focus = 2;
    EXPECT_EQ(Send(WM_TODAYCUSTOM_ACTION, VK_RETURN), 0);
    EXPECT_EQ(g_Today.openGroup, 3);
}

// A device program that appends its device path and arguments to "\started.txt" and ends.
void PlaceRecordingProgram(const std::filesystem::path& host) {
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host) << "#!/bin/sh\n"
                        << "echo \"$HANDHELD_PROGRAM|$*\" >> \"$HANDHELD_ROOT/fs/started.txt\"\n";
    std::filesystem::permissions(host, std::filesystem::perms::owner_all);
}

// The lines of "\started.txt" once `count` programs have written theirs.
std::vector<std::string> StartedPrograms(const std::filesystem::path& record, size_t count) {
    std::vector<std::string> lines;
    for (int attempt = 0; attempt < 5000 && lines.size() < count; ++attempt) {
        lines.clear();
        std::ifstream in(record);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (lines.size() < count) Sleep(1);  // the programs run on their own
    }
    return lines;
}

TEST_F(ItemInput, IconOpensTheSupportPageAndMainButtonStartsMain) {
    PlaceRecordingProgram(Host(u"\\Windows\\iexplore.exe"));
    PlaceRecordingProgram(Host(std::u16string(INSTALL_FOLDER) + u"\\main.exe"));
    const WCHAR address[] = u"http://example.org/help";
    EXPECT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, TODAY_REGISTRY_KEY, SUPPORT_ADDRESS_VALUE, REG_SZ,
                              address, sizeof(address)));
    POINT icon = Centre(0);
    Press(icon.x, icon.y);
    Release(icon.x, icon.y);
    EXPECT_EQ(StartedPrograms(Host(u"\\started.txt"), 1),
              std::vector<std::string>{"\\Windows\\iexplore.exe|http://example.org/help"});
    POINT main = Centre(1);
    Press(main.x, main.y);
    Release(main.x, main.y);
    EXPECT_EQ(g_Today.focus, 1);
    EXPECT_EQ(StartedPrograms(Host(u"\\started.txt"), 2),
              (std::vector<std::string>{"\\Windows\\iexplore.exe|http://example.org/help",
                                        "\\Program Files\\Sonvane\\main.exe|"}));
}

}  // namespace
}  // namespace todaytest
