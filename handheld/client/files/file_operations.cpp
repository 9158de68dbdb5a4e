// Creating, deleting, renaming and copying files and folders of the device, and attributes.
#include <ce/files.h>
#include <ce/wstring.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "device/device_internal.h"
#include "files/file_time.h"
#include "files/host_error.h"
#include "files/host_file.h"

namespace {

// Carries out the handheld's path-based file calls with Linux system calls. A call maps its device
// paths with MapArgument, which reports its own failures, then checks by hand the cases where
// Linux would give another result or error number, and only then changes the disk. Fail and
// Succeed set the last error together with the return value, and Fail takes errno as an argument
// so that it is captured right after the failing call. Moving relies on rename within one file
// system, while copying streams the bytes through a buffer and removes the target if that fails.
BOOL Fail(int err, const std::string& hostPath) {
    SetLastError(ce::files::ErrorFromErrno(err, hostPath));
    return FALSE;
}

BOOL Succeed() {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// lstat looks at the entry itself, so a symbolic link whose target is missing still counts as
// existing.
bool Exists(const std::string& hostPath) {
    struct stat st {};
    return lstat(hostPath.c_str(), &st) == 0;
}

std::string ParentOf(const std::string& hostPath) {
    size_t slash = hostPath.rfind('/');
    // "/a/b" gives "/a", while "/a" gives "/" rather than an empty string.
    return slash == std::string::npos || slash == 0 ? "/" : hostPath.substr(0, slash);
}

// Flushes a file or folder to disk; false with the last error set when it cannot be opened.
bool SyncPath(const std::string& hostPath) {
    DWORD error = ERROR_SUCCESS;
    int fd = ce::files::OpenHostFile(hostPath, O_RDONLY, 0, true, error);
    if (fd < 0) {
        SetLastError(error);
        return false;
    }
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// The last part of a device path as the caller spelled it.
std::string LastPartAsSpelled(LPCWSTR devicePath) {
    std::u16string_view path(devicePath);
    size_t cut = path.find_last_of(u"\\/");
    return ce::ToUtf8(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

// The device root itself may never be deleted, removed or moved.
bool IsDeviceRoot(const std::string& hostPath) {
    return hostPath == ce::device::FsRoot();
}

}  // namespace

extern "C" BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
    std::string host;
    if (!ce::files::MapArgument(path, host)) return FALSE;
    if (mkdir(host.c_str(), 0777) != 0) return Fail(errno, host);
    return Succeed();
}

extern "C" BOOL DeleteFileW(LPCWSTR path) {
    std::string host;
    if (!ce::files::MapArgument(path, host)) return FALSE;
    struct stat st {};
    // A folder is refused before unlink is tried. When stat fails, unlink still runs and its
    // result decides the outcome.
    if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(host.c_str()) != 0) return Fail(errno, host);
    return Succeed();
}

extern "C" BOOL RemoveDirectoryW(LPCWSTR path) {
    std::string host;
    if (!ce::files::MapArgument(path, host)) return FALSE;
    if (IsDeviceRoot(host)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat st {};
    // Without this check rmdir would fail with ENOTDIR on a plain file, which is reported as
    // ERROR_PATH_NOT_FOUND instead of ERROR_DIRECTORY.
    if (stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (rmdir(host.c_str()) != 0) return Fail(errno, host);
    return Succeed();
}

extern "C" BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
    constexpr DWORD kKnown =
        MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
    if ((flags & ~kKnown) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string from, to;
    if (!ce::files::MapArgument(existing, from) || !ce::files::MapArgument(target, to))
        return FALSE;
    if (IsDeviceRoot(from) || IsDeviceRoot(to)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The source is checked first because later failures are reported against the target: a rename
    // that then fails with ENOENT is judged by whether the target's folder exists.
    if (!Exists(from)) return Fail(ENOENT, from);
    // If both arguments map to /fs/docs/a.txt and the target was spelled A.TXT, to becomes
    // /fs/docs/A.TXT and the rename goes on. If the spelling matches too, there is nothing to do.
    if (from == to) {
        // The target names the same entry: only the case of its name can change.
        to = ParentOf(from) + "/" + LastPartAsSpelled(target);
        if (to == from) return Succeed();
    }
    // The contents are flushed before the rename, so a failed flush leaves the file under its old
    // name.
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0 && !SyncPath(from)) return FALSE;
    if ((flags & MOVEFILE_REPLACE_EXISTING) != 0) {
        struct stat st {};
        // rename by itself would let one folder take the place of another that is empty.
        if (stat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);  // a folder is never replaced
            return FALSE;
        }
        if (rename(from.c_str(), to.c_str()) != 0) return Fail(errno, to);
    } else {
        // Refuse an existing target atomically, so two movers cannot both win.
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
            int err = errno;
            // These two values can mean that the file system or kernel does not support
            // RENAME_NOREPLACE, so an explicit check and a plain rename take over. EINVAL also
            // stands for moving a folder into itself; the plain rename then fails the same way and
            // reports it.
            if (err != EINVAL && err != ENOSYS) return Fail(err, to);
            if (Exists(to)) return Fail(EEXIST, to);
            if (rename(from.c_str(), to.c_str()) != 0) return Fail(errno, to);
        }
    }
    // The new name is recorded in the folder, not in the file, so the folder is flushed as well.
    // The result is not used, and Succeed resets any last error set here.
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0) SyncPath(ParentOf(to));
    return Succeed();
}

extern "C" BOOL MoveFileW(LPCWSTR existing, LPCWSTR target) {
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail with
    // ERROR_ALREADY_EXISTS.
    return MoveFileExW(existing, target, 0);
}

extern "C" DWORD GetFileAttributesW(LPCWSTR path) {
    std::string host;
    if (!ce::files::MapArgument(path, host)) return INVALID_FILE_ATTRIBUTES;
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) {
        Fail(errno, host);
        return INVALID_FILE_ATTRIBUTES;
    }
    SetLastError(ERROR_SUCCESS);
    return ce::files::AttributesOf(st);
}

