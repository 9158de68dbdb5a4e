// Setting the radio mode through the Bluetooth stack.
#include "radio_mode.h"

#include <ce/bluetooth.h>

int SetBluetoothRadioMode(DWORD mode) {
    return BthSetMode(mode);
}
