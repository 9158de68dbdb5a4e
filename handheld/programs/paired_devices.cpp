// ReadPairedDevices: enumerates the device keys and reads each "name" value whole, keeping the
// text up to its first terminating zero.
#include "paired_devices.h"

#include <ce/registry.h>

namespace handheld::programs {
namespace {

// Lists the subkeys of the paired-device key and formats them for display. ReadPairedDevices opens
// each subkey and ReadName fetches its name; a name that is missing, not text or unreadable comes
// back empty, and PairedDeviceLines then shows the bare address. A root key that cannot be opened
// gives an empty list, not an error.
std::u16string ReadName(HKEY device) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(device, u"name", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size < sizeof(char16_t)) {
        return {};
    }
    // Registry sizes count bytes, so 10 bytes need a buffer of 5 characters.
    std::u16string text(size / sizeof(char16_t), u'\0');
    if (RegQueryValueExW(device, u"name", nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                         &size) != ERROR_SUCCESS) {
        return {};
    }
    text.resize(size / sizeof(char16_t));
    // The stored text may or may not include a terminating zero, so it is cut only where one is
    // found.
    size_t end = text.find(u'\0');
    if (end != std::u16string::npos) text.resize(end);
    return text;
}

}  // namespace

std::vector<PairedDevice> ReadPairedDevices() {
    std::vector<PairedDevice> devices;
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPairedDeviceKey, 0, KEY_READ, &root) != ERROR_SUCCESS) {
        return devices;
    }
    for (DWORD index = 0; devices.size() < kMaxListedDevices; ++index) {
        WCHAR address[256];
        // The call overwrites this with the name's length, so it must be set back to the buffer's
        // size on each round.
        DWORD chars = 256;
        LONG result =
            RegEnumKeyExW(root, index, address, &chars, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA) continue;  // a name no device address can have
        if (result != ERROR_SUCCESS) break;       // the end, or the key went away
        PairedDevice device{std::u16string(address, chars), {}};
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, device.address.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
            device.name = ReadName(key);
            RegCloseKey(key);
        }
        // A device whose key did not open is still listed, with an empty name.
        devices.push_back(std::move(device));
    }
    RegCloseKey(root);
    return devices;
}

std::u16string PairedDeviceLines(const std::vector<PairedDevice>& devices) {
    if (devices.empty()) return u"No paired devices";
    std::u16string lines;
    for (const PairedDevice& device : devices) {
        if (!lines.empty()) lines += u'\n';
        lines += device.name.empty() ? device.address : device.name + u" (" + device.address + u")";
    }
    return lines;
}

}  // namespace handheld::programs
