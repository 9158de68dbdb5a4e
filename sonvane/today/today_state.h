// The process-wide state of the Today item, one per library load: the item window and its
// parent, the open group, the buttons with their focus and pressed marks, the colours, scale
// factors and pictures, the copies of "shell.dat" and "config.dat" with their paths, and the
// install folder, string table and registered message numbers it shares the code of with
// `main`. Everything lives in static storage, zero at load, as on the handheld.
#pragma once

#include "install_folder.h"
#include "messages.h"
#include "settings_record.h"
#include "shell_document.h"
#include "string_table.h"

#include <ce/gdi.h>
#include <ce/types.h>

// The product key as the Today item spells it (without the leading backslash).
inline constexpr WCHAR TODAY_REGISTRY_KEY[] = u"Software\\Kavrel\\Sonvane";
// The title of the item window.
inline constexpr WCHAR TODAY_WINDOW_TITLE[] = u"Kavrel Trelvox 3";

inline constexpr int TODAY_BUTTONS = 10;
inline constexpr int TODAY_PICTURE_SLOTS = 10;
// The item is 48 x SFy pixels high; its large buttons are 48 x 48 (times the scale factors).
inline constexpr int TODAY_ITEM_HEIGHT = 48;

// A button's hit and drawing rectangle in the item window (left, top, right, bottom).
using TodayButton = RECT;

// The picture slots and the files they are loaded from (the "Items" folder).
enum TodayPictureSlot : int {
    PICTURE_ICON = 0,            // "icon.gif": button 0
    PICTURE_MAIN = 1,            // "011.gif": button 1 at the top level
    PICTURE_STEREO_AWAY = 2,     // "008.gif": a stereo device out of range
    PICTURE_STEREO = 3,          // "007.gif": a stereo device in range; a stereo service
    PICTURE_HANDSFREE_AWAY = 4,  // "010.gif": a hands-free device out of range
    PICTURE_HANDSFREE = 5,       // "009.gif": a hands-free device in range; a mono service
    PICTURE_BACK = 6,            // "005.gif": button 1 with a group open
    TODAY_PICTURES_USED = 7,
};

struct TodayPictures {
    HBITMAP slot[TODAY_PICTURE_SLOTS];  // null where a file is missing or did not load
};

struct TodayItemState {
    HINSTANCE g_hInst{};                   // this library's module
    HWND hwnd{};                           // the item window
    HWND parent{};                         // the Today screen window that created the item
    int openGroup = -1;                    // index of the open device group, -1 at the top level
    int buttonCount{};                     // buttons that take taps and focus
    int focus{};                           // the button with the keyboard focus
    BYTE hasSelection{};                   // the Today screen has selected this item
    BYTE layoutPending{};                  // the button rectangles are still to be computed
    BYTE pressed[TODAY_BUTTONS]{};         // per button: pressed and not yet released
    TodayButton buttons[TODAY_BUTTONS]{};  // computed on the first refresh query
    COLORREF textColor{};                  // the Today screen's text colour
    COLORREF highlightColor{};             // the system highlight colour
    bool stereoState{};                    // last stereo state the monitor reported
    bool monoState{};                      // last mono state the monitor reported
    int SFx{};                             // horizontal scale factor, 0 until attach sets it
    int SFy{};                             // vertical scale factor
    TodayPictures pictures{};              // loaded at attach
    ShellDocument document{};              // the item's copy of "shell.dat"
    SettingsRecord settings{};             // the item's copy of "config.dat"
    WCHAR configPath[MAX_PATH]{};          // install folder + "config.dat"
    WCHAR shellPath[MAX_PATH]{};           // install folder + "shell.dat"
};

extern TodayItemState g_Today;
extern InstallFolder g_InstallFolder;
extern CStrings g_Strings;
extern MonitorMessages g_MonitorMessages;

// The library's static initialisation, in its fixed order: the install folder, the string
// table from the install folder, then the registered message numbers. The library runs it when
// it is loaded, before DllMain; tests run it once their device exists.
void InitTodayStatics();

// Puts the item state back to what it is at load (zero, openGroup -1). Tests use it between
// cases; the library never needs it.
void ResetTodayState();
