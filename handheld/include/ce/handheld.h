// Controls of the simulated handheld itself, outside the platform API: which device this
// process belongs to, which program it is, the device profile, and the clock that tests
// replace. The handheld command, the device server and tests use it; the deliverables never do.
#pragma once

#include <ce/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace ce {

// A Bluetooth device around the handheld, as the profile ("[bluetooth]" lines "device = ...")
// and `handheld bt add` describe it; the device server's stack keeps it from then on.
struct BluetoothDeviceEntry {
    uint64_t address = 0;  // the 48-bit device address
    std::u16string name;   // at most kMaxBluetoothNameBytes of UTF-8
    DWORD deviceClass = kDefaultBluetoothClass;
    // Service class identifiers, upper case, without braces, each listed once.
    std::vector<std::u16string> services;
    bool inRange = true;
    bool authSucceeds = true;  // whether the device accepts authentication
    bool paired = false;       // paired when the device starts

    // A wearable headset of the Audio/Video major class offering audio and rendering.
    static constexpr DWORD kDefaultBluetoothClass = 0x240404;
};
// The service class identifiers the stack acts on, as they name the registry's service keys.
inline constexpr const char16_t* kHandsfreeServiceId = u"0000111E-0000-1000-8000-00805F9B34FB";
inline constexpr const char16_t* kAudioSinkServiceId = u"0000110B-0000-1000-8000-00805F9B34FB";
inline constexpr const char16_t* kHeadsetServiceId = u"00001108-0000-1000-8000-00805F9B34FB";
inline constexpr const char16_t* kRemoteControlServiceId = u"0000110E-0000-1000-8000-00805F9B34FB";

inline constexpr size_t kMaxBluetoothNameBytes = 248;  // as long as a Bluetooth name can be
inline constexpr size_t kMaxBluetoothServices = 32;    // per device
inline constexpr size_t kMaxBluetoothDevices = 32;     // around one handheld

// A whole-word unsigned number, decimal or 0x hexadecimal, no larger than max; false for
// anything else (a sign, a blank, a second prefix, a number past max). The handheld command's
// arguments and the device's own files write numbers so.
bool ParseUnsigned(std::string_view text, uint32_t max, uint32_t& value);

// A device address as text: exactly 12 hexadecimal digits of either case.
bool ParseBluetoothAddress(std::string_view text, uint64_t& address);
// 12 upper-case hexadecimal digits, most significant first.
std::string BluetoothAddressText(uint64_t address);
// A class of device: decimal or 0x hexadecimal, at most 24 bits.
bool ParseBluetoothClass(std::string_view text, DWORD& value);
// A comma-separated list of services: the short names hf (Handsfree), a2dp (AudioSink), hs
// (Headset), avrcp (A/V remote control), or full identifiers such as
// 00001101-0000-1000-8000-00805F9B34FB (braces optional). Duplicates are listed once; false with a
// message naming the first word that is neither.
bool ParseBluetoothServices(std::string_view list, std::vector<std::u16string>& ids,
                            std::string& error);
// The name the stack gives a service ("Handsfree", "Advanced Audio", ...): the identifier
// itself for services without a short name.
std::u16string BluetoothServiceName(std::u16string_view id);
// The short name of a service (hf, a2dp, hs, avrcp), else the identifier in UTF-8.
std::string BluetoothServiceShortName(std::u16string_view id);
// One device line of the profile:
//   ADDRESS NAME [class=N] [services=LIST] [out-of-range] [auth-fails] [paired]
// NAME is one word or a text in double quotes; N is decimal or 0x hexadecimal (24 bits).
bool ParseBluetoothDeviceLine(std::string_view line, BluetoothDeviceEntry& out, std::string& error);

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
    // The Bluetooth devices around the device when it starts ([bluetooth] device=..., one line
    // each, see ParseBluetoothDeviceLine; at most kMaxBluetoothDevices, addresses unique).
    std::vector<BluetoothDeviceEntry> bluetoothDevices;
};
// The profile of the current device, read once on first use (ReloadProfile reads it again).
const DeviceProfile& Profile();
void ReloadProfile();
// The profile of the device at deviceRoot (the server's own device); the defaults when it has
// none, and, with a message on standard error, when it is malformed.
DeviceProfile ReadProfileAt(const std::string& deviceRoot);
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

// The program's entry reports the code WinMain returned to the device server just before the
// process ends, so that GetExitCodeProcess gives all 32 bits of it (the host keeps 8).
void ReportExitCode(int exitCode);
// The program's entry makes the program end when its connection to the device server breaks:
// one line on standard error (the server's log), WM_QUIT from every message loop, and the
// process ends half a second later if it still runs.
void EndWithTheServer();

// The Bluetooth devices as the platform's Bluetooth settings see them.
struct BluetoothDeviceSeen {
    uint64_t address = 0;
    std::u16string name;
    bool paired = false;
    bool inRange = false;
};
// Every device the stack knows, in the order they came; false without a device server.
bool ListBluetoothDevices(std::vector<BluetoothDeviceSeen>& devices);
// Pairs (pair true) or unpairs a device, as a tap in the settings does: the stack's error
// number (ERROR_TIMEOUT out of range, ERROR_SERVICE_NOT_ACTIVE with the radio off, ...).
DWORD PairBluetoothDevice(uint64_t address, bool pair);

// The phone's speakerphone (0 off, 1 on), kept by the device server, for the platform's
// phone-services library ("\windows\ossvcs.dll"). ERROR_SUCCESS; ERROR_INVALID_PARAMETER for
// another mode; ERROR_SERVICE_NOT_ACTIVE without a device server; or the fault the test bench
// armed.
DWORD GetSpeakerphoneMode(DWORD& mode);
DWORD SetSpeakerphoneMode(DWORD mode);

// GetTickCount's source. Tests install a fake clock; nullptr restores the real one.
using TickSource = DWORD (*)();
void SetTickSource(TickSource source);

}  // namespace ce
