// main's own pages on a real device, opened from the Settings group and left with taps on their
// soft keys alone, as a person does it: the text input page of the SMS reply (typed, OK; opened
// again, Cancel) and the file browser of the program to start (Cancel; opened again, a file
// chosen with taps, OK). Each page is photographed open and after it closed, on a QVGA and a
// VGA screen. The settings it leaves behind are read back from "config.dat".
#include "device_scenario.h"

namespace {

using namespace e2e;

// The screen's parts in the handheld's units (times the screen's scale).
constexpr int kBarHeight = 26;
constexpr int kPageLine = 20;     // the pages' one-line fields
constexpr int kTreeRow = 22 + 2;  // a row of the browser's tree: its 22-pixel pictures
constexpr int kTreeIndent = 16;   // one level of the tree
constexpr int kTreePicture = 22;

constexpr const char* kBrowserTitle = "Add Shortcut or Program";

class MainPages : public DeviceScenario, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DeviceScenario::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDeviceWithoutMonitor(GetParam()));
        // Autoreject on, so the SMS reply may be switched on; no explanatory boxes.
        SettingsRecord settings{};
        for (int on : {RingTone, AftercallResume, TodayItem, Autoreject}) settings.Switch[on] = 1;
        ASSERT_NO_FATAL_FAILURE(WriteSettings(settings));
        // One Settings group: the SMS reply and the program to start.
        ShellDocument document{};
        document.groupCount = 1;
        ShellGroup& group = document.groups[0];
        group.kind = GROUP_MENU;
        group.icon = 5;
        SetTitle(group.title, u"Settings");
        group.itemCount = 2;
        const std::pair<int, const char16_t*> items[] = {{Autosms, u"SMS reply"},
                                                         {Autoexecute, u"Run program"}};
        for (size_t i = 0; i < 2; ++i) {
            group.items[i].commandId = SettingCommandId(items[i].first);
            group.items[i].icon = static_cast<BYTE>(6 + i);
            SetTitle(group.items[i].title, items[i].second);
        }
        ASSERT_NO_FATAL_FAILURE(WriteMenu(document));
        ASSERT_NO_FATAL_FAILURE(StartMain(grid_));
        scale_ = (grid_.right - grid_.left) / 240;
        ScreenPicture start;
        ASSERT_NO_FATAL_FAILURE(
            ScreenshotWhen([&](const ScreenPicture& p) { return BarShown(p); }, start));
        ASSERT_TRUE(BarShown(start)) << "the grid's bar is not shown";
        screenHeight_ = start.height();
        Tap(CentreX(Cell(grid_, 0)), CentreY(Cell(grid_, 0)));  // opens the Settings group
    }

    std::string Name(const std::string& what) const { return what + "-" + GetParam(); }

    Area BarArea(const ScreenPicture& p) const {
        return {0, p.height() - kBarHeight * scale_, p.width(), p.height()};
    }
    bool BarShown(const ScreenPicture& p) const {
        return p.height() > 0 && p.ShareOf(BarArea(p), kSoftKeyBarColour) > 0.5;
    }
    void TapSoftKey(int key) {
        const int width = grid_.right - grid_.left;
        Tap(width / 4 + key * width / 2, screenHeight_ - kBarHeight * scale_ / 2);
    }
    void TapItem(int item) { Tap(CentreX(Cell(grid_, item)), CentreY(Cell(grid_, item))); }

    // A settings command ends by asking the monitor to reload the settings; without a monitor on
    // the device `main` says it did not answer.
    void FinishSettingsCommand() {
        if (Run({"ps"}).out.find("SVMonitor.exe") == std::string::npos) AnswerMessageBox();
    }
    // "config.dat" once `check` holds for it (it is saved before the monitor is asked).
    SettingsRecord SettingsWhen(const std::function<bool(const SettingsRecord&)>& check) {
        SettingsRecord settings = ReadSettings();
        for (int attempt = 0; attempt < 200 && !check(settings); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            settings = ReadSettings();
        }
        return settings;
    }
    static std::u16string Slot(const SettingsRecord& settings, int slot) {
        const WCHAR* text = settings.SettingText[slot];
        return std::u16string(text, std::find(text, text + SETTING_TEXT_CHARS, 0));
    }

    // The page open: its own bar in front, and `painted` true of what it shows.
    void PhotographOpenPage(const std::string& name,
                            const std::function<bool(const ScreenPicture&)>& painted,
                            ScreenPicture& picture) {
        const auto ready = [&](const ScreenPicture& p) { return BarShown(p) && painted(p); };
        ASSERT_NO_FATAL_FAILURE(ScreenshotWhen(ready, picture, Name(name + "-open")));
        EXPECT_TRUE(BarShown(picture)) << "the page's OK/Cancel bar is not shown";
    }
    // The grid back in front of the closed page, with its own bar.
    void PhotographGridBack(const std::string& name) {
        ScreenPicture back;
        const Area centre = Cell(grid_, 4);
        const auto ready = [&](const ScreenPicture& p) {
            return BarShown(p) && p.ShareOf(centre, kDesktopColour) == 0.0;
        };
        ASSERT_NO_FATAL_FAILURE(ScreenshotWhen(ready, back, Name(name + "-closed")));
        EXPECT_TRUE(BarShown(back));
        EXPECT_EQ(back.ShareOf(centre, kDesktopColour), 0.0);
    }

    Area grid_{};
    int scale_ = 1;
    int screenHeight_ = 0;
};

