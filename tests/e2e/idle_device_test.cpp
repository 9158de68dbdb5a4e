// A device at rest: once `main` has started on a device with the monitor and the Today screen
// and everything has settled, the Sonvane programs sleep until something happens. Their wake-ups
// are counted as context switches over a second. Two device pieces wake on purpose and are not
// counted: the server's taskbar clock at the turn of each minute, and the Today screen, which
// asks its items every two seconds whether they changed.
#include "device_scenario.h"
#include "tests/support/context_switches.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace e2e;

// The device's programs as `handheld ps` lists them: program path to process id.
std::map<std::string, int> ProgramIds(const std::string& listing) {
    std::map<std::string, int> ids;
    const std::string key = "{\"pid\":";
    for (size_t at = listing.find(key); at != std::string::npos; at = listing.find(key, at + 1)) {
        const size_t next = listing.find(key, at + 1);
        const std::string object = listing.substr(at, next - at);
        const std::string program = JsonText(object, "program");
        if (!program.empty()) ids[program] = std::atoi(object.c_str() + key.size());
    }
    return ids;
}

class IdleDevice : public DeviceScenario {
  protected:
    // `main` started with the grid's animations as given; then main and the monitor sleep.
    void ExpectNoWakeUps(int animations) {
        ASSERT_NO_FATAL_FAILURE(StartDevice());
        RunOk({"reg", "set", "HKLM\\Software\\Kavrel\\Sonvane", "Animations", "dword",
               std::to_string(animations)});
        Area grid{};
        ASSERT_NO_FATAL_FAILURE(StartMain(grid));
        const std::map<std::string, int> ids = ProgramIds(Run({"ps"}).out);
        const std::vector<std::string> programs = {"\\Program Files\\Sonvane\\main.exe",
                                                   "\\Program Files\\Sonvane\\SVMonitor.exe"};
        std::vector<int> pids;
        for (const std::string& program : programs) {
            ASSERT_TRUE(ids.contains(program)) << program << " is not running";
            pids.push_back(ids.at(program));
        }
        const std::vector<uint64_t> before = handheldtest::SettledContextSwitches(pids);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        for (size_t i = 0; i < pids.size(); ++i) {
            EXPECT_EQ(handheldtest::ContextSwitches(pids[i]), before[i]) << programs[i];
        }
    }
};

TEST_F(IdleDevice, MainAndTheMonitorMakeNoWakeUps) {
    ExpectNoWakeUps(0);
}

// Without headsets the grid has four groups, and its centre cell, selected at the start, is
// empty: the pulse rests there.
TEST_F(IdleDevice, MainMakesNoWakeUpsWithTheGridsAnimationsOn) {
    ExpectNoWakeUps(1);
}

}  // namespace
