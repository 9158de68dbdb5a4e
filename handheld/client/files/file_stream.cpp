// _wfopen: stdio streams on device files.
#include <ce/files.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "files/host_error.h"
#include "files/host_file.h"
#include "files/text_stream.h"

namespace {

// A handheld mode ("r", "w" or "a", then any of "+", "b" and "t") as open(2) flags and the
// stdio mode of the stream over the descriptor.
struct StreamMode {
    int flags = 0;
    std::string stdio;
    bool text = false;  // line ends are translated: "t", or no "b"
};

bool TranslateMode(const WCHAR* mode, StreamMode& out) {
    if (mode == nullptr || (mode[0] != u'r' && mode[0] != u'w' && mode[0] != u'a')) return false;
    bool update = false, binary = false, text = false;
    for (const WCHAR* m = mode + 1; *m != 0; ++m) {
        bool* seen = *m == u'+' ? &update : *m == u'b' ? &binary : *m == u't' ? &text : nullptr;
        if (seen == nullptr || *seen) return false;
        *seen = true;
    }
    if (binary && text) return false;
    out.text = !binary;
    int access = update ? O_RDWR : mode[0] == u'r' ? O_RDONLY : O_WRONLY;
    switch (mode[0]) {
        case u'r':
            out.flags = access;
            break;
        case u'w':
            out.flags = access | O_CREAT | O_TRUNC;
            break;
        default:
            out.flags = access | O_CREAT | O_APPEND;
            break;
    }
    out.stdio.assign(1, static_cast<char>(mode[0]));
    if (update) out.stdio += '+';
    return true;
}

}  // namespace

extern "C" FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
    StreamMode streamMode;
    if (!TranslateMode(mode, streamMode)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        errno = EINVAL;
        return nullptr;
    }
    std::string host;
    if (!ce::files::MapArgument(path, host)) return nullptr;
    // A folder, like anything else that is not a regular file, cannot be opened as a file.
    DWORD error = ERROR_SUCCESS;
    int fd = ce::files::OpenHostFile(host, streamMode.flags, 0666, false, error);
    if (fd < 0) {
        SetLastError(error);
        return nullptr;
    }
    FILE* file = streamMode.text ? ce::files::OpenTextStream(fd, streamMode.stdio.c_str(),
                                                             (streamMode.flags & O_APPEND) != 0)
                                 : fdopen(fd, streamMode.stdio.c_str());
    if (file == nullptr) {
        int err = errno;
        close(fd);
        SetLastError(ce::files::ErrorFromErrno(err, host));
        errno = err;
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return file;
}
