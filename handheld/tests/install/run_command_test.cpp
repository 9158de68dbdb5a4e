// `handheld run` around the device server: a device is made and Sonvane installed when there is
// none, laid again only when the build changed, and the Today screen and the monitor start with
// the device when their files are there.
#include "install_fixture.h"

#include <chrono>

namespace installtest {
namespace {

constexpr const char* kMonitor = "\\\\Program Files\\\\Sonvane\\\\SVMonitor.exe";
constexpr const char* kTodayScreen = "\\\\Windows\\\\today.exe";

class RunCommand : public InstallTest {
  protected:
    void TearDown() override {
        if (!root_.empty()) Run({"stop"});
        InstallTest::TearDown();
    }

    // A device program that stays until the device ends it.
    void PutWaitingProgram(const fs::path& hostPath) {
        fs::create_directories(hostPath.parent_path());
        WriteFile(hostPath, "#!/bin/sh\nexec sleep 60\n");
        fs::permissions(hostPath, fs::perms::owner_all);
    }

    std::string RunLog() { return ReadFile(root_ / "run.log"); }
};

TEST_F(RunCommand, MakesAndInstallsADeviceWhenThereIsNone) {
    const Result run = Run({"run", "--headless", "--profile", "vga"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "{\"running\":true,\"started\":true}\n");

    EXPECT_NE(ReadFile(root_ / "device.ini").find("480"), std::string::npos)
        << "the profile asked for";
    EXPECT_TRUE(ReadFile(Installed("main.exe")) == ReadFile(kBuild / "sonvane/main/main.exe"));
    EXPECT_TRUE(fs::is_directory(Installed("Items"))) << "Primset ran";
    const Result path = Run({"reg", "get", "HKLM\\Software\\Kavrel\\Sonvane", "InstallPath"});
    EXPECT_EQ(path.out, "{\"type\":\"REG_SZ\",\"value\":\"\\\\Program Files\\\\Sonvane\"}\n")
        << path.err;

    const std::string log = RunLog();
    EXPECT_NE(log.find("installed Sonvane in "), std::string::npos) << log;
    EXPECT_NE(log.find("server answered "), std::string::npos) << log;
    EXPECT_EQ(Run({"windows"}).exitCode, 0) << "the server answers";
}

TEST_F(RunCommand, BareDeviceHasNoSonvane) {
    const Result run = Run({"run", "--headless", "--bare"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(root_ / "device.ini"));
    EXPECT_FALSE(fs::exists(Installed("main.exe")));
    EXPECT_NE(Run({"reg", "get", "HKLM\\Software\\Kavrel\\Sonvane", "InstallPath"}).exitCode, 0);
}

// Which programs the device starts by itself, by the files that are there. The runs take their
// build from an empty folder, so that they lay nothing again over the files the test removed.
TEST_F(RunCommand, StartsTheTodayScreenAndTheMonitorOnlyWhenPresent) {
    struct Case {
        const char* name;
        bool today;
        bool monitor;
        std::vector<std::string> expected;  // programs in ps, in order
    } cases[] = {
        {"neither", false, false, {}},
        {"monitor only", false, true, {kMonitor}},
        // The monitor first: the Today item registers with it once, when it is made.
        {"both, the monitor first", true, true, {kMonitor, kTodayScreen}},
    };
    CreateDevice("qvga");
    ASSERT_EQ(Install().exitCode, 0);
    const fs::path noBuild = work_ / "no-build";
    fs::create_directories(noBuild);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove(root_ / "fs/Windows/today.exe", ignored);
        fs::remove(Installed("SVMonitor.exe"), ignored);
        if (c.today) PutWaitingProgram(root_ / "fs/Windows/today.exe");
        if (c.monitor) PutWaitingProgram(Installed("SVMonitor.exe"));

        const size_t logged = RunLog().size();
        const Result run = handheldtest::RunHandheld(root_, work_, {"run", "--headless"},
                                                     "HANDHELD_BUILD_DIR=" + noBuild.string());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string ps = Run({"ps"}).out;
        // Running (ps lists by process id, which says nothing of the order once ids wrap
        // around), and started in this order (the run's log).
        const std::string started = RunLog().substr(logged);
        size_t at = 0;
        for (const std::string& program : c.expected) {
            EXPECT_NE(ps.find("\"program\":\"" + program + "\""), std::string::npos)
                << program << " in " << ps;
            std::string path = program;  // ps writes JSON: one backslash in the log for two
            for (size_t b = path.find("\\\\"); b != std::string::npos; b = path.find("\\\\", b + 1))
                path.erase(b, 1);
            const size_t found = started.find("started " + path, at);
            EXPECT_NE(found, std::string::npos) << program << " in " << started;
            if (found != std::string::npos) at = found;
        }
        if (c.expected.empty()) {
            EXPECT_NE(ps.find("\"processes\":[]}\n"), std::string::npos) << ps;
        }
        ASSERT_EQ(Run({"stop"}).exitCode, 0);
    }
    EXPECT_EQ(RunLog().find("installed Sonvane"), std::string::npos)
        << "an up-to-date installation is not laid again";
}

TEST_F(RunCommand, FailsWhenAProgramThatIsThereCannotStart) {
    CreateDevice("qvga");
    ASSERT_EQ(Install().exitCode, 0);
    WriteFile(Installed("SVMonitor.exe"), "not a program");
    fs::permissions(Installed("SVMonitor.exe"), fs::perms::owner_read | fs::perms::owner_write);

    const Result run = Run({"run", "--headless"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("SVMonitor.exe"), std::string::npos) << run.err;
}

// An installed device is laid again only when a built file is newer than its copy.
TEST_F(RunCommand, InstallsAgainOnlyWhenTheBuildIsNewer) {
    struct Case {
        const char* name;
        fs::file_time_type::duration age;  // of the installed copy, against now
        bool laidAgain;
    } cases[] = {
        {"copy older than the build", -std::chrono::hours(24 * 365 * 20), true},
        {"copy newer than the build", std::chrono::hours(24), false},
    };
    CreateDevice("qvga");
    ASSERT_EQ(Install().exitCode, 0);
    WriteFile(Installed("config.dat"), std::string(7154, '\x01'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Installed("main.exe"), "stale");
        fs::last_write_time(Installed("main.exe"), fs::file_time_type::clock::now() + c.age);

        const Result run = Run({"run", "--headless"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const bool laid =
            ReadFile(Installed("main.exe")) == ReadFile(kBuild / "sonvane/main/main.exe");
        EXPECT_EQ(laid, c.laidAgain);
        EXPECT_EQ(ReadFile(Installed("config.dat")), std::string(7154, '\x01'))
            << "the settings stay";
        ASSERT_EQ(Run({"stop"}).exitCode, 0);
    }
}

}  // namespace
}  // namespace installtest
