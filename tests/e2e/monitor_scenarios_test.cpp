// The monitor on a real device: headsets put around the handheld with `handheld bt`, the menu
// the monitor builds from their pairing, `main`'s taps switching stereo and mono audio on the
// stack, the menu following pairing and range, and the monitor's own start-up rules (a second
// monitor, a device without a phone, a program folder without the telephony library).
#include "monitor_scenario.h"

namespace {

using namespace e2e;

// One cell is tapped twice, and both directions are checked in three places: the stack's link, the
// monitor's log and, for switching on, the menu document and the painted cell. The log is read
// once without polling, so each look at it comes after the wait for the link.
TEST_F(MonitorScenario, StereoIsSwitchedOnAndOffFromTheGrid) {
    SKIP_WITHOUT_TELEPHONY_LIBRARY();
    ASSERT_NO_FATAL_FAILURE(StartMonitoredDevice());
    const ShellDocument menu = PairStereoHeadset();
    ASSERT_TRUE(HasDevice(menu, GROUP_STEREO, 1)) << "the headset's group never came";
    EXPECT_EQ(menu.groups[kDeviceGroup].icon, 6);  // the in-range picture
    // The item is looked up by its command, not by a fixed place. ItemWith gives -1 when the group
    // lacks it, and the assertion below keeps that from being used as an index or a cell number.
    const int stereo = ItemWith(menu, ID_SUBITEM_TOGGLE_A2DP);
    ASSERT_GE(stereo, 0);

    // Opening the group puts its items in the same nine cells that held the groups, so item n is
    // now found at Cell(grid_, n).
    ASSERT_NO_FATAL_FAILURE(OpenDeviceGroup());
    ScreenPicture off;
    const Area cell = Cell(grid_, stereo);
    // The picture of the service switched off has to be taken before the tap, because the
    // highlight is later recognised only by its difference from it.
    ASSERT_NO_FATAL_FAILURE(ScreenshotWhen(
        [&](const ScreenPicture& p) { return p.ShareOf(cell, kDesktopColour) == 0.0; }, off));
    TapItem(stereo);
    // StackLink compares beginnings: it cuts 14 characters after the key, the quoted 12-digit
    // address, and the expected text is the opening quote with the 12 digits. On a match it
    // returns the expected text itself; after its ten seconds it returns what it last read, which
    // the failure then shows.
    EXPECT_EQ(StackLink("a2dp", std::string("\"") + kStereo), std::string("\"") + kStereo);
    EXPECT_NE(MonitorLog().find("--- WM Client->Monitor WM_A2DP_SET(1), item=(3," +
                                std::to_string(stereo) + ")\nDevice:[Stereo Headset] Address:[" +
                                kStereo + "]"),
              std::string::npos);
    // The refresh after the switch reaches `main`, which paints the service highlighted.
    EXPECT_EQ(MenuWhen([&](const ShellDocument& d) {
                  // MenuWhen also returns the last document when its time runs out, so the state
                  // is compared once more outside the wait.
                  return d.groups[kDeviceGroup].items[stereo].serviceState == SERVICE_ACTIVE;
              })
                  .groups[kDeviceGroup]
                  .items[stereo]
                  .serviceState,
              SERVICE_ACTIVE);
    ScreenPicture on;
    ASSERT_NO_FATAL_FAILURE(
        ScreenshotWhen([&](const ScreenPicture& p) { return p.Differences(cell, off, cell) > 0; },
                       on, "monitor-stereo-on"));
    EXPECT_GT(on.Differences(cell, off, cell), 0) << "the service is not painted highlighted";

    TapItem(stereo);
    // No link reads as a bare null without quotes, so it cannot be confused with an address.
    EXPECT_EQ(StackLink("a2dp", "null"), "null");
    EXPECT_NE(MonitorLog().find("WM_A2DP_SET(0)"), std::string::npos);
}

TEST_F(MonitorScenario, MonoIsSwitchedAndADisabledServiceSwitchesNothing) {
    SKIP_WITHOUT_TELEPHONY_LIBRARY();
    ASSERT_NO_FATAL_FAILURE(StartMonitoredDevice());
    AddHeadset(kDuo, "Duo", "hf,a2dp");
    // The service is disabled before the pairing, so the group is already expected with its stereo
    // item present but marked SERVICE_DISABLED.
    RunOk({"bt", "disable-service", kDuo, "a2dp"});
    RunOk({"bt", "pair", kDuo});
    const ShellDocument menu =
        MenuWhen([](const ShellDocument& d) { return HasDevice(d, GROUP_STEREO, 1); });
    ASSERT_TRUE(HasDevice(menu, GROUP_STEREO, 1));
    const int mono = ItemWith(menu, ID_SUBITEM_TOGGLE_MONO);
    const int stereo = ItemWith(menu, ID_SUBITEM_TOGGLE_A2DP);
    ASSERT_GE(mono, 0);
    ASSERT_GE(stereo, 0);
    EXPECT_EQ(menu.groups[kDeviceGroup].items[stereo].serviceState, SERVICE_DISABLED);

    ASSERT_NO_FATAL_FAILURE(OpenDeviceGroup());
    TapItem(mono);
    EXPECT_EQ(StackLink("sco", std::string("\"") + kDuo), std::string("\"") + kDuo);
    EXPECT_NE(MonitorLog().find("--- WM Client->Monitor WM_MONO_SET(1)"), std::string::npos);

    // The disabled stereo service: `main` says so ("S41") and asks the monitor for nothing.
    TapItem(stereo);
    ASSERT_EQ(Run({"wait", "msgbox", "--timeout", kPatience}).exitCode, 0);
    // The caption is read while the box still stands; the answer below closes it.
    EXPECT_NE(Run({"msgbox"}).out.find("\"caption\":\"Advanced Audio\""), std::string::npos)
        << Run({"msgbox"}).out;
    RunOk({"msgbox", "answer", "ok"});
    EXPECT_EQ(StackLink("a2dp", "null"), "null");
    // The name is searched without an argument, so a request to switch on or off would both be
    // found. The box has come and been answered by now, so `main` has already dealt with the tap.
    EXPECT_EQ(MonitorLog().find("WM_A2DP_SET"), std::string::npos);
}

TEST_F(MonitorScenario, TheMenuFollowsPairingAndRange) {
    SKIP_WITHOUT_TELEPHONY_LIBRARY();
    ASSERT_NO_FATAL_FAILURE(StartMonitoredDevice());
    EXPECT_EQ(Menu().groups[kDeviceGroup].kind, GROUP_NO_DEVICE);
    // `main` is opened before there is any headset and stays on its top level, so the new group
    // has to appear in a grid that is already running.
    ASSERT_NO_FATAL_FAILURE(StartMain(grid_));
    ScreenPicture before;
    ASSERT_NO_FATAL_FAILURE(ScreenshotWhen(
        [&](const ScreenPicture& p) { return p.ShareOf(grid_, kDesktopColour) < 0.01; }, before));

    AddHeadset(kStereo, "Stereo Headset", "hf,a2dp");
    AddHeadset(kDuo, "Other", "hf");
    RunOk({"bt", "pair", kStereo});
    // The clock starts once the pair command has returned, so the command's own time is not
    // counted. MenuWhen reads every 20 ms, which limits how fine the figure can be.
    const auto paired = std::chrono::steady_clock::now();
    const ShellDocument menu = MenuWhen(
        [](const ShellDocument& d) { return HasDevice(d, GROUP_STEREO, 1); }, kMenuPatienceMs);
    EXPECT_TRUE(HasDevice(menu, GROUP_STEREO, 1))
        << "no new group within " << kMenuPatienceMs << " ms";
    // Recorded after a timeout too, as the check above does not end the test; the figure is then
    // at least kMenuPatienceMs.
    RecordProperty("pairing_to_menu_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - paired)
                                        .count()));
    const Area cell = Cell(grid_, kDeviceGroup);
    ScreenPicture inRange;
    ASSERT_NO_FATAL_FAILURE(ScreenshotWhen(
        [&](const ScreenPicture& p) { return p.Differences(cell, before, cell) > 0; }, inRange,
        "monitor-headset-in-range"));
    EXPECT_GT(inRange.Differences(cell, before, cell), 0) << "the new group is not painted";

