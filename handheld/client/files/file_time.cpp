// Host file times and modes as the handheld reports them.
#include "files/file_time.h"

#include <ce/files.h>

namespace ce::files {

// Converts stat results to handheld values: times become 100-nanosecond ticks counted from 1601,
// so Unix second 0 gives 116444736000000000, and modes become one attribute, with folders decided
// first.
FILETIME FileTimeOf(const timespec& t) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    int64_t ticks =
        (static_cast<int64_t>(t.tv_sec) + kSecondsFrom1601To1970) * 10000000LL + t.tv_nsec / 100;
    // A time before 1601 becomes 0, as the unsigned cast would turn it into a huge one.
    if (ticks < 0) ticks = 0;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return ft;
}

DWORD AttributesOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

}  // namespace ce::files
