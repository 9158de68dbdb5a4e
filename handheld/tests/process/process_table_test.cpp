// Device processes: starting programs of the device file system with the device's
// environment, the snapshot, and ending them — and nothing outside the device.
#include "automation/automation_client.h"
#include "tests/support/in_process_device.h"

#include <ce/process.h>
#include <ce/shell.h>
#include <ce/toolhelp.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Starts a shell script as a device program, through ShellExecuteEx or CreateProcessW, and looks
// at it from outside: by the report it writes, the toolhelp snapshot and the automation client's
// process list. GoogleTest builds this fixture anew for each test, so programs of one test do not
// share a device object with another. Once AwaitReport returns, the script has run and turns into
// a long sleep, which leaves the test a live program to end with TerminateProcess. The last two
// tests need no such program: they check what must not start and what cannot be ended.
class DeviceProcesses : public ::testing::Test {
  protected:
    // The script writes its one line under a temporary name and renames it, so a reader waiting
    // for report.txt never finds it half written. Its exec replaces the shell by sleep under the
    // same process id, so ending that process leaves no child behind.
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        // A device program that reports its environment and then stays until it is ended.
        WriteProgram("Windows/reporter.exe",
                     "#!/bin/sh\n"
                     "printf '%s|%s|%s\\n' \"$HANDHELD_ROOT\" \"$HANDHELD_PROGRAM\" \"$*\" "
                     "> \"$HANDHELD_ROOT/fs/report.tmp\"\n"
                     "mv \"$HANDHELD_ROOT/fs/report.tmp\" \"$HANDHELD_ROOT/fs/report.txt\"\n"
                     "exec sleep 30\n");
    }
    void WriteProgram(const std::string& relative, const std::string& script) {
        std::string path = device_.HostPath(relative);
        fs::create_directories(fs::path(path).parent_path());
        // The temporary stream closes at the end of this statement, so the script is complete, and
        // no longer open for writing, before it is made executable and started.
        std::ofstream(path) << script;
        chmod(path.c_str(), 0755);
    }
    std::string AwaitReport() {
        // The wait has no time limit, so call this only after a start that succeeded.
        std::string path = device_.HostPath("report.txt");
        while (!fs::exists(path)) std::this_thread::yield();
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);
        return line;
    }
    std::vector<std::u16string> Snapshot() {
        std::vector<std::u16string> names;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more;
             more = Process32NextW(snapshot, &entry)) {
            names.emplace_back(entry.szExeFile);
        }
        CloseToolhelp32Snapshot(snapshot);
        return names;
    }

    handheld::InProcessDevice device_;
};

TEST_F(DeviceProcesses, ShellExecuteFindsBareNamesInWindowsAndPassesTheEnvironment) {
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = u"reporter.exe";
    info.lpParameters = u"cplmain.cpl,23,1";
    ASSERT_TRUE(ShellExecuteEx(&info));
    ASSERT_NE(info.hProcess, nullptr);
    // Root, device path and parameters, parted by bars: the bare name has become
    // \Windows\reporter.exe, and the commas did not split the parameters.
    EXPECT_EQ(AwaitReport(), device_.root() + "|\\Windows\\reporter.exe|cplmain.cpl,23,1");

    auto names = Snapshot();
    // The host runs a shell or sleep at this point, yet the device lists the program by its own
    // file name.
    EXPECT_NE(std::find(names.begin(), names.end(), u"reporter.exe"), names.end());

    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    ASSERT_TRUE(TerminateProcess(info.hProcess, 0));
    CloseHandle(info.hProcess);
}

// A program ended by its file name, as the telephony library's KillProcess does it: a snapshot
// without heap lists, a name compared without case, all access rights, exit code 0.
TEST_F(DeviceProcesses, AProgramFoundInTheSnapshotByNameIsEnded) {
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = u"reporter.exe";
    ASSERT_TRUE(ShellExecuteEx(&info));
    AwaitReport();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPNOHEAPS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32First(snapshot, &entry); more && found == 0;
         more = Process32Next(snapshot, &entry)) {
        if (ce::EqualsIgnoreCase(entry.szExeFile, u"REPORTER.exe")) found = entry.th32ProcessID;
    }
    CloseToolhelp32Snapshot(snapshot);
    ASSERT_NE(found, 0u);
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, found);
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(TerminateProcess(process, 0));
    CloseHandle(process);
    // The program is ended through one handle and watched through another, and the loop allows for
    // an end that comes after the call returns. Starting from STILL_ACTIVE, a query that fails
    // without writing a code still fails the check below.
    DWORD code = STILL_ACTIVE;
    while (GetExitCodeProcess(info.hProcess, &code) && code == STILL_ACTIVE) {
        std::this_thread::yield();
    }
    EXPECT_NE(code, static_cast<DWORD>(STILL_ACTIVE));
    CloseHandle(info.hProcess);
}

