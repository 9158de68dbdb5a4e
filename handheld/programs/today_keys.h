// The hardware keys of the Today screen: its two soft keys, key 112 (VK_F1, the left one) and
// key 113 (VK_F2, the right one), each assigned under HKEY_CURRENT_USER
// "Software\Microsoft\Today\Keys\<key>": the default value is the label the soft-key bar shows,
// "Open" the program the key starts (a device path or a bare name found in \Windows), or a
// shell name such as ":MSCONTACTS" for a part of the shell this device does not have, which
// starts nothing. Pressing the key or tapping its soft key starts what it is assigned; a program
// that changed an assignment posts TODAY_KEYS_CHANGED to the desktop window, and the bar is made
// again from the registry.
#pragma once

#include <ce/types.h>
#include <ce/window.h>

#include <string>

namespace handheld::programs {

// A key's number is its virtual key: the soft keys are F1 and F2.
inline constexpr UINT kLeftSoftKeyNumber = 112;
inline constexpr UINT kRightSoftKeyNumber = 113;
static_assert(kLeftSoftKeyNumber == VK_F1 && kRightSoftKeyNumber == VK_F1 + 1);
// The bar's commands: WM_COMMAND of the soft key of key 112 and of key 113.
inline constexpr UINT kSoftKeyCommand112 = 40112;
inline constexpr UINT kSoftKeyCommand113 = 40113;

struct KeyAssignment {
    std::u16string label;  // the key's default value
    std::u16string open;   // "Open"
};

// The assignment of key (112 or 113) as the registry holds it; texts of 128 characters or more,
// and values of another type, read as empty.
KeyAssignment ReadKeyAssignment(UINT key);

// Starts what key is assigned and logs what happened.
void OpenAssignedProgram(UINT key);

// Makes the desktop window's soft-key bar from the current assignments, destroying the one it
// replaces (oldBar may be null). The new bar, or null when it cannot be made.
HWND MakeSoftKeyBar(HINSTANCE instance, HWND desktop, HWND oldBar);

}  // namespace handheld::programs
