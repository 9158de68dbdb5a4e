// Controls of the simulated handheld itself, outside the platform API: which device this
// process belongs to, which program it is, the device profile, and the clock that tests
// replace. The handheld command, the device server and tests use it; the deliverables never do.
#pragma once

#include <ce/types.h>

#include <string>
#include <vector>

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

// A line device of the phone module ([phone] line=...): its name and what it carries.
struct LineDeviceProfile {
    std::u16string name = u"Cellular Line";
    DWORD bearerModes = 0x01;  // LINEBEARERMODE_ bits: voice
    DWORD maxRate = 9600;      // bits per second
    DWORD mediaModes = 0x14;   // LINEMEDIAMODE_ bits: interactive voice and data modem
};

// The identity texts of the phone module (lineGetGeneralInfo); an empty text is one the module
// does not have.
struct PhoneIdentity {
    std::u16string manufacturer = u"Handheld";
    std::u16string model = u"Simulated GSM Module";
    std::u16string revision = u"1.0";
    std::u16string serialNumber = u"356938035643809";
    std::u16string subscriberNumber = u"+15550100";
};

// The network registration states by name, as profiles and `handheld phone register` spell
// them: LINEREGSTATUS_ values 1 to 8 in this order.
inline constexpr const char* kRegistrationNames[] = {
    "unknown", "denied", "unregistered", "attempting", "home", "roaming", "digital", "analog"};

// The phone module ([phone] section; see data/profiles/README.md). A device without a phone
// module ([system] phone=0) has no line devices whatever this section says.
struct PhoneProfile {
    // Line devices in device-id order; the default is one "Cellular Line".
    std::vector<LineDeviceProfile> lines = {LineDeviceProfile{}};
    DWORD ringPeriodMs = 4000;  // between rings of an offered call; 0xFFFFFFFF: no rings
    DWORD replyDelayMs = 5;     // before an asynchronous request's reply; 0xFFFFFFFF: withheld
    bool radioOn = true;
    DWORD registration = 5;      // LINEREGSTATUS_ (5: home network)
    DWORD signalLevel = 0xC000;  // 0 to 65535
    std::u16string operatorName = u"Handheld Mobile";
    PhoneIdentity identity;
};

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
    PhoneProfile phoneModule;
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
