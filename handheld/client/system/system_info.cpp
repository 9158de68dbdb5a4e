// Language ids, OS version and platform type, all from the device profile.
#include <ce/handheld.h>
#include <ce/system.h>

#include <cstring>

// Answers queries about the system from the device profile, plus a few fixed values; both language
// calls return the same id. The calls that fill a caller's buffer check its size first, and on
// failure set the last error and return FALSE without writing to it.
extern "C" LANGID GetSystemDefaultLangID(void) {
    return ce::Profile().languageId;
}

extern "C" LANGID GetUserDefaultLangID(void) {
    return ce::Profile().languageId;
}

extern "C" BOOL GetVersionExW(LPOSVERSIONINFOW info) {
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ce::DeviceProfile& profile = ce::Profile();
    info->dwMajorVersion = profile.osMajor;
    info->dwMinorVersion = profile.osMinor;
    info->dwBuildNumber = 0;
    info->dwPlatformId = VER_PLATFORM_WIN32_CE;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    return TRUE;
}

extern "C" BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID buffer, UINT) {
    if (action != SPI_GETPLATFORMTYPE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string& type = ce::Profile().platformType;
    // param is compared in bytes, terminator included: a type of 8 units needs (8 + 1) * 2 = 18.
    size_t bytes = (type.size() + 1) * sizeof(WCHAR);
    if (buffer == nullptr || param < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, type.c_str(), bytes);
    return TRUE;
}
