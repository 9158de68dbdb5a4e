// Device processes: starting device programs, opening and ending them. Only programs started
// on the device (by the device server, for any process of the device) can be ended.
#pragma once

#include <ce/threads.h>
#include <ce/types.h>

extern "C" {

#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_ALL_ACCESS 0x001F0FFF

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;  // NULL: the program's first thread is not reachable from here
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

struct STARTUPINFOW {
    DWORD cb;
};
typedef STARTUPINFOW* LPSTARTUPINFOW;

// applicationName: the program's device path (the first word of commandLine when NULL);
// commandLine: its parameters. FALSE with ERROR_FILE_NOT_FOUND when no such program exists, and
// with ERROR_SHUTDOWN_IN_PROGRESS while the device is stopping.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
                    LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);

// A process handle is signalled when the process ends; it is waited on like any handle,
// alone or with others, and closed with CloseHandle.

// A handle to a running device process; NULL when no such process runs on the device.
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
// Ends a program started on the device, which then ends with exitCode; FALSE
// (ERROR_ACCESS_DENIED) for anything else.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// STILL_ACTIVE while the process runs, else the code it ended with: what its WinMain returned,
// TerminateProcess's code, or for a program that ended otherwise its exit status (128 + the
// signal's number when a signal ended it; 0 for a process that was not started on the device).
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

}  // extern "C"
