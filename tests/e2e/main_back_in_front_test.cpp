// The soft-key bar follows the window in front: `main`'s grid covered by the browser loses its
// bar with it, and a second start of `main`, which brings the first grid back to the front,
// brings its Today/Exit bar back too, where a tap on Exit ends `main`.
#include "device_scenario.h"

namespace {

using namespace e2e;

constexpr int kBarHeight = 26;  // times the screen's scale

class MainBackInFront : public DeviceScenario {
  protected:
    Area BarArea(const ScreenPicture& p) const {
        return {0, p.height() - kBarHeight, p.width(), p.height()};
    }
    bool BarShown(const ScreenPicture& p) const {
        return p.height() > 0 && p.ShareOf(BarArea(p), kSoftKeyBarColour) > 0.5;
    }
    bool MainRuns() { return Run({"ps"}).out.find("main.exe") != std::string::npos; }
};

TEST_F(MainBackInFront, ASecondStartBringsTheGridBackWithItsBar) {
    ASSERT_NO_FATAL_FAILURE(StartDeviceWithoutMonitor("qvga"));
    ShellDocument document{};
    document.groupCount = 1;
    document.groups[0].kind = GROUP_MENU;
    SetTitle(document.groups[0].title, u"Help");
    ASSERT_NO_FATAL_FAILURE(WriteMenu(document));
    Area grid{};
    ASSERT_NO_FATAL_FAILURE(StartMain(grid));
    ScreenPicture first;
    ASSERT_NO_FATAL_FAILURE(
        ScreenshotWhen([&](const ScreenPicture& p) { return BarShown(p); }, first, "bar-grid"));
    ASSERT_TRUE(BarShown(first));

    // The browser opens in front: it has no bar, and the grid's bar goes with the grid.
    RunOk({"start", "\\Windows\\iexplore.exe", "\\Program Files\\Sonvane\\help\\help.html"});
    RunOk({"wait", "window", "ce.Browser", "--timeout", kPatience});
    ScreenPicture covered;
    ASSERT_NO_FATAL_FAILURE(ScreenshotWhen([&](const ScreenPicture& p) { return !BarShown(p); },
                                           covered, "bar-browser-in-front"));
    EXPECT_FALSE(BarShown(covered)) << "the grid's bar stays over the browser";

    // The second start finds the first grid and brings it to the front, with its bar.
    RunOk({"start", "\\Program Files\\Sonvane\\main.exe"});
    ScreenPicture back;
    ASSERT_NO_FATAL_FAILURE(ScreenshotWhen(
        [&](const ScreenPicture& p) {
            return BarShown(p) && p.Differences(grid, first, grid) == 0;
        },
        back, "bar-grid-back"));
    EXPECT_TRUE(BarShown(back)) << "the grid came back without its bar";
    EXPECT_EQ(back.Differences(grid, first, grid), 0) << "the grid is not in front";

    // Its right key is Exit: main ends.
    Tap(grid.right * 3 / 4, back.height() - kBarHeight / 2);
    RunOk({"wait", "gone", "Sonvane.mainWND", "--timeout", kPatience});
    for (int attempt = 0; attempt < 200 && MainRuns(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(MainRuns());
}

}  // namespace