TEST_F(DeviceProcesses, CreateProcessTakesADevicePathAndOpenProcessFindsIt) {
    PROCESS_INFORMATION pi{};
    WCHAR args[] = u"one two";
    // The case differs from the file written in SetUp, Windows/reporter.exe, so the start succeeds
    // only if device paths are matched without case.
    ASSERT_TRUE(CreateProcessW(u"\\windows\\REPORTER.EXE", args, nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, nullptr, &pi));
    EXPECT_NE(pi.dwProcessId, 0u);
    AwaitReport();
    HANDLE opened = OpenProcess(PROCESS_TERMINATE, FALSE, pi.dwProcessId);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(TerminateProcess(opened, 1));
    CloseHandle(opened);
    CloseHandle(pi.hProcess);
}

TEST_F(DeviceProcesses, TheProcessTableKeepsTheArgumentsEachProgramWasStartedWith) {
    handheld::AutomationClient automation;
    std::string error;
    ASSERT_TRUE(automation.Connect(device_.root(), error)) << error;
    // Fetches the list anew on each call. A pid that is missing gets a text of its own, so it
    // cannot pass for a program started with no arguments.
    auto argumentsOf = [&](DWORD pid) -> std::u16string {
        for (const auto& p : automation.Processes()) {
            if (p.pid == static_cast<int>(pid)) return p.args;
        }
        return u"(not listed)";
    };

    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = u"\\Windows\\reporter.exe";
    info.lpParameters = u"cplmain.cpl,23,1";
    ASSERT_TRUE(ShellExecuteEx(&info));

    // CreateProcessW: the program named apart, or as the first word of the command line.
    PROCESS_INFORMATION named{}, inLine{};
    WCHAR namedLine[] = u"one \"two words\"";
    ASSERT_TRUE(CreateProcessW(u"\\Windows\\reporter.exe", namedLine, nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, nullptr, &named));
    // The quoted first word names the program and is left out of the kept arguments, as are the
    // blanks at both ends; the two blanks between -k and x stay.
    WCHAR wholeLine[] = u"\"\\Windows\\reporter.exe\" -k  x ";
    ASSERT_TRUE(CreateProcessW(nullptr, wholeLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &inLine));

    DWORD shellPid = 0;
    // SHELLEXECUTEINFO gives a handle but no process id, so the first program is found by
    // elimination: started by the device and neither of the other two.
    for (const auto& p : automation.Processes()) {
        if (p.startedByDevice && p.pid != static_cast<int>(named.dwProcessId) &&
            p.pid != static_cast<int>(inLine.dwProcessId)) {
            shellPid = static_cast<DWORD>(p.pid);
        }
    }
    EXPECT_EQ(argumentsOf(shellPid), u"cplmain.cpl,23,1");
    EXPECT_EQ(argumentsOf(named.dwProcessId), u"one \"two words\"");
    EXPECT_EQ(argumentsOf(inLine.dwProcessId), u"-k  x");
    // This test process connected on its own: listed, with no arguments.
    RegisterWindowMessageW(u"connect");
    EXPECT_EQ(argumentsOf(static_cast<DWORD>(getpid())), u"");

    for (HANDLE process : {info.hProcess, named.hProcess, inLine.hProcess}) {
        EXPECT_TRUE(TerminateProcess(process, 0));
        CloseHandle(process);
    }
}

TEST_F(DeviceProcesses, MissingOrEscapingProgramsDoNotStart) {
    struct Case {
        const WCHAR* file;
        DWORD error;
    } cases[] = {
        {u"\\Windows\\nothere.exe", ERROR_FILE_NOT_FOUND},
        {u"\\..\\..\\bin\\sh", ERROR_ACCESS_DENIED},
        {u"\\Windows", ERROR_FILE_NOT_FOUND},  // a folder is no program
    };
    // A path that climbs above the device's root is refused with access denied, not reported as
    // missing; a folder counts as missing.
    for (const Case& c : cases) {
        SHELLEXECUTEINFO info{};
        info.cbSize = sizeof info;
        info.lpFile = c.file;
        EXPECT_FALSE(ShellExecuteEx(&info)) << ce::ToUtf8(c.file);
        EXPECT_EQ(GetLastError(), c.error) << ce::ToUtf8(c.file);
    }
}

TEST_F(DeviceProcesses, NothingOutsideTheDeviceCanBeEnded) {
    // This test process is connected to the device but was not started by it.
    RegisterWindowMessageW(u"connect");
    // Opening succeeds because the device knows this process; the refusal has to come from
    // TerminateProcess.
    HANDLE self = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(getpid()));
    ASSERT_NE(self, nullptr);
    EXPECT_FALSE(TerminateProcess(self, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(self);
    // A process unknown to the device cannot even be opened.
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(getppid())), nullptr);
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 1), nullptr);
}

}  // namespace
