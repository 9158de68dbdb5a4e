// The Pocket PC shell library: starting programs and loading pictures. The menu bar,
// full-screen and activation helpers join this header with the controls.
#pragma once

#include <ce/types.h>

extern "C" {

// ---- starting programs ------------------------------------------------------------------------
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

struct SHELLEXECUTEINFO {
    DWORD cbSize;  // 60 on the handheld
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
typedef SHELLEXECUTEINFO* LPSHELLEXECUTEINFO;
typedef SHELLEXECUTEINFO SHELLEXECUTEINFOW;

// Starts the program lpFile (a device path, or a bare name found in \Windows) with
// lpParameters. FALSE with GetLastError when the program does not exist or cannot start.
BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info);

// ---- pictures ---------------------------------------------------------------------------------
// Decodes a GIF or JPEG file of the device into a 32-bit bitmap; NULL when the file is
// missing or malformed.
HBITMAP SHLoadImageFile(LPCWSTR path);

}  // extern "C"
