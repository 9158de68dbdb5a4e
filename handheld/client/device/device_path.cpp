// Device paths ("\Program Files\App\x.dat") to host paths inside the device's fs/ folder and
// back. Device paths are case-insensitive and can never leave fs/: ".." is applied to the
// device path itself before anything is looked up, and every symbolic link met on the way is
// resolved and must land inside fs/ again.
#include <ce/handheld.h>
#include <ce/wstring.h>

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "device/device_internal.h"

namespace ce {
namespace {

bool IsInside(const std::string& root, const std::string& path) {
    if (path == root) return true;
    if (root == "/") return !path.empty() && path[0] == '/';
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

// The entry of folder whose name matches name ignoring ASCII case; when several do (possible
// on Linux, never on the handheld) the smallest name wins so the choice is stable.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string& found) {
    std::u16string wanted;
    if (!TryFromUtf8(name, wanted)) return false;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool any = false;
    while (dirent* entry = readdir(dir)) {
        std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        std::u16string wide;
        if (!TryFromUtf8(candidate, wide) || !EqualsIgnoreCase(wide, wanted)) continue;
        if (!any || candidate < found) found = candidate;
        any = true;
    }
    closedir(dir);
    return any;
}

}  // namespace

bool MapDevicePath(const std::u16string& devicePath, std::string& hostPath, DWORD& error) {
    std::string utf8;
    if (devicePath.find(u'\0') != std::u16string::npos || !TryToUtf8(devicePath, utf8)) {
        error = ERROR_INVALID_NAME;
        return false;
    }

    // Apply "." and ".." to the device path first: ".." means the device's parent folder
    // whatever links the host path goes through.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= utf8.size()) {
        size_t end = utf8.find_first_of("\\/", start);
        if (end == std::string::npos) end = utf8.size();
        std::string part = utf8.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) {
                error = ERROR_ACCESS_DENIED;
                return false;
            }
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }

    const std::string fs = device::FsRoot();
    std::string current = fs;
    bool exists = true;
    for (const std::string& part : parts) {
        if (!exists) {
            current += "/" + part;  // below a missing folder: keep the spelling asked for
            continue;
        }
        std::string candidate = current + "/" + part;
        struct stat st {};
        if (lstat(candidate.c_str(), &st) != 0) {
            std::string onDisk;
            if (!FindIgnoringCase(current, part, onDisk) ||
                lstat((current + "/" + onDisk).c_str(), &st) != 0) {
                current = candidate;
                exists = false;
                continue;
            }
            candidate = current + "/" + onDisk;
        }
        if (S_ISLNK(st.st_mode)) {
            char resolved[PATH_MAX];
            // A dangling link is refused too: creating a file through it could land anywhere.
            if (realpath(candidate.c_str(), resolved) == nullptr || !IsInside(fs, resolved)) {
                error = ERROR_ACCESS_DENIED;
                return false;
            }
            candidate = resolved;
        }
        current = candidate;
    }
    hostPath = current;
    error = ERROR_SUCCESS;
    return true;
}

bool DevicePathFromHost(const std::string& hostPath, std::u16string& devicePath) {
    if (hostPath.empty()) return false;
    std::string path;
    char resolved[PATH_MAX];
    if (realpath(hostPath.c_str(), resolved) != nullptr) {
        path = resolved;
    } else {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::absolute(hostPath, ec).lexically_normal();
        if (ec) return false;
        std::string parent = p.parent_path().string();
        if (realpath(parent.c_str(), resolved) != nullptr) {
            path = std::string(resolved) + "/" + p.filename().string();
        } else {
            path = p.string();
        }
        while (path.size() > 1 && path.back() == '/') path.pop_back();
    }
    const std::string fs = device::FsRoot();
    if (!IsInside(fs, path)) return false;
    std::u16string rest;
    if (!TryFromUtf8(path.substr(fs.size()), rest)) return false;
    for (char16_t& c : rest) {
        if (c == u'/') c = u'\\';
    }
    devicePath = rest.empty() ? u"\\" : rest;
    return true;
}

}  // namespace ce
