// Key 113 of the Today screen (Pocket PC) or the Home screen (other platforms): assigning it to
// `main` with a backup of the assignment it had, and restoring that backup.
#pragma once

#include <ce/types.h>

// Assign: backs up the key's default value and "Open" as "Bakup_Default" / "Bakup_Open", then
// writes label and program. Restore: writes the backups back ("Contacts" and ":MSCONTACTS" when
// a backup is empty). Then tells the shell (message 0x8043 with 113 to the desktop window).
// Registry failures are not reported.
void AssignTodayKey(const WCHAR* program, const WCHAR* label, bool isPocketPC, bool assign);

inline constexpr WCHAR TODAY_KEYS_113[] = u"Software\\Microsoft\\Today\\Keys\\113";
inline constexpr WCHAR HOME_KEYS_113[] = u"Software\\Microsoft\\Home\\Keys\\113";
inline constexpr UINT WM_SHELL_KEYS_CHANGED = 0x8043;
inline constexpr WPARAM TODAY_KEY_NUMBER = 113;
