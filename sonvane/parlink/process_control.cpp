// KillProcess: ends the first running program whose file name matches, found in a snapshot of
// the device's processes.
#include "parlink.h"

#include <ce/process.h>
#include <ce/toolhelp.h>
#include <ce/wstring.h>

namespace {

// Processes only, without heap lists.
constexpr DWORD kProcessSnapshotFlags = 0x40000000 | TH32CS_SNAPPROCESS;

// The identifier of the first process whose program file name equals name without regard to
// letter case; 0 when none does.
DWORD FindProcessByName(const WCHAR* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(kProcessSnapshotFlags, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    DWORD found = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0;
         more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
    }
    CloseToolhelp32Snapshot(snapshot);
    return found;
}

}  // namespace

extern "C" PARLINK_EXPORT LONG KillProcess(const WCHAR* name) {
    // No program has an empty name.
    if (name == nullptr || name[0] == 0) return -1;
    const DWORD processId = FindProcessByName(name);
    if (processId == 0) return -1;
    // A refusal to open or to end the process is not reported: the program was found.
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
    if (process != nullptr) {
        TerminateProcess(process, 0);
        CloseHandle(process);
    }
    return 0;
}
