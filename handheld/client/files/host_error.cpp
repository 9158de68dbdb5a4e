// Linux errno values to the handheld's error numbers, and checked mapping of path arguments.
#include "files/host_error.h"

#include <ce/handheld.h>
#include <ce/wstring.h>

#include <sys/stat.h>

#include <ce/files.h>
#include <cerrno>

namespace ce::files {

// Translates errors in both directions and reports failed path mapping in both forms.
// ErrorFromErrno serves failed system calls and, for ENOENT with a path, looks at the disk to tell
// a missing file from a missing folder. MapArgument starts from a handheld error number instead,
// stores it as the last error and derives errno from it through ErrnoFromError, so Windows-style
// and stdio-style callers can both see the cause.
DWORD ErrorFromErrno(int err, const std::string& hostPath) {
    switch (err) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT: {
            if (hostPath.empty()) return ERROR_FILE_NOT_FOUND;
            size_t slash = hostPath.rfind('/');
            // For "/fs/a/b.txt" the folder tested is "/fs/a". For "/x" the parent is empty,
            // meaning the root, which is taken to exist.
            std::string parent = slash == std::string::npos ? "." : hostPath.substr(0, slash);
            struct stat st {};
            // This stat can overwrite errno, so callers that still need the old value must save it
            // first.
            if (parent.empty() || (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
                return ERROR_FILE_NOT_FOUND;
            }
            return ERROR_PATH_NOT_FOUND;
        }
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EBUSY:
            return ERROR_BUSY;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case ELOOP:
            return ERROR_ACCESS_DENIED;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// The way back loses detail: both not-found numbers become ENOENT. Numbers without a case,
// ERROR_SUCCESS included, give EIO, so call this only after a failure.
int ErrnoFromError(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        default:
            return EIO;
    }
}

bool MapArgument(const WCHAR* devicePath, std::string& hostPath) {
    if (devicePath == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        errno = EINVAL;
        return false;
    }
    DWORD error = ERROR_SUCCESS;
    if (!MapDevicePath(devicePath, hostPath, error)) {
        SetLastError(error);
        errno = ErrnoFromError(error);
        return false;
    }
    return true;
}

}  // namespace ce::files
