// The Bluetooth radio mode, through the stack's utility function BthSetMode.
#pragma once

#include <ce/types.h>

// ERROR_SUCCESS when the radio mode was set, else the stack's error number.
int SetBluetoothRadioMode(DWORD mode);
