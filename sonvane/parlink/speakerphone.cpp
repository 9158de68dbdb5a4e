// ToggleSpeakerphone: on Pocket PC 2003 (major version 4 and lower) through a wave driver
// message to the wave device "WAV1:", on later versions through the phone-services library.
#include "parlink.h"
#include "parlink_log.h"

#include <ce/files.h>
#include <ce/module.h>
#include <ce/threads.h>
#include <ce/wave.h>

namespace {

// Switches the speakerphone to its other state and reports 0 or 10. The export picks one helper by
// the system's major version, and each helper releases what it opened before it returns a plain
// success flag. No mode is remembered between calls.
constexpr DWORD kLastWaveDeviceVersion = 4;
constexpr DWORD kSpeakerphoneFailed = 10;

bool ToggleThroughWaveDevice() {
    HANDLE device = CreateFileW(WAV_SPEAKERPHONE_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE, 0,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    // CreateFileW signals failure with this value, not null, so a null test would miss it.
    if (device == INVALID_HANDLE_VALUE) return false;
    WAV_DRIVER_MESSAGE request{0, WAVDM_TOGGLE_SPEAKERPHONE, 0, 0, 0};
    DWORD answer = 0;  // not read
    DWORD returned = 0;
    const BOOL done = DeviceIoControl(device, IOCTL_WAV_MESSAGE, &request, sizeof(request), &answer,
                                      sizeof(answer), &returned, nullptr);
    CloseHandle(device);
    return done != FALSE;
}

bool ToggleThroughPhoneServices() {
    HMODULE services = LoadLibraryW(PHONE_SERVICES_LIBRARY);
    if (services == nullptr) return false;
    auto getMode = reinterpret_cast<PFN_GET_SPEAKERPHONE_MODE>(
        GetProcAddressW(services, MAKEINTRESOURCE(PHONE_SERVICES_GET_SPEAKERPHONE_ORDINAL)));
    auto setMode = reinterpret_cast<PFN_SET_SPEAKERPHONE_MODE>(
        GetProcAddressW(services, MAKEINTRESOURCE(PHONE_SERVICES_SET_SPEAKERPHONE_ORDINAL)));
    // Stays 0 when the getter is missing; the setter is still called, with the mode chosen from
    // that 0.
    DWORD mode = 0;
    if (getMode != nullptr) getMode(&mode);
    ParlinkLog(u"SPK 2005 current mode:%d", mode);
    // A setter that reports failure has not switched anything.
    const bool switched =
        setMode != nullptr &&
        SUCCEEDED(setMode(mode == SPEAKERPHONE_OFF ? SPEAKERPHONE_ON : SPEAKERPHONE_OFF));
    // Both function pointers lead into this library, so it is released only after the last call
    // through them.
    FreeLibrary(services);
    return switched;
}

}  // namespace

extern "C" PARLINK_EXPORT LONG ToggleSpeakerphone(void) {
    const DWORD major = GetOSMajorVersion();
    // Major version 4 takes the wave device, 5 the library; a failure in one does not try the
    // other.
    const bool switched =
        major <= kLastWaveDeviceVersion ? ToggleThroughWaveDevice() : ToggleThroughPhoneServices();
    const LONG result = switched ? 0 : kSpeakerphoneFailed;
    ParlinkLog(u"ToggleSpeakerphone, OSMajVer:%d, res:%d", major, result);
    return result;
}
