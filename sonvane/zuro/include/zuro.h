// The exported interface of the grid library "zuro.dll": the seven Zuro_ entry points that the
// host program looks up by name, the host callback with its codes and records, and the host
// resources (icon and soft-key menus) the library loads from the host module.
//
// The host keeps ownership of everything it hands over: the library reads the menu document
// in place and never copies, writes or frees it. Data passed to the callback points into the
// library's own memory and is valid only during the call.
#pragma once

#include <ce/types.h>

#include <cstdint>

struct ShellDocument;

#define ZURO_EXPORT __attribute__((visibility("default")))

// The host callback: (code, data, size of data in bytes). A nonzero result lets the library go
// on; zero stops the step the code announces. Without a callback every step is allowed.
typedef int (*ZuroCallback)(int code, void* data, int size);

// Callback codes.
inline constexpr int CE_CREATE = 10;       // first step of Zuro_CreateWND; 0: nothing is made
inline constexpr int CE_CREATED = 11;      // window created and shown; 0: Zuro_CreateWND gives 0
inline constexpr int CE_LEFTKEY = 12;      // 16-bit command 5004 or 5006 about to run
inline constexpr int CE_RIGHTKEY = 13;     // 16-bit command 5005 or 5007 about to run
inline constexpr int CE_EXECI = 14;        // ExeciRecord: an item of the open group was chosen
inline constexpr int CE_SELCHANGING = 16;  // 32-bit selection, before input is processed
inline constexpr int CE_SELCHANGED = 17;   // 32-bit selection, after input was processed
inline constexpr int CE_SETFOCUS = 19;     // no data
inline constexpr int CE_KILLFOCUS = 20;    // no data
inline constexpr int CE_OPENGROUP = 21;    // 32-bit index of the group about to open
inline constexpr int CE_GROUPOPENED = 22;  // 32-bit selection (4) after a group opened
// 32-bit wParam of message 21225. The monitor's message has the same name (messages.h), so the
// callback code lives in a namespace of its own.
namespace ZuroCode {
inline constexpr int CE_WNDEXTERNAL = 23;
}  // namespace ZuroCode

// Data of CE_EXECI.
struct ExeciRecord {
    int32_t type;   // always ZURO_EXECI_ITEM
    int32_t group;  // index of the open group in the document
    int32_t poz;    // page * 9 + cell; may lie at or beyond the group's itemCount (up to 26)
};
static_assert(sizeof(ExeciRecord) == 12);
inline constexpr int32_t ZURO_EXECI_ITEM = 0x40;

// Resources the library loads from the host module given to Zuro_CreateWND.
inline constexpr int ZURO_ICON_ID = 101;          // window class icon
inline constexpr int ZURO_MENU_TOP = 5001;        // "Today" 5004, "Exit" 5005
inline constexpr int ZURO_MENU_PAGE = 5002;       // "Back" 5006, "Next" 5007
inline constexpr int ZURO_MENU_LAST_PAGE = 5003;  // "Back" 5006
inline constexpr WORD ZURO_CMD_TODAY = 5004;
inline constexpr WORD ZURO_CMD_EXIT = 5005;
inline constexpr WORD ZURO_CMD_BACK = 5006;
inline constexpr WORD ZURO_CMD_NEXT = 5007;

// The log file of the library, in the root folder of the device.
inline constexpr WCHAR ZURO_LOG_FILE[] = u"\\SV_Zuro.txt";

extern "C" {

// Stores the scale factors; every pixel size is a base size times SFx or SFy. Returns SFx.
ZURO_EXPORT int Zuro_SetScaleFactor(int SFx, int SFy);
// A non-null callback replaces the stored one; null is ignored. Returns the pointer passed.
ZURO_EXPORT ZuroCallback Zuro_RegisterCallback(ZuroCallback callback);
// Copies at most 259 characters of the key (under HKEY_LOCAL_MACHINE) of the theme and of
// "EnableDebug". Returns 1 (callers do not use the result).
ZURO_EXPORT int Zuro_SetRegistryPath(const WCHAR* path);
// Creates the grid window; 0 on any failure or when the window already exists (then that
// window is brought to the front).
ZURO_EXPORT HWND Zuro_CreateWND(HINSTANCE hostInstance, const WCHAR* className, const WCHAR* title);
// A non-null document replaces the stored one; null is ignored. Returns the pointer passed.
ZURO_EXPORT ShellDocument* Zuro_CreateShell(ShellDocument* document);
// Runs the message loop until WM_QUIT; returns 0.
ZURO_EXPORT int Zuro_Loop(void);
// Destroys the grid window; returns 1.
ZURO_EXPORT int Zuro_Destroy(void);

}  // extern "C"
