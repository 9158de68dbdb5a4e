// Crash-safe replacement of a whole file (temporary file + rename) and the removal of the
// temporary files that interrupted saves left behind.
#include "file_replace.h"

#include <ce/files.h>
#include <ce/process.h>
#include <ce/threads.h>
#include <ce/wstring.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>

namespace {

constexpr std::u16string_view kTemporaryEnd = u".tmp";
constexpr size_t kSuffixDigits = 16;

// Two processes (`main` and the monitor) may save the same file at the same moment, so each
// save writes its own temporary file: the target name, the writer's process id and a random
// suffix.
std::u16string TemporaryNameFor(const WCHAR* path) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    unsigned long long suffix = generator();
    std::u16string name(path);
    name += u"." + ce::FromUtf8(std::to_string(GetCurrentProcessId())) + u".";
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(suffix >> shift) & 0xF];
    name += kTemporaryEnd;
    return name;
}

// The writer's process id from what follows "<target>" in a temporary name
// (".<pid>.<16 hex>.tmp"); 0 for ".<16 hex>.tmp", the names of saves made before names carried
// a process id. False for anything else, which is never touched.
bool WriterOf(std::u16string_view rest, DWORD& writer) {
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    auto isHex = [&](char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'f'); };
    if (rest.size() < 1 + kSuffixDigits + kTemporaryEnd.size() || rest[0] != u'.' ||
        !rest.ends_with(kTemporaryEnd)) {
        return false;
    }
    rest.remove_suffix(kTemporaryEnd.size());
    for (char16_t c : rest.substr(rest.size() - kSuffixDigits)) {
        if (!isHex(c)) return false;
    }
    rest.remove_suffix(kSuffixDigits);  // leaves "." or ".<pid>."
    writer = 0;
    if (rest == u".") return true;
    rest = rest.substr(1);
    if (rest.size() < 2 || rest.size() > 11 || rest.back() != u'.') return false;
    rest.remove_suffix(1);
    unsigned long long pid = 0;
    for (char16_t c : rest) {
        if (!isDigit(c)) return false;
        pid = pid * 10 + static_cast<unsigned>(c - u'0');
    }
    if (pid == 0 || pid > 0xFFFFFFFFull) return false;
    writer = static_cast<DWORD>(pid);
    return true;
}

bool WriterRuns(DWORD writer) {
    if (writer == 0) return false;
    if (writer == GetCurrentProcessId()) return true;  // another thread's save, in progress
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, writer);
    if (process == nullptr) return false;
    CloseHandle(process);
    return true;
}

// Removes the temporary files of path whose writer no longer runs: a save in progress in a
// running process keeps its file.
void RemoveLeftoverTemporaries(const WCHAR* path) {
    std::u16string_view target(path);
    size_t slash = target.find_last_of(u'\\');
    std::u16string folder(slash == std::u16string_view::npos ? u"" : target.substr(0, slash + 1));
    std::u16string_view targetName =
        slash == std::u16string_view::npos ? target : target.substr(slash + 1);
    std::u16string pattern =
        folder + std::u16string(targetName) + u".*" + std::u16string(kTemporaryEnd);
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        // The listing matched the target's name without case: what follows it decides.
        const std::u16string name(found.cFileName);
        DWORD writer = 0;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            name.size() > targetName.size() &&
            WriterOf(std::u16string_view(name).substr(targetName.size()), writer) &&
            !WriterRuns(writer)) {
            DeleteFileW((folder + name).c_str());
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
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
    RemoveLeftoverTemporaries(path);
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
