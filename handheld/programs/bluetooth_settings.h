// The Bluetooth settings page that both "\Windows\ctlpnl.exe cplmain.cpl,23,1" and
// "\Windows\bthbond.exe" open: a window of the class "ce.BluetoothSettings" titled "Bluetooth"
// listing the devices around the handheld, one finger-sized row each; a tap on a row pairs that
// device, or unpairs it when it is paired. The page text (the rows' lines) is the window text of
// its "ce.ProgramText" child, so that the automation can read it.
#pragma once

#include <ce/types.h>

namespace handheld::programs {

inline constexpr const char16_t* kBluetoothSettingsClass = u"ce.BluetoothSettings";

int RunBluetoothSettings(HINSTANCE instance);

}  // namespace handheld::programs
