// "\Windows\bthbond.exe": the Bluetooth settings of platforms other than the Pocket PC.
#include "bluetooth_settings.h"

#include <ce/module.h>

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    return handheld::programs::RunBluetoothSettings(instance);
}
