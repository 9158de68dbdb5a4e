// The paired-device registry as the Bluetooth stack writes it: one key per paired device under
// HKEY_LOCAL_MACHINE\software\microsoft\bluetooth\device, named by the device's address, with its
// "name" and "class" and a Services key per service ("name", "enabled"). It goes through the
// registry code every program uses, so other processes see a change as soon as it is made.
#pragma once

#include <ce/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace handheld {

struct BluetoothService {
    std::u16string id;    // service class identifier, upper case, no braces (the key name)
    std::u16string name;  // "name"
    bool enabled = true;  // "enabled"
};

// What the registry says about one paired device.
struct PairedDeviceRecord {
    uint64_t address = 0;
    std::u16string name;
    uint32_t deviceClass = 0;
    std::vector<BluetoothService> services;
};

// Writes the device's key anew (an old key of the same address is replaced). On failure nothing
// of the device is left behind. The registry's error number.
LONG WritePairedDevice(const PairedDeviceRecord& device);
// Deletes the device's key; a device without a key is no error.
LONG RemovePairedDevice(uint64_t address);
// Writes "enabled" of one service of a paired device.
LONG WritePairedServiceEnabled(uint64_t address, const std::u16string& serviceId, bool enabled);
// Every device key whose name is an address, in registry order. Values that are missing or of the
// wrong type read as empty or 0; a service without "enabled" counts as enabled.
std::vector<PairedDeviceRecord> ReadPairedDeviceRecords();

}  // namespace handheld
