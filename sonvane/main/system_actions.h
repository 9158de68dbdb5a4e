// Small platform actions `main` performs itself, without the monitor: the wait cursor,
// starting a program, switching the Bluetooth radio, opening the platform's Bluetooth
// settings and telling a Pocket PC from other platforms.
#pragma once

#include "program_start.h"

#include <ce/types.h>

// The wait cursor of `main`'s instance (program_start.h), and RunProgram from there too.
void ShowWaitCursor(bool on);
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
