// The Today screen on a real device, driven only through the `handheld` command: the device
// opens on the Today screen with the Sonvane row (read back from screenshots), `main`'s
// TodayItem setting hides the row and shows it again, and once TodaySoftKey is on the right
// soft key (F2) of the Today screen starts `main`.
#include "device_scenario.h"

namespace {

using namespace e2e;

constexpr const char* kItemClass = "Sonvane.tpluginWND";
constexpr int kBarHeight = 26;
// `main`'s grid: the Settings group in the first cell, and in it TodaySoftKey and TodayItem.
constexpr int kSettingsCell = 0;
constexpr int kTodaySoftKeyCell = 0;
constexpr int kTodayItemCell = 1;

class TodayScreen : public DeviceScenario {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DeviceScenario::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDevice("qvga"));
        // No explanatory boxes; the row shows the icon, `main` and one headset in range.
        SettingsRecord settings{};
        for (int on : {RingTone, AftercallResume, TodayItem}) settings.Switch[on] = 1;
        ASSERT_NO_FATAL_FAILURE(WriteSettings(settings));
        ShellDocument document{};
        document.groupCount = 4;
        const char16_t* titles[] = {u"Settings", u"Bluetooth", u"Help", u"Headset"};
        for (int g = 0; g < 4; ++g) {
            document.groups[g].kind = g < 3 ? GROUP_MENU : GROUP_STEREO;
            document.groups[g].icon = static_cast<BYTE>(g);
            SetTitle(document.groups[g].title, titles[g]);
        }
        ShellGroup& group = document.groups[0];
        group.itemCount = 2;
        group.items[0].commandId = SettingCommandId(TodaySoftKey);
        group.items[1].commandId = SettingCommandId(TodayItem);
        ShellGroup& headset = document.groups[3];
        headset.inRange = 1;
        headset.itemCount = 1;
        headset.items[0].commandId = ID_SUBITEM_TOGGLE_A2DP;
        headset.items[0].serviceState = SERVICE_IDLE;
        ASSERT_NO_FATAL_FAILURE(WriteMenu(document));
        // Started again, the Today item reads the scenario's files; no monitor rebuilds them.
        ASSERT_NO_FATAL_FAILURE(RunOk({"stop"}));
        ASSERT_NO_FATAL_FAILURE(RunOk({"run", "--headless", "--bare"}));
        ASSERT_NO_FATAL_FAILURE(RunOk({"start", "\\Windows\\today.exe"}));
        row_ = WaitForRow();
    }

    // Polls `handheld windows` until the item's window (a child of the Today screen's, so not
    // one `wait window` looks for) is there, or with shown false until it is gone; its place on
    // the screen. Fails the test after about ten seconds.
    Area WaitForRow(bool shown = true) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            bool found = false;
            for (const ListedWindow& w : Windows()) {
                if (w.className != kItemClass) continue;
                if (shown) return w.rect;
                found = true;
            }
            if (!shown && !found) return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the row " << (shown ? "never came" : "never went");
        return {};
    }

    // The Today screen's background is the same across each line, so pixels of the row's
    // area that differ from the first one of their line are the row's pictures.
    static long RowPixels(const ScreenPicture& p, const Area& row) {
        long drawn = 0;
        for (int y = row.top; y < row.bottom; ++y) {
            for (int x = row.left; x < row.right; ++x) drawn += p.Pixel(x, y) != p.Pixel(0, y);
        }
        return drawn;
    }

    void TapSoftKey(int key) {
        Tap(screenWidth_ / 4 + key * screenWidth_ / 2, screenHeight_ - kBarHeight / 2);
    }

    // `main` in front (started, or brought back), its Settings group open, one setting
    // switched; the box of the monitor that is not there answered.
    void SwitchSetting(int cell) {
        Area grid{};
        ASSERT_NO_FATAL_FAILURE(StartMain(grid));
        Tap(CentreX(Cell(grid, kSettingsCell)), CentreY(Cell(grid, kSettingsCell)));
        Tap(CentreX(Cell(grid, cell)), CentreY(Cell(grid, cell)));
        if (Run({"ps"}).out.find("SVMonitor.exe") == std::string::npos) {
            AnswerMessageBox();
            // The answer is taken at once, the box goes a moment later: a tap before then is
            // the box's, not the bar's.
            ASSERT_NO_FATAL_FAILURE(
                RunOk({"wait", "gone", "ce.MessageBox", "--timeout", kPatience}));
        }
        TapSoftKey(0);  // back to the top level
    }

    Area row_{};
    int screenWidth_ = 240;
    int screenHeight_ = 320;
};

TEST_F(TodayScreen, ShowsTheRowAndFollowsTheTodayItemSetting) {
    const Area row = row_;
    EXPECT_EQ(row.bottom - row.top, 48);
    ScreenPicture shown;
    ASSERT_NO_FATAL_FAILURE(ScreenshotWhen(
        [&](const ScreenPicture& p) { return RowPixels(p, row) > 500; }, shown, "today-row"));
    EXPECT_GT(RowPixels(shown, row), 500) << "the row is not drawn";

    // Switched off in `main`: the Today screen loads its items again, without the row; `main`'s
    // Today key brings the Today screen to the front.
    ASSERT_NO_FATAL_FAILURE(SwitchSetting(kTodayItemCell));
    WaitForRow(false);
    TapSoftKey(0);
    ScreenPicture hidden;
    ASSERT_NO_FATAL_FAILURE(ScreenshotWhen(
        [&](const ScreenPicture& p) { return RowPixels(p, row) == 0; }, hidden, "today-hidden"));
    EXPECT_EQ(RowPixels(hidden, row), 0) << "the row is still drawn";

    // And on again: the row is back as it was.
    ASSERT_NO_FATAL_FAILURE(SwitchSetting(kTodayItemCell));
    WaitForRow();
    TapSoftKey(0);
    ScreenPicture again;
    ASSERT_NO_FATAL_FAILURE(ScreenshotWhen(
        [&](const ScreenPicture& p) { return shown.Differences(row, p, row) == 0; }, again));
    EXPECT_EQ(shown.Differences(row, again, row), 0);
}

TEST_F(TodayScreen, RightSoftKeyStartsMainOnceTodaySoftKeyIsOn) {
    ASSERT_NO_FATAL_FAILURE(SwitchSetting(kTodaySoftKeyCell));
    const Result key = Run({"reg", "get", "HKCU\\Software\\Microsoft\\Today\\Keys\\113", "Open"});
    EXPECT_NE(key.out.find("main.exe"), std::string::npos) << key.out << key.err;
    TapSoftKey(1);  // main's Exit
    ASSERT_NO_FATAL_FAILURE(RunOk({"wait", "gone", "Sonvane.mainWND", "--timeout", kPatience}));

    ASSERT_NO_FATAL_FAILURE(RunOk({"key", "F2"}));
    ASSERT_NO_FATAL_FAILURE(RunOk({"wait", "window", "Sonvane.mainWND", "--timeout", kPatience}));
    const std::string log = Run({"log", "today.log"}).out;
    EXPECT_NE(log.find("key 113: started \\Program Files\\Sonvane\\main.exe"), std::string::npos)
        << log;
}

}  // namespace
