// Several processes and threads writing to one registry at once: every write arrives.
#include "temp_device.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

using RegistryConcurrency = TempDeviceTest;

// Starts child processes that write to the registry together with the parent, each through several
// threads, and then counts what can be read back. Write does the work of one thread,
// WriteWithThreads gathers the results of one process, and a child hands its result to the parent
// as an exit code. Process number 0 is the parent, so there are kProcesses + 1 writers, and the
// read-back starts only after the threads are joined and the children have ended.
constexpr int kProcesses = 3;
constexpr int kThreads = 3;
// Must stay at 1000 or below, or the values of neighbouring threads overlap.
constexpr int kWritesEach = 40;

// Copying char by char into UTF-16 is right only because the name is plain ASCII, such as p2t1n39.
std::u16string Name(int process, int thread, int n) {
    std::string s =
        "p" + std::to_string(process) + "t" + std::to_string(thread) + "n" + std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// Each writer creates its own key on the way (so key creation races too) and writes values
// into one shared key; returns false on the first failed call.
bool Write(int process, int thread) {
    for (int n = 0; n < kWritesEach; ++n) {
        HKEY shared = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Shared", 0, nullptr, 0, 0, nullptr,
                            &shared, nullptr) != ERROR_SUCCESS) {
            return false;
        }
        // Different for each write: process 2, thread 1, n 39 gives 2001039, so a value stored
        // under the wrong name is noticed.
        DWORD value = static_cast<DWORD>(process * 1000000 + thread * 1000 + n);
        std::u16string name = Name(process, thread, n);
        LONG error =
            RegSetValueExW(shared, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
        // Closed before the error is looked at, so a failed write does not leak the handle.
        RegCloseKey(shared);
        if (error != ERROR_SUCCESS) return false;
        std::u16string own = u"Software\\Own\\" + name;
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, own.c_str(), 0, nullptr, 0, 0, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
    }
    return true;
}

bool WriteWithThreads(int process) {
    bool ok[kThreads] = {};
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it while threads run; each thread sets its
    // own element of ok, which is read only after the joins.
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { ok[t] = Write(process, t); });
    for (auto& thread : threads) thread.join();
    for (bool each : ok) {
        if (!each) return false;
    }
    return true;
}

TEST_F(RegistryConcurrency, ProcessesAndThreadsLoseNothing) {
    // The parent uses the registry first, so the children inherit an open connection that
    // they must not use.
    RegCloseKey(Create(u"Software"));
    std::vector<pid_t> children;
    for (int p = 1; p <= kProcesses; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // _exit ends the child here, without running exit handlers or returning into the rest of
        // the test.
        if (pid == 0) _exit(WriteWithThreads(p) ? 0 : 1);
        children.push_back(pid);
    }
    // Runs after the forks, so the children are not copied from a process with these threads in
    // it, and overlaps with their writing.
    bool parentOk = WriteWithThreads(0);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << pid;
    }
    EXPECT_TRUE(parentOk);

    HKEY shared = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Shared", 0, 0, &shared), ERROR_SUCCESS);
    int found = 0;
    for (int p = 0; p <= kProcesses; ++p) {
        for (int t = 0; t < kThreads; ++t) {
            for (int n = 0; n < kWritesEach; ++n) {
                // size is both input and output, so it is set again for each query.
                DWORD value = 0, size = 4;
                std::u16string name = Name(p, t, n);
                if (RegQueryValueExW(shared, name.c_str(), nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
                    value == static_cast<DWORD>(p * 1000000 + t * 1000 + n)) {
                    ++found;
                }
            }
        }
    }
    RegCloseKey(shared);
    EXPECT_EQ(found, (kProcesses + 1) * kThreads * kWritesEach);

    HKEY own = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Own", 0, 0, &own), ERROR_SUCCESS);
    DWORD subkeys = 0;
    WCHAR name[32];
    // subkeys is both the index and the count. chars is set back to 32 each round because the call
    // replaces it with the length of the name.
    for (DWORD chars = 32; RegEnumKeyExW(own, subkeys, name, &chars, nullptr, nullptr, nullptr,
                                         nullptr) == ERROR_SUCCESS;
         chars = 32) {
        ++subkeys;
    }
    RegCloseKey(own);
    EXPECT_EQ(subkeys, static_cast<DWORD>((kProcesses + 1) * kThreads * kWritesEach));
}

}  // namespace
