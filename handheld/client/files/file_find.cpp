// FindFirstFileW / FindNextFileW / FindClose: listing one folder of the device.
//
// The listing is read completely when the search starts and kept in the find handle, sorted by
// name, so that deleting entries while walking them (as the installer does) is safe.
// The entries "." and ".." are never reported, unlike on some file systems of the handheld:
// callers that skip them keep working and callers that would recurse into them cannot loop.
#include <ce/files.h>
#include <ce/handheld.h>
#include <ce/wstring.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "device/device_internal.h"
#include "files/file_time.h"
#include "files/host_error.h"

namespace {

struct FindState {
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

std::mutex g_lock;
std::unordered_set<FindState*> g_open;

bool HasWildcard(std::u16string_view s) {
    return s.find_first_of(u"*?") != std::u16string_view::npos;
}

// Wildcard match without case: * is any run of characters, ? exactly one.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
    size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' || ce::FoldCase(pattern[p]) == ce::FoldCase(name[n]))) {
            ++p, ++n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// Fills one entry from the host file; false when it is not to be reported (a name that is not
// valid text or too long for cFileName, or a link that leads outside the device).
bool Describe(const std::string& folder, const std::string& name, const std::string& fsRoot,
              WIN32_FIND_DATAW& data) {
    std::u16string wide;
    if (!ce::TryFromUtf8(name, wide) || wide.size() >= MAX_PATH) return false;
    std::string full = folder + "/" + name;
    struct stat st {};
    if (lstat(full.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(full.c_str(), resolved) == nullptr) return false;
        std::string target = resolved;
        if (target != fsRoot && target.compare(0, fsRoot.size() + 1, fsRoot + "/") != 0)
            return false;
        if (stat(full.c_str(), &st) != 0) return false;
    }
    data = WIN32_FIND_DATAW{};
    data.dwFileAttributes = ce::files::AttributesOf(st);
    data.ftCreationTime = ce::files::FileTimeOf(st.st_mtim);
    data.ftLastAccessTime = ce::files::FileTimeOf(st.st_atim);
    data.ftLastWriteTime = ce::files::FileTimeOf(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
        uint64_t size = static_cast<uint64_t>(st.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size);
    }
    std::copy(wide.begin(), wide.end(), data.cFileName);
    data.cFileName[wide.size()] = 0;
    return true;
}

bool IsFindHandle(FindState* state) {
    return g_open.count(state) != 0;
}

}  // namespace

extern "C" HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (pattern == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string_view whole(pattern);
    size_t cut = whole.find_last_of(u"\\/");
    std::u16string folder(cut == std::u16string_view::npos ? u"" : whole.substr(0, cut));
    std::u16string_view last = cut == std::u16string_view::npos ? whole : whole.substr(cut + 1);
    if (HasWildcard(folder)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    std::string hostFolder;
    if (!ce::files::MapArgument(folder.empty() ? u"\\" : folder.c_str(), hostFolder)) {
        return INVALID_HANDLE_VALUE;
    }
    struct stat st {};
    if (stat(hostFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (last.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // "*.*" means every entry, with or without a dot in its name.
    std::u16string_view wanted = last == u"*.*" ? std::u16string_view(u"*") : last;

    DIR* dir = opendir(hostFolder.c_str());
    if (dir == nullptr) {
        SetLastError(ce::files::ErrorFromErrno(errno, hostFolder));
        return INVALID_HANDLE_VALUE;
    }
    const std::string fsRoot = ce::device::FsRoot();
    auto state = std::make_unique<FindState>();
    bool folderEmpty = true;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        folderEmpty = false;
        WIN32_FIND_DATAW found;
        if (!Describe(hostFolder, name, fsRoot, found)) continue;
        if (!Matches(wanted, found.cFileName)) continue;
        state->entries.push_back(found);
    }
    closedir(dir);

    if (state->entries.empty()) {
        SetLastError(folderEmpty && HasWildcard(last) ? ERROR_NO_MORE_FILES : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(state->entries.begin(), state->entries.end(),
              [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
                  int byFold = _wcsicmp(a.cFileName, b.cFileName);
                  return byFold != 0 ? byFold < 0 : wcscmp(a.cFileName, b.cFileName) < 0;
              });
    *data = state->entries[0];
    state->next = 1;
    std::lock_guard<std::mutex> lock(g_lock);
    FindState* raw = state.release();
    g_open.insert(raw);
    SetLastError(ERROR_SUCCESS);
    return raw;
}

extern "C" BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto* state = static_cast<FindState*>(find);
    if (!IsFindHandle(state) || data == nullptr) {
        SetLastError(data == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (state->next >= state->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = state->entries[state->next++];
    return TRUE;
}

extern "C" BOOL FindClose(HANDLE find) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto* state = static_cast<FindState*>(find);
    if (!IsFindHandle(state)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    g_open.erase(state);
    delete state;
    return TRUE;
}
