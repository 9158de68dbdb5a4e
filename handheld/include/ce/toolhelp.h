// Process snapshots of the device (the tool-help functions).
#pragma once

#include <ce/types.h>

extern "C" {

#define TH32CS_SNAPPROCESS 0x00000002
// Leaves the heap lists out; the handheld's snapshots never have any.
#define TH32CS_SNAPNOHEAPS 0x40000000

struct PROCESSENTRY32W {
    DWORD dwSize;  // set to sizeof(PROCESSENTRY32W) before the first call
    DWORD cntUsage;
    DWORD th32ProcessID;
    DWORD th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];  // the program's file name ("SVMonitor.exe")
    DWORD th32MemoryBase;
    DWORD th32AccessKey;
};
typedef PROCESSENTRY32W PROCESSENTRY32;
typedef PROCESSENTRY32W* LPPROCESSENTRY32W;
typedef PROCESSENTRY32W* LPPROCESSENTRY32;

// A snapshot of the device's processes; INVALID_HANDLE_VALUE without TH32CS_SNAPPROCESS or
// without a device. Closed with CloseToolhelp32Snapshot or CloseHandle.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL CloseToolhelp32Snapshot(HANDLE snapshot);
#define Process32First Process32FirstW
#define Process32Next Process32NextW

}  // extern "C"
