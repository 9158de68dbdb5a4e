// The library's version text and the platform's major version number.
#include "parlink.h"

#include <ce/system.h>

namespace {

constexpr WCHAR kVersionText[] = u"Parlink v1.0 http://www.kavrel.example/support";

}  // namespace

extern "C" {

// Copies at most size units: the rest of a longer buffer is zero-filled, a shorter one gets no
// terminating zero.
PARLINK_EXPORT WCHAR* GetLibVersion(WCHAR* buffer, DWORD size) {
    if (buffer == nullptr) return nullptr;
    bool ended = false;
    for (DWORD i = 0; i < size; ++i) {
        if (!ended && kVersionText[i] == 0) ended = true;
        buffer[i] = ended ? 0 : kVersionText[i];
    }
    return buffer;
}

PARLINK_EXPORT DWORD GetOSMajorVersion(void) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExW(&info)) return 0;
    return info.dwMajorVersion;
}

}  // extern "C"
