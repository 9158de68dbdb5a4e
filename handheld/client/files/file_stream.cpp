// _wfopen: stdio streams on device files.
#include <ce/files.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "files/host_error.h"

namespace {

// The stdio mode for a handheld mode: r, w or a, then any of +, b and t. Text mode ("t") has no
// meaning on Linux and is dropped.
bool TranslateMode(const WCHAR* mode, std::string& out) {
    if (mode == nullptr || (mode[0] != u'r' && mode[0] != u'w' && mode[0] != u'a')) return false;
    out.assign(1, static_cast<char>(mode[0]));
    for (const WCHAR* m = mode + 1; *m; ++m) {
        if (*m == u'+' || *m == u'b') {
            if (out.find(static_cast<char>(*m)) != std::string::npos) return false;
            out.push_back(static_cast<char>(*m));
        } else if (*m != u't') {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
    std::string stdioMode;
    if (!TranslateMode(mode, stdioMode)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        errno = EINVAL;
        return nullptr;
    }
    std::string host;
    if (!ce::files::MapArgument(path, host)) return nullptr;
    FILE* file = std::fopen(host.c_str(), stdioMode.c_str());
    if (file == nullptr) {
        int err = errno;
        SetLastError(ce::files::ErrorFromErrno(err, host));
        errno = err;
        return nullptr;
    }
    // A folder cannot be opened as a file on the handheld.
    struct stat st {};
    if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        SetLastError(ERROR_ACCESS_DENIED);
        errno = EACCES;
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return file;
}
