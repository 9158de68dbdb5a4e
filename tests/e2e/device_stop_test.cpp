// `handheld stop` on a device where `main` runs: main is asked to close, so its way out runs and
// writes its settings once more, and the stop lists it among the programs that closed rather
// than the ones it had to kill.
#include "device_scenario.h"

namespace {

using namespace e2e;

class DeviceStop : public DeviceScenario {};

TEST_F(DeviceStop, MainClosesAndSavesItsSettingsOnTheWayOut) {
    ASSERT_NO_FATAL_FAILURE(StartDevice("qvga"));
    ShellDocument document{};
    document.groupCount = 1;
    document.groups[0].kind = GROUP_MENU;
    SetTitle(document.groups[0].title, u"Help");
    ASSERT_NO_FATAL_FAILURE(WriteMenu(document));
    // RestoreDefaults is never stored as anything but 0: a file that holds 1 is one main has
    // not written since it was loaded, and one it has written is told apart by the 0.
    SettingsRecord settings{};
    settings.Switch[RingTone] = 1;
    settings.Switch[RestoreDefaults] = 1;
    ASSERT_NO_FATAL_FAILURE(WriteSettings(settings));
    Area grid{};
    ASSERT_NO_FATAL_FAILURE(StartMain(grid));
    ASSERT_EQ(ReadSettings().Switch[RestoreDefaults], 1)
        << "main wrote its settings before the stop";

    const Result stop = Run({"stop", "--timeout", kPatience});
    ASSERT_EQ(stop.exitCode, 0) << stop.err;
    const size_t closed = stop.out.find("\"closed\":[");
    const size_t killed = stop.out.find("\"killed\":[");
    ASSERT_NE(closed, std::string::npos) << stop.out;
    ASSERT_NE(killed, std::string::npos) << stop.out;
    const size_t main = stop.out.find("main.exe");
    EXPECT_TRUE(main > closed && main < killed)
        << "main was not among the programs that closed: " << stop.out;
    EXPECT_EQ(stop.out.substr(killed), "\"killed\":[]}\n") << stop.out;

    const SettingsRecord saved = ReadSettings();
    EXPECT_EQ(saved.Switch[RestoreDefaults], 0) << "main's way out did not save its settings";
    EXPECT_EQ(saved.Switch[RingTone], 1);
    // The save left no temporary file behind.
    for (const auto& entry : fs::directory_iterator(HostPath("Program Files/Sonvane"))) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

}  // namespace