TEST_P(MainPages, TheTextInputPageIsLeftWithItsOkAndCancelKeys) {
    TapItem(0);  // SMS reply on: the page opens for the reply text
    const Area page = WaitForTitle(kTextPageTitle);
    ASSERT_EQ(page.right, grid_.right);

    // The prompt line is painted at once: its own background with the prompt's text on it. The
    // field below is plain: no wait cursor stands over the page.
    const Area prompt{2 * scale_, 2 * scale_, page.right - 2 * scale_, kPageLine * scale_ - 2};
    const Area field{page.right / 4, page.bottom / 3, page.right * 3 / 4, page.bottom * 2 / 3};
    const auto painted = [&](const ScreenPicture& p) {
        const double background = p.ShareOf(prompt, 0xFFFFFF);
        return background > 0.5 && background < 0.99 && p.ShareOf(field, 0xFFFFFF) == 1.0;
    };
    ScreenPicture open;
    ASSERT_NO_FATAL_FAILURE(PhotographOpenPage("text-input", painted, open));
    EXPECT_TRUE(painted(open)) << "prompt white share " << open.ShareOf(prompt, 0xFFFFFF)
                               << ", field white share " << open.ShareOf(field, 0xFFFFFF);

    RunOk({"type", "Call you later"});
    TapSoftKey(0);  // OK
    WaitForTitle(kTextPageTitle, false);
    EXPECT_EQ(AnswerMessageBox(), "Call you later");  // the accepted reply, shown back
    FinishSettingsCommand();
    ASSERT_NO_FATAL_FAILURE(PhotographGridBack("text-input"));
    SettingsRecord settings =
        SettingsWhen([](const SettingsRecord& s) { return s.Switch[Autosms] == 1; });
    EXPECT_EQ(settings.Switch[Autosms], 1);
    EXPECT_EQ(Slot(settings, Autosms), u"Call you later");

    // Switched off, then on again: the page opens with the reply, and Cancel switches it off.
    TapItem(0);
    FinishSettingsCommand();
    TapItem(0);
    WaitForTitle(kTextPageTitle);
    TapSoftKey(1);  // Cancel
    WaitForTitle(kTextPageTitle, false);
    FinishSettingsCommand();
    settings = SettingsWhen([](const SettingsRecord& s) { return s.Switch[Autosms] == 0; });
    EXPECT_EQ(settings.Switch[Autosms], 0);
    EXPECT_EQ(Slot(settings, Autosms), u"Call you later");
}

TEST_P(MainPages, TheFileBrowserIsCancelledAndAFileChosenWithTapsAlone) {
    const std::string tool = "0 Programs/tool.exe";  // the first folder under the root
    ASSERT_NO_FATAL_FAILURE(WriteHostFile(tool, "x", 1));

    TapItem(1);  // Run program on: the browser opens
    Area page = WaitForTitle(kBrowserTitle);
    const Area tree{0, kPageLine * scale_, page.right, page.bottom - kBarHeight * scale_};
    // The tree shows its root folder's picture, with no speck of the transparent green.
    const auto painted = [&](const ScreenPicture& p) { return p.ShareOf(tree, 0xFFFFFF) < 1.0; };
    ScreenPicture open;
    ASSERT_NO_FATAL_FAILURE(PhotographOpenPage("file-browser", painted, open));
    long green = 0;
    for (int y = tree.top; y < tree.bottom; ++y) {
        for (int x = tree.left; x < tree.right; ++x) {
            const uint32_t pixel = open.Pixel(x, y);
            green += (pixel >> 16) < 16 && ((pixel >> 8) & 0xFF) > 240 && (pixel & 0xFF) < 16;
        }
    }
    EXPECT_EQ(green, 0) << "green pixels around the tree's pictures";

    TapSoftKey(1);  // Cancel: nothing chosen, the setting goes back off
    WaitForTitle(kBrowserTitle, false);
    FinishSettingsCommand();
    ASSERT_NO_FATAL_FAILURE(PhotographGridBack("file-browser"));
    // Saved before the monitor was asked, so before the command finished.
    EXPECT_EQ(ReadSettings().Switch[Autoexecute], 0);

    TapItem(1);
    page = WaitForTitle(kBrowserTitle);
    const int row = kTreeRow * scale_;
    const int top = kPageLine * scale_;
    Tap(kTreeIndent * scale_ / 2, top + row / 2);            // the root's expander
    Tap(kTreeIndent * scale_ * 3 / 2, top + row + row / 2);  // "0 Programs"' expander
    Tap((3 * kTreeIndent + kTreePicture + 8) * scale_, top + 2 * row + row / 2);  // tool.exe
    TapSoftKey(0);                                                                // OK
    WaitForTitle(kBrowserTitle, false);
    FinishSettingsCommand();
    const SettingsRecord settings =
        SettingsWhen([](const SettingsRecord& s) { return s.Switch[Autoexecute] == 1; });
    EXPECT_EQ(settings.Switch[Autoexecute], 1);
    EXPECT_EQ(Slot(settings, Autoexecute), u"\\0 Programs\\tool.exe");
}

INSTANTIATE_TEST_SUITE_P(Screens, MainPages, ::testing::Values("qvga", "vga"));

}  // namespace
