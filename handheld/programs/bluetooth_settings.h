// The Bluetooth settings page that both "\Windows\ctlpnl.exe cplmain.cpl,23,1" and
// "\Windows\bthbond.exe" open: a window of the class "ce.BluetoothSettings" titled "Bluetooth"
// listing the paired devices. Pairing itself is done by the device's Bluetooth stack.
#pragma once

#include <ce/types.h>

namespace handheld::programs {

inline constexpr const char16_t* kBluetoothSettingsClass = u"ce.BluetoothSettings";

int RunBluetoothSettings(HINSTANCE instance);

}  // namespace handheld::programs
