// The walk of the paired-device registry into the device table.
#include "paired_devices.h"

#include "device_class.h"

#include <ce/format.h>
#include <ce/registry.h>
#include <ce/wstring.h>

#include <cstring>
#include <string>

constinit BTDeviceTable g_Devices = {};

namespace {

// A service class identifier, laid out as the platform's GUIDs are.
struct ServiceClassId {
    DWORD data1;
    WORD data2;
    WORD data3;
    BYTE data4[8];
};

constexpr ServiceClassId kHandsfreeServiceClass = {
    0x0000111E, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
constexpr ServiceClassId kAudioSinkServiceClass = {
    0x0000110B, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};

// The usual brace form, upper-case digits: {0000111E-0000-1000-8000-00805F9B34FB}.
std::u16string BracedText(const ServiceClassId& id) {
    return ce::Format(u"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.data1, id.data2,
                      id.data3, id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4],
                      id.data4[5], id.data4[6], id.data4[7]);
}

// Registry key names are at most 255 characters.
constexpr DWORD kKeyNameChars = 256;

// Copies text into a field of `chars` characters, cut so that its zero fits.
void CopyCut(WCHAR* field, size_t chars, const WCHAR* text) {
    size_t length = 0;
    while (length < chars - 1 && text[length] != 0) {
        field[length] = text[length];
        ++length;
    }
    std::memset(field + length, 0, (chars - length) * sizeof(WCHAR));
}

// Reads a text value of at most BT_NAME_READ_BYTES bytes into field (BT_NAME_CHARS characters),
// cut to 199 characters. A missing value, one of another type or a longer one leaves the field
// empty.
void ReadName(HKEY key, WCHAR (&field)[BT_NAME_CHARS]) {
    WCHAR value[BT_NAME_CHARS + 1] = {};
    DWORD type = 0;
    DWORD size = BT_NAME_READ_BYTES;
    const LONG status =
        RegQueryValueExW(key, u"name", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    if (status != ERROR_SUCCESS || type != REG_SZ) value[0] = 0;
    CopyCut(field, BT_NAME_CHARS, value);
}

// Reads a 32-bit number; false when the value is missing or is not exactly a REG_DWORD.
bool ReadNumber(HKEY key, const WCHAR* name, DWORD* out) {
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof(value);
    const LONG status =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return false;
    *out = value;
    return true;
}

enum class Walk { Next, Stop };

// One paired device: its record, then its services.
Walk ReadDevice(const std::u16string& path, const WCHAR* keyName, BTDeviceTable* table) {
    if (table->count >= BT_MAX_DEVICES) return Walk::Stop;
    HKEY device = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (path + keyName).c_str(), 0, KEY_READ, &device) !=
        ERROR_SUCCESS) {
        return Walk::Stop;
    }
    WCHAR name[BT_NAME_CHARS];
    ReadName(device, name);
    DWORD classOfDevice = 0;
    if (!ReadNumber(device, u"class", &classOfDevice)) {
        RegCloseKey(device);
        return Walk::Stop;
    }
    DecodeCOD(classOfDevice);
    if (!IsHID_BTHeadset(classOfDevice)) {
        RegCloseKey(device);
        return Walk::Stop;
    }
    BTDevice& record = table->devices[table->count];
    CopyCut(record.name, BT_NAME_CHARS, name);
    CopyCut(record.keyName, BT_KEY_NAME_CHARS, keyName);
    record.classOfDevice = classOfDevice;
    table->count += 1;
    RegCloseKey(device);

    BTRRParse(ce::Format(u"%s%s\\Services\\", path, keyName).c_str(), 1, table);
    return Walk::Next;
}

// One service of the device added last.
Walk ReadService(const std::u16string& path, const WCHAR* keyName, BTDeviceTable* table) {
    if (table->count == 0) return Walk::Stop;
    BTDevice& device = table->devices[table->count - 1];
    if (device.serviceCount >= BT_MAX_SERVICES) return Walk::Stop;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (path + keyName).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return Walk::Next;
    }
    BTService& service = device.services[device.serviceCount];
    ReadName(key, service.name);
    ReadNumber(key, u"enabled", &service.enabled);
    CopyCut(service.keyText, BT_NAME_CHARS, ce::Format(u"{%s}", keyName).c_str());
    RegCloseKey(key);

    service.isHandsfree = _wcsicmp(service.keyText, HandsfreeServiceText()) == 0 ? 1 : 0;
    service.isAudioSink = _wcsicmp(service.keyText, AudioSinkServiceText()) == 0 ? 1 : 0;
    if (service.isHandsfree && device.audioType != AUDIO_TYPE_STEREO) {
        device.audioType = AUDIO_TYPE_HANDSFREE;
    }
    if (service.isAudioSink) device.audioType = AUDIO_TYPE_STEREO;
    device.serviceCount += 1;
    return Walk::Next;
}

}  // namespace

const WCHAR* HandsfreeServiceText() {
    static const std::u16string text = BracedText(kHandsfreeServiceClass);
    return text.c_str();
}

const WCHAR* AudioSinkServiceText() {
    static const std::u16string text = BracedText(kAudioSinkServiceClass);
    return text.c_str();
}

int BTRRParse(const WCHAR* path, int level, BTDeviceTable* table) {
    HKEY key = nullptr;
    if (path == nullptr || table == nullptr ||
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return 0;
    }
    const std::u16string base = path;
    for (DWORD index = 0;; ++index) {
        WCHAR keyName[kKeyNameChars] = {};
        DWORD chars = kKeyNameChars;
        const LONG status =
            RegEnumKeyExW(key, index, keyName, &chars, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        // A name that does not fit is this subkey's own trouble: skip it. Any other failure
        // (the key was deleted under the walk, the store failed) would repeat at every index.
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        const Walk next =
            level == 0 ? ReadDevice(base, keyName, table) : ReadService(base, keyName, table);
        if (next == Walk::Stop) break;
    }
    RegCloseKey(key);
    return 1;
}
