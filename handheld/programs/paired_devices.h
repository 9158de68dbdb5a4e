// The paired Bluetooth devices as the stack records them in the registry: under
// HKEY_LOCAL_MACHINE\Software\Microsoft\Bluetooth\Device one key per device, named by its
// address (12 hexadecimal digits), holding the device's "name" (and its "class" and services).
#pragma once

#include <string>
#include <vector>

namespace handheld::programs {

inline constexpr const char16_t* kPairedDeviceKey = u"Software\\Microsoft\\Bluetooth\\Device";

// More devices than this are not listed.
inline constexpr size_t kMaxListedDevices = 64;

struct PairedDevice {
    std::u16string address;  // the key name
    std::u16string name;     // the "name" value; empty when missing or not text
};

// The paired devices in registry order; none when the key does not exist (Bluetooth never
// used). Only reads.
std::vector<PairedDevice> ReadPairedDevices();

// One line per device, "NAME (ADDRESS)" or just the address when it has no name;
// "No paired devices" when there are none.
std::u16string PairedDeviceLines(const std::vector<PairedDevice>& devices);

}  // namespace handheld::programs
