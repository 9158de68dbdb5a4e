// RunBluetoothSettings: reads the paired devices once, when the page opens.
#include "bluetooth_settings.h"

#include "paired_devices.h"
#include "program_window.h"

namespace handheld::programs {

int RunBluetoothSettings(HINSTANCE instance) {
    return RunProgramWindow(instance, kBluetoothSettingsClass, u"Bluetooth",
                            PairedDeviceLines(ReadPairedDevices()));
}

}  // namespace handheld::programs
