// Crash-safe replacement of a whole file (temporary file + rename).
#include "file_replace.h"

#include <ce/files.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

// Two processes (`main` and the monitor) may save the same file at the same moment, so each
// save writes its own temporary file: the target name plus a random suffix.
std::u16string TemporaryNameFor(const WCHAR* path) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    unsigned long long suffix = generator();
    std::u16string name(path);
    name += u".";
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(suffix >> shift) & 0xF];
    name += u".tmp";
    return name;
}

bool WriteWhole(const WCHAR* path, const void* data, size_t size) {
    FILE* file = _wfopen(path, u"wb");
    if (file == nullptr) return false;
    bool written = fwrite(data, 1, size, file) == size;
    written = fflush(file) == 0 && written;
    written = fclose(file) == 0 && written;
    return written;
}

}  // namespace

bool ReplaceFileContents(const WCHAR* path, const void* data, size_t size, DWORD moveFlags) {
    if (path == nullptr || path[0] == 0 || (data == nullptr && size != 0)) return false;
    std::u16string temporary = TemporaryNameFor(path);
    if (!WriteWhole(temporary.c_str(), data, size)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    if (!MoveFileExW(temporary.c_str(), path, moveFlags | MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}
