// Built while the platform has no Bluetooth stack functions: the radio cannot be reached, so
// every switch of its mode fails as it would on a device without a stack.
#include "radio_mode.h"

int SetBluetoothRadioMode(DWORD) {
    return ERROR_NOT_READY;
}
