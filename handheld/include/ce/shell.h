// The Pocket PC shell library: starting programs and loading pictures. The menu bar,
// full-screen and activation helpers join this header with the controls.
#pragma once

#include <ce/types.h>

#include <string>
#include <vector>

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

// ---- soft-key menu bars -----------------------------------------------------------------------
#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK 0x0008
#define SHCMBF_HMENU 0x0010

struct SHMENUBARINFO {
    DWORD cbSize;  // 36 on the handheld; at least CE_SHMENUBARINFO_MIN_SIZE here
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;  // with SHCMBF_HMENU: a menu id of hInstRes's resource table
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;  // out: the bar
    COLORREF clrBk;
};
typedef SHMENUBARINFO* PSHMENUBARINFO;
// The size of the structure on the handheld's 32-bit ABI; callers that fill cbSize with the
// handheld's value (36) are accepted, as are callers using sizeof(SHMENUBARINFO).
#define CE_SHMENUBARINFO_MIN_SIZE 36

// The bar: a window of the class "menu_worker", 26 x scale pixels high across the bottom of the
// screen, with one soft key per top-level item of the menu. Tapping a key sends WM_COMMAND
// (the item's id) to hwndParent. The bar of the foreground window is the one shown;
// DestroyWindow removes it. FALSE with hwndMB NULL when the menu does not exist.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);
#define CE_MENUBAR_CLASS u"menu_worker"

// ---- full screen and activation ---------------------------------------------------------------
#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020

// Hides or shows the taskbar, SIP button and start icon while hwnd is the foreground window.
BOOL SHFullScreen(HWND hwnd, DWORD state);

// The shell's record of a window's activation, kept by the window (cbSize 12 on the handheld).
struct SHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
};
typedef SHACTIVATEINFO* PSHACTIVATEINFO;

// The shell's handling of WM_ACTIVATE and WM_SETTINGCHANGE; the handheld has no input panel to
// move, so both succeed without doing anything else (TRUE and 0, as the platform returns).
BOOL SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info, DWORD flags);
BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);

}  // extern "C"

namespace ce {
// Handheld controls for tests and tools: the full-screen state SHFullScreen recorded for a
// window of this process (SHFS_ flags last set; 0 when never called).
DWORD FullScreenState(HWND hwnd);
// Chooses the soft key `index` (0 = left) of a bar as a tap on it would; false when it has none.
bool PressSoftKey(HWND bar, int index);
// The soft-key labels of a bar of this process, left to right (empty for an unknown bar).
std::vector<std::u16string> SoftKeyLabels(HWND bar);
}  // namespace ce
