// The radio of the device's Bluetooth stack: its mode, kept by the device for as long as the
// server runs (every connection and every program sees the same radio), and the failure that
// tests can inject so that a switch of the mode does not happen. The stack's devices, pairing and
// connections are pieces of their own next to this one.
#pragma once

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

    // mode: the mode at device start; an unknown one starts the radio on.
    BluetoothRadio(uint32_t mode, Pulse pulse);

    uint32_t mode() const { return mode_; }
    static bool IsKnownMode(uint32_t mode);

    // Switches the radio: ERROR_INVALID_PARAMETER for an unknown mode, the injected error while a
    // failure is armed, else ERROR_SUCCESS. A real change pulses the hardware event; setting the
    // mode the radio already has changes nothing and pulses nothing. changed tells which.
    uint32_t SetMode(uint32_t mode, bool& changed);

    // The next `count` switches fail with `error` (count 0: every switch until cleared). An
    // error of 0 clears the failure, as ClearFailure does.
    void InjectFailure(uint32_t error, uint32_t count);
    void ClearFailure();
    uint32_t failureError() const { return failureError_; }
    // Switches still to fail; 0 with a failure armed means every one.
    uint32_t failuresLeft() const { return failuresLeft_; }

  private:
    uint32_t mode_;
    Pulse pulse_;
    uint32_t failureError_ = 0;
    uint32_t failuresLeft_ = 0;
};

// The radio's starting mode from the device's profile (<root>/device.ini, key [bluetooth]
// radio); on (connectable) when the profile has none or cannot be read.
uint32_t RadioModeOfDevice(const std::string& deviceRoot);

}  // namespace handheld
