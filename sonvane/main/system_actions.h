// Small platform actions `main` performs itself, without the monitor: the wait cursor,
// starting a program, switching the Bluetooth radio, opening the platform's Bluetooth
// settings and telling a Pocket PC from other platforms.
#pragma once

#include <ce/types.h>

// On: the wait cursor of the instance, shown. Off: no cursor, hidden. Not counted: one off
// undoes any number of ons.
void ShowWaitCursor(bool on);
// Starts program with arguments through the shell (show command SW_SHOW); true when the shell
// started it. The program is not waited for.
bool RunProgram(const WCHAR* program, const WCHAR* arguments);
// Radio on (mode 1) or off (mode 0) under the wait cursor; true when the mode was set.
bool BluetoothOn();
bool BluetoothOff();
// Starts the Bluetooth page of the control panel on a Pocket PC, the bonding program elsewhere.
bool OpenBluetoothSettings();
// True only when the platform type is "PocketPC" (letters compared without case).
bool IsPocketPC();

// The programs and arguments started by these actions.
inline constexpr WCHAR CONTROL_PANEL_PROGRAM[] = u"\\windows\\ctlpnl.exe";
inline constexpr WCHAR CONTROL_PANEL_BLUETOOTH_PAGE[] = u"cplmain.cpl,23,1";
inline constexpr WCHAR BONDING_PROGRAM[] = u"\\windows\\bthbond.exe";
inline constexpr WCHAR BROWSER_PROGRAM[] = u"iexplore.exe";
