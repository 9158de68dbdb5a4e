// The monitor builds paths and looks up menu labels on its main thread and its watcher threads
// at the same time: every thread must get its own, intact results.
#include "debug_log.h"
#include "install_folder.h"
#include "registry_values.h"
#include "string_table.h"
#include "temp_device.h"

#include <ce/registry.h>

#include <sstream>
#include <thread>

namespace {

class ConcurrencyTest : public TempDevice {};

TEST_F(ConcurrencyTest, ThreadsBuildPathsAndLookUpTextsAtOnce) {
    const std::u16string install = u"\\Program Files\\Sonvane";
    ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"InstallPath", REG_SZ,
                              install.c_str(),
                              static_cast<DWORD>((install.size() + 1) * sizeof(char16_t))));
    std::u16string entries;
    for (int i = 0; i < 40; ++i) {
        std::u16string key = u"S" + ce::FromUtf8(std::to_string(i));
        entries += u"<i n=\"" + key + u"\">text of " + key + u"</i>\r\n";
    }
    WriteFile(install + u"\\strings\\strings.en.xml", Utf16Bytes(entries));
    ce::SetModulePath(install + u"\\SVMonitor.exe");

    // The holder is shared and its install folder still unread when the threads start.
    static InstallFolder holder;
    InitInstallFolder(&holder);
    CStrings strings;
    strings.Load(u"\\Program Files\\Sonvane\\");

    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                int n = (round * kThreads + t) % 40;
                std::u16string number = ce::FromUtf8(std::to_string(n));
                std::u16string name = u"file" + number + u".dat";
                const WCHAR* path =
                    MakeInstallPath(&holder, SONVANE_REGISTRY_KEY, u"Items", name.c_str());
                const WCHAR* module = MakeModulePath(&holder, u"sounds", name.c_str());
                std::u16string key = u"S" + number;
                const WCHAR* text = strings.Lookup(key.c_str(), 25);
                // Check after all three calls: another thread's call must not have touched them.
                if (std::u16string(path) != install + u"\\Items\\" + name) ++failures[t];
                if (std::u16string(module) != install + u"\\sounds\\" + name) ++failures[t];
                if (std::u16string(text) != u"text of " + key) ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// Threads of one process log at once: every line arrives whole, with its own text.
TEST_F(ConcurrencyTest, ThreadsLogWholeLines) {
    SetDebugLogFileBuilder(nullptr);
    SetDebugLogFile(u"\\SV_Threads.txt");
    ResetDebugLogBaseline();
    SetDebugSwitch(1);
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int line = 0; line < kLines; ++line) {
                DebugLog(u"thread %d line %d %s", t, line, std::u16string(200, u'a' + t).c_str());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    SetDebugSwitch(0);

    std::istringstream log(ReadFile(u"\\SV_Threads.txt"));
    std::vector<int> seen(kThreads, 0);
    int lines = 0;
    for (std::string line; std::getline(log, line); ++lines) {
        int t = -1, n = -1;
        size_t start = line.find("] thread ");
        ASSERT_NE(start, std::string::npos) << line;
        ASSERT_EQ(std::sscanf(line.c_str() + start, "] thread %d line %d", &t, &n), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(n, seen[t]++) << "each thread's lines in its own order";
        EXPECT_TRUE(line.ends_with(" " + std::string(200, static_cast<char>('a' + t)))) << line;
    }
    EXPECT_EQ(lines, kThreads * kLines);
}

}  // namespace
