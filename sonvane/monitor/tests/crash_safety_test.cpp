// The menu document on disk survives the monitor being killed at any moment: a program that
// refreshes without pause is killed again and again at random moments, and after each kill
// "shell.dat" is the whole document.
#include "monitor_fixture.h"

#include "menu_builder.h"

#include <ce/handheld.h>
#include <ce/wstring.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

using namespace monitortest;

namespace {

constexpr int kKills = 30;
const std::u16string kShellFile = std::u16string(INSTALL_FOLDER) + u"\\shell.dat";

ino_t FileNumber(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST_F(MonitorTest, KilledWhileRefreshingTheDocumentOnDiskIsAlwaysWhole) {
    for (int i = 0; i < 7; ++i) {
        PairDevice(u"00A0C61E2F3" + std::u16string(1, static_cast<char16_t>(u'0' + i)),
                   u"Headset " + std::u16string(1, static_cast<char16_t>(u'0' + i)), COD_HEADSET,
                   {{HANDSFREE_ID, u"Handsfree"}, {AUDIO_SINK_ID, u"Stereo"}});
    }
    RefreshContent();
    std::string expected;
    {
        RefreshLockGuard guard;
        expected = DocumentBytes(g_Shell);
    }
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> runFor(0, 3000);  // microseconds after its first save
    for (int kill = 0; kill < kKills; ++kill) {
        const ino_t before = FileNumber(Host(kShellFile));
        const pid_t pid = StartDeviceProgram(REFRESH_LOOP_PROGRAM, MONITOR_PROGRAM);
        ASSERT_GT(pid, 0);
        // Each save renames a new file into place; the kill comes once the program saves.
        for (int wait = 0; wait < 5000 && FileNumber(Host(kShellFile)) == before; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(runFor(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const std::string onDisk = ShellFileBytes();
        ASSERT_EQ(onDisk.size(), SHELL_DOCUMENT_SIZE) << "after kill " << kill;
        ASSERT_TRUE(onDisk == expected) << "after kill " << kill;
    }
}

}  // namespace
