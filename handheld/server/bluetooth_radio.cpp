// BluetoothRadio: the mode, its change event and the faults armed for its switches.
#include "server/bluetooth_radio.h"

#include <ce/bluetooth.h>
#include <ce/handheld.h>

#include <fstream>
#include <sstream>

namespace handheld {

BluetoothRadio::BluetoothRadio(uint32_t mode, FaultPlan& faults, Pulse pulse)
    : mode_(IsKnownMode(mode) ? mode : BTH_CONNECTABLE),
      faults_(faults),
      pulse_(std::move(pulse)) {}

bool BluetoothRadio::IsKnownMode(uint32_t mode) {
    return mode == BTH_POWER_OFF || mode == BTH_CONNECTABLE || mode == BTH_DISCOVERABLE;
}

uint32_t BluetoothRadio::SetMode(uint32_t mode, bool& changed) {
    changed = false;
    if (!IsKnownMode(mode)) return ERROR_INVALID_PARAMETER;
    // A radio that cannot be reached fails even a switch to the mode it already has.
    if (uint32_t error = faults_.Take(kBluetoothArea, kSwitchOperation); error != 0) return error;
    if (mode == mode_) return ERROR_SUCCESS;
    mode_ = mode;
    changed = true;
    if (pulse_) pulse_(kHardwareEvent);
    return ERROR_SUCCESS;
}

ce::DeviceProfile ProfileOfDevice(const std::string& deviceRoot) {
    ce::DeviceProfile profile;
    std::ifstream in(deviceRoot + "/device.ini", std::ios::binary);
    if (!in) return profile;
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    ce::DeviceProfile parsed;
    // A malformed profile gives the default device, as it does for the rest of the platform.
    if (!ce::ParseProfile(text.str(), parsed, error)) return profile;
    return parsed;
}

uint32_t RadioModeOfDevice(const std::string& deviceRoot) {
    return ProfileOfDevice(deviceRoot).bluetoothRadio;
}

}  // namespace handheld
