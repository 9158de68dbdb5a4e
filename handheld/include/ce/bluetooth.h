// The Bluetooth stack of the handheld: the utility functions of the stack (radio mode).
// The stack devices, the paired-device registry and the change events join this header with
// the monitor.
#pragma once

#include <ce/types.h>

extern "C" {

// Radio modes of BthGetMode / BthSetMode.
#define BTH_POWER_OFF 0
#define BTH_CONNECTABLE 1
#define BTH_DISCOVERABLE 2

// Reads the radio mode kept by the device. ERROR_SUCCESS, or an error number when the stack
// cannot be reached.
int BthGetMode(DWORD* mode);
// Sets the radio mode; a change pulses the event "system/events/bluetooth/HardwareChange".
// ERROR_SUCCESS, or an error number (an unknown mode gives ERROR_INVALID_PARAMETER).
int BthSetMode(DWORD mode);

}  // extern "C"
