// The radio of the device's Bluetooth stack: its mode, kept by the device for as long as the
// server runs (every connection and every program sees the same radio). A switch of the mode
// fails while the fault plan has one armed for ("bt", "radio"). The stack's devices, pairing and
// connections are pieces of their own next to this one.
#pragma once

#include "server/fault_plan.h"

#include <ce/handheld.h>

#include <cstdint>
#include <functional>
#include <string>

namespace handheld {

class BluetoothRadio {
  public:
    // The named event pulsed whenever the radio's mode changes.
    static constexpr char16_t kHardwareEvent[] = u"system/events/bluetooth/HardwareChange";

    // Pulses the named event of that name (NamedEvents::PulseNamed in the server).
    using Pulse = std::function<void(const std::u16string& eventName)>;

    // The operation of the fault plan that a switch of the mode is.
    static constexpr char kSwitchOperation[] = "radio";

    // mode: the mode at device start; an unknown one starts the radio on.
    BluetoothRadio(uint32_t mode, FaultPlan& faults, Pulse pulse);

    uint32_t mode() const { return mode_; }
    static bool IsKnownMode(uint32_t mode);

    // Switches the radio: ERROR_INVALID_PARAMETER for an unknown mode, the fault plan's error
    // while one is armed for the switch, else ERROR_SUCCESS. A real change pulses the hardware
    // event; setting the mode the radio already has changes nothing and pulses nothing. changed
    // tells which.
    uint32_t SetMode(uint32_t mode, bool& changed);

  private:
    uint32_t mode_;
    FaultPlan& faults_;
    Pulse pulse_;
};

// The device's profile (<root>/device.ini); the default device's when there is none or it cannot
// be read.
ce::DeviceProfile ProfileOfDevice(const std::string& deviceRoot);
// The radio's starting mode from the device's profile (key [bluetooth] radio); on (connectable)
// when the profile has none or cannot be read.
uint32_t RadioModeOfDevice(const std::string& deviceRoot);

}  // namespace handheld
