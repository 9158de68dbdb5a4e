// The paired audio devices as the platform's paired-device registry lists them: a fixed table of
// up to 10 devices with up to 20 services each, filled by a walk of the registry keys.
//
// The registry is outside input: a device's values may have any type and any length, and its
// key names need not be Bluetooth addresses. The walk reads only what fits its fields, stops at
// the table's limits and never writes past a record.
#pragma once

#include <ce/types.h>

// Where the platform keeps one key per paired device, named by its address.
inline constexpr WCHAR PAIRED_DEVICES_KEY[] = u"software\\microsoft\\bluetooth\\device\\";

inline constexpr int BT_MAX_DEVICES = 10;
inline constexpr int BT_MAX_SERVICES = 20;
inline constexpr int BT_NAME_CHARS = 200;         // 199 characters and the terminating zero
inline constexpr int BT_KEY_NAME_CHARS = 30;      // 29 characters and the terminating zero
inline constexpr DWORD BT_NAME_READ_BYTES = 400;  // the most of a "name" value that is read

// What a device offers, from the services seen.
inline constexpr DWORD AUDIO_TYPE_NONE = 0;       // neither hands-free nor audio sink
inline constexpr DWORD AUDIO_TYPE_HANDSFREE = 1;  // hands-free and no audio sink
inline constexpr DWORD AUDIO_TYPE_STEREO = 2;     // an audio sink

struct BTService {
    WCHAR keyText[BT_NAME_CHARS];  // "{" + service key name + "}", cut to fit
    WCHAR name[BT_NAME_CHARS];     // the service's "name" value
    DWORD enabled;                 // the service's "enabled" value; 0 = disabled
    BYTE isHandsfree;              // the key names the Handsfree service class
    BYTE isAudioSink;              // the key names the AudioSink service class
};

struct BTDevice {
    WCHAR name[BT_NAME_CHARS];         // the device's "name" value; empty when unreadable
    WCHAR keyName[BT_KEY_NAME_CHARS];  // the device's key name, its address, cut to fit
    DWORD classOfDevice;               // the device's "class" value
    BTService services[BT_MAX_SERVICES];
    DWORD serviceCount;
    DWORD audioType;  // AUDIO_TYPE_ value
    BYTE inRange;     // the signal-strength probe of this refresh answered
};

struct BTDeviceTable {
    BTDevice devices[BT_MAX_DEVICES];
    DWORD count;
};

// The paired devices found by the latest refresh; refresh lock only.
extern BTDeviceTable g_Devices;

// Walks the key at path under HKEY_LOCAL_MACHINE. Level 0: each subkey is a device; the walk
// ends at the first device key that cannot be opened, has no 32-bit "class" value, or is not
// an Audio/Video device, and when the table is full. Level 1: each subkey is a service of the
// device added last; services past 20 are not read. Returns 0 when the key at path cannot be
// opened, else 1.
int BTRRParse(const WCHAR* path, int level, BTDeviceTable* table);

// The braced texts of the two service classes the monitor switches, in upper case.
const WCHAR* HandsfreeServiceText();  // "{0000111E-0000-1000-8000-00805F9B34FB}"
const WCHAR* AudioSinkServiceText();  // "{0000110B-0000-1000-8000-00805F9B34FB}"
