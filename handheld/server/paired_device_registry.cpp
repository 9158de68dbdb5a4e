// Writing and reading the paired-device keys. Texts are stored with their terminating zero, as
// the stack's readers expect; what is read back is bounded, since any program may have written it.
#include "server/paired_device_registry.h"

#include <ce/bluetooth.h>
#include <ce/handheld.h>
#include <ce/registry.h>
#include <ce/wstring.h>

namespace handheld {
namespace {

// A key handle closed when it goes.
class Key {
  public:
    Key() = default;
    ~Key() {
        // The handle is still null when nothing was opened, and then there is nothing to close.
        if (key_ != nullptr) RegCloseKey(key_);
    }
    // A copy would close the same handle a second time.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // Does not close a handle already held, so use a fresh Key for each open.
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

std::u16string DevicePath(uint64_t address) {
    return std::u16string(BTH_PAIRED_DEVICE_KEY) + u"\\" +
           ce::FromUtf8(ce::BluetoothAddressText(address));
}

LONG SetText(HKEY key, const char16_t* name, const std::u16string& text) {
    // The size is in bytes and includes the terminating zero: "ab" gives (2 + 1) * 2 = 6.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

LONG SetNumber(HKEY key, const char16_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value);
}

// Stops at the first error and leaves what it has written so far; WritePairedDevice does the
// cleaning up.
LONG WriteKeys(const PairedDeviceRecord& device) {
    Key key;
    LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, DevicePath(device.address).c_str(), 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr);
    if (result != ERROR_SUCCESS) return result;
    if ((result = SetText(key.get(), u"name", device.name)) != ERROR_SUCCESS) return result;
    if ((result = SetNumber(key.get(), u"class", device.deviceClass)) != ERROR_SUCCESS) {
        return result;
    }
    for (const BluetoothService& service : device.services) {
        Key serviceKey;
        // Creating a key also creates the missing keys on its path, so "Services" needs no call of
        // its own. A device without services gets no such key, which ReadServices reads as an
        // empty list.
        result = RegCreateKeyExW(key.get(), (u"Services\\" + service.id).c_str(), 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, serviceKey.out(), nullptr);
        if (result != ERROR_SUCCESS) return result;
        if ((result = SetText(serviceKey.get(), u"name", service.name)) != ERROR_SUCCESS ||
            (result = SetNumber(serviceKey.get(), u"enabled", service.enabled ? 1 : 0)) !=
                ERROR_SUCCESS) {
            return result;
        }
    }
    return ERROR_SUCCESS;
}

// A text value up to its first zero; empty when missing, not text or too long for a name.
std::u16string ReadText(HKEY key, const char16_t* name) {
    char16_t text[ce::kMaxBluetoothNameBytes + 1];
    DWORD type = 0;
    // In bytes, not characters. A longer value makes the query fail and so reads as empty.
    DWORD size = sizeof text;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    // size now holds the bytes actually read: 6 bytes make 3 characters, the last normally the
    // zero that is cut off below. A text stored without a zero is kept whole.
    std::u16string value(text, size / sizeof(char16_t));
    size_t end = value.find(u'\0');
    if (end != std::u16string::npos) value.resize(end);
    return value;
}

// On failure value keeps what the caller put there, so callers set their default first.
bool ReadNumber(HKEY key, const char16_t* name, DWORD& value) {
    DWORD type = 0;
    DWORD size = sizeof value;
    DWORD read = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof read) {
        return false;
    }
    value = read;
    return true;
}

// The names of the subkeys of key, at most limit of them; names too long are skipped.
std::vector<std::u16string> SubkeyNames(HKEY key, size_t limit) {
    std::vector<std::u16string> names;
    // The index moves on for skipped names too, while the limit counts only the names kept.
    for (DWORD index = 0; names.size() < limit; ++index) {
        WCHAR name[64];
        // Set again in each round, because the call replaces it with the length of the name found.
        // The room includes the zero, so names of up to 63 characters fit.
        DWORD chars = 64;
        LONG result = RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA) continue;
        // The end of the list and any other error both stop here, and the names found so far are
        // returned.
        if (result != ERROR_SUCCESS) break;
        names.emplace_back(name, chars);
    }
    return names;
}

std::vector<BluetoothService> ReadServices(HKEY device) {
    std::vector<BluetoothService> services;
    Key key;
    if (RegOpenKeyExW(device, u"Services", 0, KEY_READ, key.out()) != ERROR_SUCCESS) {
        return services;
    }
    for (const std::u16string& id : SubkeyNames(key.get(), ce::kMaxBluetoothServices)) {
        Key serviceKey;
        if (RegOpenKeyExW(key.get(), id.c_str(), 0, KEY_READ, serviceKey.out()) != ERROR_SUCCESS) {
            continue;
        }
        // Stays 1 when the value is missing or not a number.
        DWORD enabled = 1;
        ReadNumber(serviceKey.get(), u"enabled", enabled);
        services.push_back({id, ReadText(serviceKey.get(), u"name"), enabled != 0});
    }
    return services;
}

}  // namespace

LONG WritePairedDevice(const PairedDeviceRecord& device) {
    // Removing the old key first keeps services that are not in the new record from surviving.
    LONG result = RemovePairedDevice(device.address);
    if (result != ERROR_SUCCESS) return result;
    result = WriteKeys(device);
    // The result of this removal is dropped so that the caller sees the error that stopped the
    // writing.
    if (result != ERROR_SUCCESS) RemovePairedDevice(device.address);
    return result;
}

LONG RemovePairedDevice(uint64_t address) {
    LONG result = RegDeleteKeyW(HKEY_LOCAL_MACHINE, DevicePath(address).c_str());
    // Makes a first pairing work, where WritePairedDevice finds no old key to remove.
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

LONG WritePairedServiceEnabled(uint64_t address, const std::u16string& serviceId, bool enabled) {
    Key key;
    // Opens and does not create, so an unknown device or service gives an error instead of a key
    // with only "enabled" in it.
    LONG result = RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                                (DevicePath(address) + u"\\Services\\" + serviceId).c_str(), 0,
                                KEY_WRITE, key.out());
    if (result != ERROR_SUCCESS) return result;
    return SetNumber(key.get(), u"enabled", enabled ? 1 : 0);
}

std::vector<PairedDeviceRecord> ReadPairedDeviceRecords() {
    std::vector<PairedDeviceRecord> devices;
    Key root;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, BTH_PAIRED_DEVICE_KEY, 0, KEY_READ, root.out()) !=
        ERROR_SUCCESS) {
        return devices;
    }
    for (const std::u16string& name : SubkeyNames(root.get(), ce::kMaxBluetoothDevices)) {
        PairedDeviceRecord device;
        std::string text;
        if (!ce::TryToUtf8(name, text) || !ce::ParseBluetoothAddress(text, device.address)) {
            continue;  // not a device's key
        }
        Key key;
        // A key that can't be opened, for instance because it was deleted since the listing, is
        // left out and the rest are still read.
        if (RegOpenKeyExW(root.get(), name.c_str(), 0, KEY_READ, key.out()) != ERROR_SUCCESS) {
            continue;
        }
        device.name = ReadText(key.get(), u"name");
        DWORD deviceClass = 0;
        if (ReadNumber(key.get(), u"class", deviceClass)) device.deviceClass = deviceClass;
        device.services = ReadServices(key.get());
        devices.push_back(std::move(device));
    }
    return devices;
}

}  // namespace handheld
