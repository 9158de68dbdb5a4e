// DeviceRows: which devices a person can act on, and how each row reads.
#include "bluetooth_device_rows.h"

#include <ce/wstring.h>

namespace handheld::programs {

// Turns the stack's device list into the rows of the page, and joins those rows into the page's
// text. A row keeps its address and paired flag beside the text, so that a tap can act on the
// device without parsing the line.
std::vector<DeviceRow> DeviceRows(const std::vector<ce::BluetoothDeviceSeen>& devices) {
    std::vector<DeviceRow> rows;
    for (const ce::BluetoothDeviceSeen& device : devices) {
        if (!device.paired && !device.inRange) continue;  // nobody sees it
        std::u16string address = ce::FromUtf8(ce::BluetoothAddressText(device.address));
        std::u16string text = device.name.empty() ? address : device.name + u" (" + address + u")";
        if (device.paired) {
            text += device.inRange ? u": paired" : u": paired, out of range";
        } else {
            text += u": tap to pair";
        }
        rows.push_back({device.address, device.paired, std::move(text)});
    }
    return rows;
}

std::u16string PageText(const std::vector<DeviceRow>& rows) {
    if (rows.empty()) return u"No devices in range";
    std::u16string text;
    for (const DeviceRow& row : rows) {
        // The break goes in before a row, so the text never ends with one.
        if (!text.empty()) text += u'\n';
        text += row.text;
    }
    return text;
}

}  // namespace handheld::programs
