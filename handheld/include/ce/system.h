// System information: tick count, local and universal time, memory status, language ids,
// OS version and platform type.
#pragma once

#include <ce/types.h>

typedef WORD LANGID;

// Memory figures in bytes; figures above 4 GB are reported as 0xFFFFFFFF.
struct MEMORYSTATUS {
    DWORD dwLength;      // sizeof(MEMORYSTATUS), set by the platform
    DWORD dwMemoryLoad;  // per cent of physical memory in use
    DWORD dwTotalPhys;
    DWORD dwAvailPhys;
    DWORD dwTotalPageFile;
    DWORD dwAvailPageFile;
    DWORD dwTotalVirtual;
    DWORD dwAvailVirtual;
};
typedef MEMORYSTATUS* LPMEMORYSTATUS;

#define VER_PLATFORM_WIN32_CE 3

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;  // must be sizeof(OSVERSIONINFOW)
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
typedef OSVERSIONINFOW* LPOSVERSIONINFOW;
typedef OSVERSIONINFOW OSVERSIONINFO;

#define SPI_GETPLATFORMTYPE 257

extern "C" {

// Milliseconds since the device started; wraps after 49.7 days. Tests replace the clock with
// ce::SetTickSource.
DWORD GetTickCount(void);
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);  // UTC
void GlobalMemoryStatus(LPMEMORYSTATUS status);
LANGID GetSystemDefaultLangID(void);  // the device profile's language
LANGID GetUserDefaultLangID(void);
// The device profile's OS version; FALSE with ERROR_INVALID_PARAMETER when the size field is
// not set to the size of the record.
BOOL GetVersionExW(LPOSVERSIONINFOW info);
// SPI_GETPLATFORMTYPE copies the platform type ("PocketPC") with its zero into buffer, whose
// size in bytes is param; FALSE with ERROR_INSUFFICIENT_BUFFER when it does not fit. Other
// actions give FALSE with ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID buffer, UINT winIni);

}  // extern "C"
