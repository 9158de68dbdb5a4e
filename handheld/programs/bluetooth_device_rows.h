// The rows of the Bluetooth settings page: the paired devices and those in range, each with what
// a tap does to it, and the page text the rows make (which the automation reads).
#pragma once

#include <ce/handheld.h>

#include <string>
#include <vector>

namespace handheld::programs {

struct DeviceRow {
    uint64_t address = 0;
    bool paired = false;  // a tap unpairs it; else a tap pairs it
    std::u16string text;  // "Stereo Headset (00A0C61E2F3B): paired"
};

// The devices the page lists, in the stack's order: paired ones (in range or not) and unpaired
// ones in range.
std::vector<DeviceRow> DeviceRows(const std::vector<ce::BluetoothDeviceSeen>& devices);

// One line per row, or "No devices in range" without rows.
std::u16string PageText(const std::vector<DeviceRow>& rows);

}  // namespace handheld::programs