extern "C" BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists) {
    std::string from, to;
    if (!ce::files::MapArgument(existing, from) || !ce::files::MapArgument(target, to))
        return FALSE;
    DWORD error = ERROR_SUCCESS;
    // The source is opened before the target is touched, so a missing or unreadable source leaves
    // an existing target as it was.
    int in = ce::files::OpenHostFile(from, O_RDONLY, 0, false, error);
    if (in < 0) {
        SetLastError(error);
        return FALSE;
    }
    struct stat src {};
    fstat(in, &src);
    // Device and inode numbers are compared below instead of paths, which also catches two names
    // for one file, such as hard links.
    struct stat dst {};
    if (stat(to.c_str(), &dst) == 0) {
        if (failIfExists) {
            close(in);
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        // Truncating the target would destroy the source when both are the same file.
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
            close(in);
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        if (S_ISDIR(dst.st_mode)) {
            close(in);
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    // O_EXCL keeps failIfExists true even when the target appears after the stat above; the
    // resulting ERROR_ALREADY_EXISTS is changed below to the ERROR_FILE_EXISTS of the earlier
    // check.
    int createFlags = O_WRONLY | O_CREAT | (failIfExists ? O_EXCL : O_TRUNC);
    // A new target gets the source's permission bits, less the umask. A source with mode 0444 can
    // still be copied, because the mode does not limit the descriptor that creates the file.
    int out = ce::files::OpenHostFile(to, createFlags, src.st_mode & 0777, false, error);
    if (out < 0) {
        close(in);
        SetLastError(error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : error);
        return FALSE;
    }
    char buffer[64 * 1024];
    int err = 0;
    for (;;) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            err = errno;
            break;
        }
        if (got == 0) break;
        // write may take only part of the block: after 40000 of 65536 bytes, the next round offers
        // the remaining 25536.
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) {
                err = errno;
                break;
            }
            done += put;
        }
        // The break after a failed write leaves only the inner loop, so the error has to end the
        // outer one here.
        if (err != 0) break;
    }
    close(in);
    // close can report a write error that was delayed until now. It runs in either case, but an
    // earlier error is the one kept.
    if (close(out) != 0 && err == 0) err = errno;
    if (err != 0) {
        unlink(to.c_str());  // never leave a short copy behind
        return Fail(err, to);
    }
    return Succeed();
}
