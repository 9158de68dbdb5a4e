// The items of the Today screen: the library items named under HKEY_LOCAL_MACHINE
// "Software\Microsoft\Today\Items\<name>", read and checked, loaded with LoadLibraryW, their
// entry point found by ordinal 240 and called with the item's record and the screen's window.
//
// Values of an item's key (anything missing or of another type takes the default):
//   "DLL"      REG_SZ     the library's device path (required; at most 259 characters)
//   "Enabled"  REG_DWORD  non-zero: shown (default 0, not shown)
//   "Order"    REG_DWORD  items are shown in ascending order, then by name (default 0)
//   "Type"     REG_DWORD  4 (a library item; the default); the screen's other kinds of row are
//                         built in, so an item of another type is left out
//   "Options"  REG_DWORD  non-zero: the library has an options dialog (fOptions)
//   "Flags"    REG_DWORD  the item's own flags (grfFlags)
// An item whose library is missing or does not load, has no entry point 240, or whose entry
// point makes no window is left out and the reason is logged; the others are shown.
#pragma once

#include <ce/today.h>
#include <ce/types.h>

#include <memory>
#include <string>
#include <vector>

namespace handheld::programs {

inline constexpr const char16_t* kTodayItemsKey = u"Software\\Microsoft\\Today\\Items";

// One item as the screen keeps it. The record stays at one address while the item is loaded.
struct TodayItem {
    TODAYLISTITEM record{};     // what the entry point and the refresh query receive
    HMODULE library = nullptr;  // the loaded library
    HWND window = nullptr;      // the item's window
    int top = 0;                // y of the window in the screen's client area
};
using TodayItems = std::vector<std::unique_ptr<TodayItem>>;

// The records of the enabled library items, in display order; entries left out are logged.
std::vector<TODAYLISTITEM> ReadTodayItemRecords();

// Loads the items of ReadTodayItemRecords with windows that are children of parent.
TodayItems LoadTodayItems(HWND parent);

// Destroys the items' windows and unloads their libraries.
void UnloadTodayItems(TodayItems& items);

}  // namespace handheld::programs