    // Out of range, and then any connection change: the next refresh shows it out of range.
    RunOk({"bt", "range", kStereo, "off"});
    // This headset was added but left unpaired until now, so that its pairing and connection can
    // serve as the change that brings the refresh.
    RunOk({"bt", "pair", kDuo});
    RunOk({"bt", "connect", kDuo});
    // HasDevice looks only at the first device group, so the stereo headset must also keep its
    // place there after the second one is paired.
    const ShellDocument away =
        MenuWhen([](const ShellDocument& d) { return HasDevice(d, GROUP_STEREO, 0); });
    ASSERT_TRUE(HasDevice(away, GROUP_STEREO, 0));
    EXPECT_EQ(away.groups[kDeviceGroup].icon, 7);  // the out-of-range picture
    ScreenPicture outOfRange;
    // Compared with the in-range picture: the one from before the pairing would differ even if the
    // icon had not changed.
    ASSERT_NO_FATAL_FAILURE(ScreenshotWhen(
        [&](const ScreenPicture& p) { return p.Differences(cell, inRange, cell) > 0; }, outOfRange,
        "monitor-headset-out-of-range"));
    EXPECT_GT(outOfRange.Differences(cell, inRange, cell), 0);
}

// The Today screen's row: the device button opens the headset in place, its stereo button
// switches A2DP through the monitor and is painted highlighted once the monitor's refresh has
// reached the item.
TEST_F(MonitorScenario, TheTodayRowSwitchesStereo) {
    SKIP_WITHOUT_TELEPHONY_LIBRARY();
    ASSERT_NO_FATAL_FAILURE(StartMonitoredDevice());
    const ShellDocument menu = PairStereoHeadset();
    ASSERT_TRUE(HasDevice(menu, GROUP_STEREO, 1));
    const int stereo = ItemWith(menu, ID_SUBITEM_TOGGLE_A2DP);
    ASSERT_GE(stereo, 0);

    // A right edge of 0 stands for a row not found yet; the search lasts up to 200 rounds of 50
    // ms, ten seconds.
    Area row{};
    for (int attempt = 0; attempt < 200 && row.right == 0; ++attempt) {
        for (const ListedWindow& w : Windows()) {
            if (w.className == "Sonvane.tpluginWND") row = w.rect;
        }
        if (row.right == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(row.right, 0) << "the Today row is not there";
    // Button b of the row (qvga: 48-pixel buttons from x = 28, button 1 the first of them).
    const auto button = [&](int b) {
        // Button 1 starts at 28 and button 2 at 28 + 48 = 76, both counted from the row's left
        // edge.
        const int left = row.left + 28 + 48 * (b - 1);
        return Area{left, row.top, left + 48, row.top + 48};
    };
    // Counts the pixels that differ from the screen's leftmost pixel on the same line, so a
    // background that changes only from top to bottom counts as nothing drawn.
    const auto drawn = [](const ScreenPicture& p, const Area& a) {
        long count = 0;
        for (int y = a.top; y < a.bottom; ++y) {
            for (int x = a.left; x < a.right; ++x) count += p.Pixel(x, y) != p.Pixel(0, y);
        }
        return count;
    };
    ScreenPicture top;
    const Area device = button(2);  // the first device group
    ASSERT_NO_FATAL_FAILURE(
        ScreenshotWhen([&](const ScreenPicture& p) { return drawn(p, device) > 100; }, top));
    ASSERT_GT(drawn(top, device), 100) << "the headset's button is not drawn";

    Tap(CentreX(device), CentreY(device));
    // The opened headset's item 0 takes button 2, where the device button was, so item 1 would be
    // button 3.
    const Area service = button(stereo + 2);
    ScreenPicture open;
    ASSERT_NO_FATAL_FAILURE(
        ScreenshotWhen([&](const ScreenPicture& p) { return p.Differences(row, top, row) > 0; },
                       open, "today-headset-open"));
    Tap(CentreX(service), CentreY(service));
    EXPECT_EQ(StackLink("a2dp", std::string("\"") + kStereo), std::string("\"") + kStereo);
    ScreenPicture on;
    // The button is compared with the opened row, since opening alone has already changed the row.
    ASSERT_NO_FATAL_FAILURE(ScreenshotWhen(
        [&](const ScreenPicture& p) { return p.Differences(service, open, service) > 0; }, on,
        "today-stereo-on"));
    EXPECT_GT(on.Differences(service, open, service), 0) << "the stereo button is not highlighted";
}

TEST_F(MonitorScenario, ASecondMonitorEndsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartMonitoredDevice());
    ASSERT_EQ(MonitorsRunning(), 1);
    RunOk({"start", "\\Program Files\\Sonvane\\SVMonitor.exe"});
    for (int attempt = 0; attempt < 100 && MonitorsRunning() > 1; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The loop also stops at zero, so the exact count catches the case where both monitors have
    // ended.
    EXPECT_EQ(MonitorsRunning(), 1);
}

TEST_F(MonitorScenario, WithoutThePhoneTheMonitorStillSwitchesStereo) {
    SKIP_WITHOUT_TELEPHONY_LIBRARY();
    ASSERT_NO_FATAL_FAILURE(StartMonitoredDevice("nophone"));
    AddHeadset(kStereo, "Stereo Headset", "a2dp");
    RunOk({"bt", "pair", kStereo});
    const ShellDocument menu =
        MenuWhen([](const ShellDocument& d) { return HasDevice(d, GROUP_STEREO, 1); });
    ASSERT_TRUE(HasDevice(menu, GROUP_STEREO, 1));
    // The error shows that the phone was really missed, and the group awaited above that the
    // monitor carried on regardless.
    EXPECT_NE(MonitorLog().find("Error using the network, does this device have a phone module?"),
              std::string::npos);
    ASSERT_NO_FATAL_FAILURE(OpenDeviceGroup());
    TapItem(ItemWith(menu, ID_SUBITEM_TOGGLE_A2DP));
    EXPECT_EQ(StackLink("a2dp", std::string("\"") + kStereo), std::string("\"") + kStereo);
}

TEST_F(MonitorScenario, WithoutTheTelephonyLibraryTheMonitorSaysSoAndEnds) {
    // A copy of the monitor in a folder of its own, with no telephony library beside it, on a
    // device where no other monitor runs.
    ASSERT_NO_FATAL_FAILURE(StartDeviceWithoutMonitor());
    const std::string program = ReadHostFile("Program Files/Sonvane/SVMonitor.exe");
    ASSERT_FALSE(program.empty());
    WriteHostFile("Alone/SVMonitor.exe", program.data(), program.size());
    // Writing the bytes does not carry over the program's permissions, so the right to execute is
    // added to those the new file has.
    fs::permissions(HostPath("Alone/SVMonitor.exe"), fs::perms::owner_exec, fs::perm_options::add);
    RunOk({"start", "\\Alone\\SVMonitor.exe"});
    // The box also proves that the copy ran, so the count of zero below cannot come from a program
    // that never started.
    EXPECT_EQ(AnswerMessageBox(), "Cannot load ParlinkDll.dll . You need to reinstall Sonvane.");
    for (int attempt = 0; attempt < 100 && MonitorsRunning() > 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(MonitorsRunning(), 0);
}

}  // namespace
