// The device root, the program's module path, the tick source and the other system calls.
#include <ce/files.h>
#include <ce/handheld.h>
#include <ce/system.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "../files/temp_device.h"

namespace {

// Changes process-wide settings through the ce:: setters or the environment and reads them back
// through the calls that depend on them; the date and memory tests check that the system's own
// answers are plausible. The tick test installs FakeTicks, so GetTickCount returns whatever
// g_fakeTicks holds. These settings outlive a test, so a test that replaces the clock has to put
// it back.
TEST(DeviceRoot, IsAbsoluteAndComesFromTheSettingOrTheEnvironment) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The relative root is joined to the working directory and "dev/.." cancels out, though the
    // test creates none of these folders. The second root shows that a trailing slash is dropped.
    ce::SetDeviceRoot("some/dev/../device");
    EXPECT_EQ(ce::DeviceRoot(), std::string(cwd) + "/some/device");
    ce::SetDeviceRoot("/tmp/a-device/");
    EXPECT_EQ(ce::DeviceRoot(), "/tmp/a-device");
}

DWORD g_fakeTicks = 0;
DWORD FakeTicks() {
    return g_fakeTicks;
}

TEST(TickSource, GetTickCountFollowsTheInstalledClock) {
    ce::SetTickSource(FakeTicks);
    g_fakeTicks = 0xFFFFFFF0u;
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, and a 32-bit DWORD keeps 0x10.
    g_fakeTicks += 0x20;  // wraps as on the handheld
    EXPECT_EQ(GetTickCount(), 0x10u);
    // A null source brings the real clock back; otherwise later tests in this process would still
    // read g_fakeTicks.
    ce::SetTickSource(nullptr);
    DWORD a = GetTickCount();
    DWORD b = GetTickCount();
    // The subtraction is unsigned, so a wrap between the two calls still gives a small difference,
    // while a clock running backward would give a huge one.
    EXPECT_LE(b - a, 1000u);  // the real clock runs forward
}

TEST(SystemTime, LocalAndUniversalTimesAreCalendarDates) {
    SYSTEMTIME local{}, utc{};
    GetLocalTime(&local);
    GetSystemTime(&utc);
    for (const SYSTEMTIME& t : {local, utc}) {
        EXPECT_GE(t.wYear, 2024);
        EXPECT_TRUE(t.wMonth >= 1 && t.wMonth <= 12);
        EXPECT_TRUE(t.wDay >= 1 && t.wDay <= 31);
        EXPECT_LE(t.wDayOfWeek, 6);
        EXPECT_LE(t.wHour, 23);
        EXPECT_LE(t.wMinute, 59);
        EXPECT_LE(t.wSecond, 59);
        EXPECT_LE(t.wMilliseconds, 999);
    }
}

TEST(MemoryStatus, ReportsConsistentFigures) {
    MEMORYSTATUS status{};
    GlobalMemoryStatus(&status);
    // The caller leaves dwLength at zero, so the call itself has to fill in the size.
    EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
    EXPECT_GT(status.dwTotalPhys, 0u);
    EXPECT_GT(status.dwAvailPhys, 0u);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
}

class ModulePath : public TempDevice {};

TEST_F(ModulePath, ComesFromTheEnvironmentOutsideADeviceAndCanBeSet) {
    // The test program does not live inside this device's fs/.
    setenv("HANDHELD_PROGRAM", "\\Program Files\\Sonvane\\SVMonitor.exe", 1);
    EXPECT_EQ(ce::ModulePath(), u"\\Program Files\\Sonvane\\SVMonitor.exe");
    unsetenv("HANDHELD_PROGRAM");
    EXPECT_EQ(ce::ModulePath(), u"");

    ce::SetModulePath(u"\\Program Files\\Sonvane\\main.exe");
    EXPECT_EQ(ce::ModulePath(), u"\\Program Files\\Sonvane\\main.exe");
}

}  // namespace
