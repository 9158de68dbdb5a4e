// The Today screen's interface for the items it shows: the record of one item, the messages
// between the screen and an item's window, and the entry point an item library exports.
//
// An item library is named by HKEY_LOCAL_MACHINE "Software\Microsoft\Today\Items\<name>"
// (value "DLL"). The Today screen loads it, finds its entry point by ordinal 240
// (GetProcAddressW(module, MAKEINTRESOURCE(240)), the exported symbol "ce_ordinal_240", see
// ce/module.h) and calls it with the item's record and the screen's window; the item creates a
// child window of that window, or returns NULL to stay off the screen. Sections: constants and
// messages, records, entry point.
#pragma once

#include <ce/gdi.h>
#include <ce/types.h>
#include <ce/window.h>

extern "C" {

// ---- constants and messages -------------------------------------------------------------------
#define MAX_ITEMNAME 32

// The ordinal of an item library's entry point (and of its optional options dialog).
#define TODAY_ORDINAL_INITIALIZE_ITEM 240
#define TODAY_ORDINAL_OPTIONS_DIALOG 241

// Messages from the Today screen to an item's window.
// wParam: the item's TODAYLISTITEM; the item drops what it cached. Result unused.
#define WM_TODAYCUSTOM_CLEARCACHE (WM_USER + 242)
// lParam: the item's TODAYLISTITEM. TRUE when the item changed (its height, in cyp, is read
// then and only then) and is to be laid out and painted again. Sent every 2 seconds.
#define WM_TODAYCUSTOM_QUERYREFRESHCACHE (WM_USER + 243)
// wParam: the key that brought the selection (VK_UP, VK_DOWN) or 0 for a tap. TRUE when the
// item takes the selection; FALSE passes it on to the next item in the same direction.
#define WM_TODAYCUSTOM_RECEIVEDSELECTION (WM_USER + 244)
// The item is no longer selected. Result unused.
#define WM_TODAYCUSTOM_LOSTSELECTION (WM_USER + 245)
// wParam: the navigation key (VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT) pressed while the item is
// selected. TRUE when the item moved inside itself; FALSE lets the screen move the selection.
#define WM_TODAYCUSTOM_USERNAVIGATION (WM_USER + 246)
// wParam: VK_RETURN. The action key was pressed while the item is selected. Result unused.
#define WM_TODAYCUSTOM_ACTION (WM_USER + 247)

// Messages from an item to the Today screen window (its parent).
// wParam: one of the TODAYCOLOR_ values; the colour as the result.
#define TODAYM_GETCOLOR (WM_USER + 100)
// lParam: a TODAYDRAWWATERMARKINFO; the screen draws its background under the item's window
// into the DC. Result TRUE.
#define TODAYM_DRAWWATERMARK (WM_USER + 101)
// Posted by an item that took the selection after a tap; the screen selects it.
#define TODAYM_TOOKSELECTION (WM_USER + 102)

// Colours of TODAYM_GETCOLOR.
#define TODAYCOLOR_TEXT 0x10000004
#define TODAYCOLOR_HIGHLIGHT 0x10000022
#define TODAYCOLOR_HIGHLIGHTEDTEXT 0x10000023

// The wParam of WM_SETTINGCHANGE (WM_WININICHANGE) that makes the Today screen load its items
// again from the registry.
#define WM_WININICHANGE WM_SETTINGCHANGE
#define TODAY_SETTINGCHANGE_ITEMS 0xF2
// Sent to the desktop window (wParam: the key number, e.g. 113) after a program changed the
// assignment of a hardware key under HKEY_CURRENT_USER "Software\Microsoft\Today\Keys\<key>".
#define TODAY_KEYS_CHANGED 0x8043

// ---- records ----------------------------------------------------------------------------------
// The kind of an item: the screen's own rows, or a library item (tlitCustom).
enum TODAYLISTITEMTYPE {
    tlitOwnerInfo = 0,
    tlitAppointments = 1,
    tlitMail = 2,
    tlitTasks = 3,
    tlitCustom = 4,
    tlitNil = 5,
};

// One item as the Today screen keeps it. The screen fills every field but cyp and hwndCustom
// before calling the entry point; the item writes cyp when it answers the refresh query.
struct TODAYLISTITEM {
    WCHAR szName[MAX_ITEMNAME];  // the item's key name under ...\Today\Items
    TODAYLISTITEMTYPE tlit;      // tlitCustom for a library item
    DWORD dwOrder;               // "Order": items are shown in ascending order
    DWORD cyp;                   // the item's height in pixels, set by the item
    BOOL fEnabled;               // "Enabled" (an item that finds it FALSE returns NULL)
    BOOL fOptions;               // "Options": the library has an options dialog (ordinal 241)
    DWORD grfFlags;              // "Flags": the item's own
    WCHAR szDLLPath[MAX_PATH];   // "DLL": the library's device path
    HINSTANCE hinstDLL;          // the loaded library
    HWND hwndCustom;             // the item's window, once created
    BOOL fSizeOnDraw;            // unused by the handheld's screen (always FALSE)
    BYTE* prgbCachedData;        // unused (always NULL)
    DWORD cbCachedData;          // unused (always 0)
};

// TODAYM_DRAWWATERMARK: the screen draws the part of its background under hwnd's rectangle rc
// (client coordinates of hwnd) into hdc at rc.
struct TODAYDRAWWATERMARKINFO {
    HDC hdc;
    RECT rc;
    HWND hwnd;
};

// ---- entry point ------------------------------------------------------------------------------
// Ordinal 240 of an item library: creates the item's window as a child of parent and returns
// it, or NULL when the item is not to be shown.
typedef HWND(WINAPI* PFNCUSTOMINITIALIZEITEM)(TODAYLISTITEM* item, HWND parent);

}  // extern "C"
