// BluetoothRadio: the mode, its change event and injected failures.
#include "server/bluetooth_radio.h"

#include <ce/bluetooth.h>
#include <ce/handheld.h>

#include <fstream>
#include <sstream>

namespace handheld {

BluetoothRadio::BluetoothRadio(uint32_t mode, Pulse pulse)
    : mode_(IsKnownMode(mode) ? mode : BTH_CONNECTABLE), pulse_(std::move(pulse)) {}

bool BluetoothRadio::IsKnownMode(uint32_t mode) {
    return mode == BTH_POWER_OFF || mode == BTH_CONNECTABLE || mode == BTH_DISCOVERABLE;
}

uint32_t BluetoothRadio::SetMode(uint32_t mode, bool& changed) {
    changed = false;
    if (!IsKnownMode(mode)) return ERROR_INVALID_PARAMETER;
    if (failureError_ != 0) {
        uint32_t error = failureError_;
        // A counted failure disarms itself with its last switch.
        if (failuresLeft_ > 0 && --failuresLeft_ == 0) failureError_ = 0;
        return error;
    }
    if (mode == mode_) return ERROR_SUCCESS;
    mode_ = mode;
    changed = true;
    if (pulse_) pulse_(kHardwareEvent);
    return ERROR_SUCCESS;
}

void BluetoothRadio::InjectFailure(uint32_t error, uint32_t count) {
    failureError_ = error;
    failuresLeft_ = error == 0 ? 0 : count;
}

void BluetoothRadio::ClearFailure() {
    InjectFailure(0, 0);
}

uint32_t RadioModeOfDevice(const std::string& deviceRoot) {
    ce::DeviceProfile profile;
    std::ifstream in(deviceRoot + "/device.ini", std::ios::binary);
    if (!in) return profile.bluetoothRadio;
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    ce::DeviceProfile parsed;
    // A malformed profile gives the default device, as it does for the rest of the platform.
    if (!ce::ParseProfile(text.str(), parsed, error)) return profile.bluetoothRadio;
    return parsed.bluetoothRadio;
}

}  // namespace handheld
