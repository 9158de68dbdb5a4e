// Controls of the simulated handheld itself, outside the platform API: which device this
// process belongs to, which program it is, the device profile, and the clock that tests
// replace. The handheld command, the device server and tests use it; the deliverables never do.
#pragma once

#include <ce/types.h>

#include <string>

namespace ce {

// The device root: set explicitly (the handheld command's --root, a test's temporary device),
// else the environment variable HANDHELD_ROOT, else ./device. Returned as an absolute host path.
void SetDeviceRoot(const std::string& hostPath);
std::string DeviceRoot();

// The running program's device path ("\Program Files\Sonvane\main.exe"), reported by
// GetModuleFileNameW(NULL, ...). Found from the executable's place inside the device's fs/,
// else from the environment variable HANDHELD_PROGRAM; tests may set it directly.
void SetModulePath(const std::u16string& devicePath);
std::u16string ModulePath();

// The device profile (device.ini in the device root). Unknown keys and sections are ignored,
// missing ones take the defaults below (a QVGA Pocket PC with a phone).
struct DeviceProfile {
    int screenWidth = 240;
    int screenHeight = 320;
    std::u16string platformType = u"PocketPC";  // SPI_GETPLATFORMTYPE
    DWORD osMajor = 4;
    DWORD osMinor = 21;
    WORD languageId = 0x0409;              // GetSystemDefaultLangID
    bool phone = true;                     // a cellular module is present
    COLORREF highlightColor = 0x00C56A31;  // GetSysColor(COLOR_HIGHLIGHT)
    COLORREF windowColor = 0x00FFFFFF;     // GetSysColor(COLOR_WINDOW)
    // The Bluetooth radio's mode when the device starts ([bluetooth] radio=off|on|discoverable):
    // 0 off, 1 on (connectable), 2 discoverable, as BthGetMode reports it.
    DWORD bluetoothRadio = 1;
};
// The profile of the current device, read once on first use (ReloadProfile reads it again).
const DeviceProfile& Profile();
void ReloadProfile();
// Parses profile text; false with a message when a known key has a malformed value.
bool ParseProfile(const std::string& text, DeviceProfile& out, std::string& error);

// Device paths ("\Program Files\App\x.dat") to host paths inside the device's fs/ folder:
// exact names first, then a case-insensitive match in each folder; doubled separators are
// accepted; ".." past the root or a symbolic link that leads outside fs/ is refused with
// ERROR_ACCESS_DENIED. The host path may name something that does not exist yet (its last
// part keeps the spelling asked for). False with the error number otherwise.
bool MapDevicePath(const std::u16string& devicePath, std::string& hostPath, DWORD& error);
// The device path of a host path inside fs/; false when it lies outside.
bool DevicePathFromHost(const std::string& hostPath, std::u16string& devicePath);

// GetTickCount's source. Tests install a fake clock; nullptr restores the real one.
using TickSource = DWORD (*)();
void SetTickSource(TickSource source);

}  // namespace ce
