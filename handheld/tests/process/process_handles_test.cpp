// Process handles: signalled when the program ends, waited on alone or with other objects,
// and the exit code: STILL_ACTIVE while it runs, then what WinMain returned or
// TerminateProcess's code; and an idle program, which makes no system calls. The program is a
// real device program (probe.exe) started by the device server.
#include "automation/automation_client.h"
#include "tests/support/context_switches.h"
#include "tests/support/in_process_device.h"

#include <ce/process.h>
#include <ce/threads.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Long enough never to run out on a loaded machine; a handle that is never signalled fails
// the test instead of hanging it.
constexpr DWORD kPatience = 20000;

class ProcessHandles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        fs::copy_file(KERNEL_PROBE, device_.HostPath("Windows/probe.exe"));
    }
    // Starts the probe with its command line; its handle, or NULL.
    HANDLE Start(std::u16string arguments, DWORD* pid = nullptr) {
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(u"\\Windows\\probe.exe", arguments.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, nullptr, &pi)) {
            return nullptr;
        }
        if (pid != nullptr) *pid = pi.dwProcessId;
        return pi.hProcess;
    }
    DWORD ExitCode(HANDLE process) {
        DWORD code = 0xDEADBEEF;
        EXPECT_TRUE(GetExitCodeProcess(process, &code));
        return code;
    }

    handheld::InProcessDevice device_;
};

TEST_F(ProcessHandles, AreSignalledAtTheEndWithTheCodeWinMainReturned) {
    const int codes[] = {0, 7, 300, -1};
    for (int code : codes) {
        HANDLE process = Start(u"exit " + ce::FromUtf8(std::to_string(code)));
        ASSERT_NE(process, nullptr);
        EXPECT_EQ(WaitForSingleObject(process, kPatience), WAIT_OBJECT_0) << code;
        EXPECT_EQ(ExitCode(process), static_cast<DWORD>(code));
        CloseHandle(process);
    }
}

TEST_F(ProcessHandles, ReportStillActiveWhileTheProgramRuns) {
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, u"probe.go");
    HANDLE process = Start(u"wait probe.go 5");
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(ExitCode(process), static_cast<DWORD>(STILL_ACTIVE));
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(process, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(process), 5u);
    CloseHandle(process);
    CloseHandle(go);
}

TEST_F(ProcessHandles, TerminateProcessEndsTheProgramWithItsCode) {
    HANDLE process = Start(u"wait probe.never 5");
    ASSERT_NE(process, nullptr);
    ASSERT_TRUE(TerminateProcess(process, 3));
    EXPECT_EQ(WaitForSingleObject(process, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(process), 3u);
    CloseHandle(process);
}

TEST_F(ProcessHandles, AreWaitedOnTogetherWithOtherObjects) {
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, u"probe.go");
    HANDLE local = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    DWORD pid = 0;
    HANDLE process = Start(u"wait probe.go 9", &pid);
    ASSERT_NE(process, nullptr);
    // A second handle, opened by the id, is the same process.
    HANDLE opened = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    ASSERT_NE(opened, nullptr);
    HANDLE objects[] = {local, go, process, opened};
    SetEvent(local);
    EXPECT_EQ(WaitForMultipleObjects(4, objects, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(3, objects + 1, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(go);
    // The wait blocked on the server sees the program's end.
    EXPECT_EQ(WaitForMultipleObjects(2, objects + 2, FALSE, kPatience), WAIT_OBJECT_0);
    // With all three signalled, the lowest index wins; once the event is reset, the ended
    // program is what the wait sees.
    EXPECT_EQ(WaitForMultipleObjects(4, objects, FALSE, kPatience), WAIT_OBJECT_0 + 1);
    ResetEvent(go);
    EXPECT_EQ(WaitForMultipleObjects(4, objects, FALSE, kPatience), WAIT_OBJECT_0 + 2);
    HANDLE later[] = {local, opened};
    EXPECT_EQ(WaitForMultipleObjects(2, later, FALSE, kPatience), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(ExitCode(opened), 9u);
    // An ended process cannot be opened again; the handles still held keep its code.
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid), nullptr);
    CloseHandle(process);
    EXPECT_EQ(ExitCode(opened), 9u);
    CloseHandle(opened);
    CloseHandle(local);
    CloseHandle(go);
}

// The sanitizers of the asan and tsan builds report into files <prefix>.<pid> in the device's
// root for the programs started while this lives (a program's standard error is the test's own).
class SanitizerReports {
  public:
    explicit SanitizerReports(const std::string& root) : prefix_(root + "/sanitizer") {
        for (const char* name : kOptions) {
            const char* old = std::getenv(name);
            saved_.emplace_back(old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            const std::string before = old != nullptr && *old != 0 ? std::string(old) + ":" : "";
            setenv(name, (before + "log_path=" + prefix_).c_str(), 1);
        }
    }
    ~SanitizerReports() {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) {
                setenv(kOptions[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kOptions[i]);
            }
        }
    }
    // The summary line of every report written so far ("SUMMARY: ThreadSanitizer: data race
    // ..."), one a line.
    std::string Summaries() const {
        std::string summaries;
        for (const auto& entry : fs::directory_iterator(fs::path(prefix_).parent_path())) {
            if (entry.path().filename().string().rfind("sanitizer.", 0) != 0) continue;
            std::ifstream file(entry.path());
            for (std::string line; std::getline(file, line);) {
                if (line.rfind("SUMMARY:", 0) == 0) summaries += line + "\n";
            }
        }
        return summaries;
    }

  private:
    static constexpr const char* kOptions[] = {"ASAN_OPTIONS", "TSAN_OPTIONS"};
    std::string prefix_;
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(ProcessHandles, EndWithWinMainsReturnWhileAnotherThreadIsBusy) {
    // The other thread ends with the process; nothing of the library is torn down under it
    // (which the sanitizers would report: a race with the static storage's destructors, or a use
    // of it after them).
    SanitizerReports reports(device_.root());
    HANDLE process = Start(u"busy 6");
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(process), 6u);
    CloseHandle(process);
    EXPECT_EQ(reports.Summaries(), "");
}

TEST_F(ProcessHandles, AnIdleProgramMakesNoSystemCalls) {
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer's runtime wakes a background thread of its own in every program, so
    // the probe's switches say nothing of the platform's waits there.
    GTEST_SKIP() << "the thread sanitizer's runtime thread switches on its own";
#endif
    // The probe waits in GetMessageW, in a wait on a named event alone and in one that mixes it
    // with an event of its own.
    handheld::AutomationClient automation;
    std::string error;
    ASSERT_TRUE(automation.Connect(device_.root(), error)) << error;
    DWORD pid = 0;
    HANDLE process = Start(u"idle probe.idle", &pid);
    ASSERT_NE(process, nullptr);
    size_t waiters = 0;
    while (waiters < 2 && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        ASSERT_TRUE(automation.EventWaiters(u"probe.idle", waiters));
    }
    HWND window = nullptr;
    while (window == nullptr) window = FindWindowW(u"probe.Idle", nullptr);
    // Once the start-up has settled, a second passes without a single switch.
    const uint64_t before = handheldtest::SettledContextSwitches({static_cast<int>(pid)})[0];
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(handheldtest::ContextSwitches(static_cast<int>(pid)), before);

    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(WaitForSingleObject(process, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(process), 0u);
    CloseHandle(process);
}

}  // namespace
