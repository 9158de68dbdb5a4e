// OpenFileHandle: a host file descriptor behind a stream handle.
#include "files/file_handle.h"

#include "files/host_error.h"
#include "files/host_file.h"

#include <ce/files.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace ce::files {
namespace {

// Opens a file in the manner of CreateFileW and wraps its descriptor in a stream handle.
// OpenFileHandle turns the disposition and access into open(2) flags, maps the device path and
// lets OpenHostFile do the opening. The handle remembers the requested access and checks it before
// a transfer, then Read and Write run the same loop with a different system call. Both move the
// descriptor's single file offset, so a read continues where a write stopped. The handle owns the
// descriptor and closes it when destroyed.
class FileHandle : public kernel::StreamHandle {
  public:
    FileHandle(int fd, DWORD access) : fd_(fd), access_(access) {}
    ~FileHandle() override { close(fd_); }

    BOOL Read(void* buffer, DWORD size, DWORD* done) override {
        if ((access_ & GENERIC_READ) == 0) return Refuse(ERROR_ACCESS_DENIED);
        return Transfer(size, done, [&](size_t at, size_t left) {
            return read(fd_, static_cast<char*>(buffer) + at, left);
        });
    }
    BOOL Write(const void* buffer, DWORD size, DWORD* done) override {
        if ((access_ & GENERIC_WRITE) == 0) return Refuse(ERROR_ACCESS_DENIED);
        return Transfer(size, done, [&](size_t at, size_t left) {
            return write(fd_, static_cast<const char*>(buffer) + at, left);
        });
    }

  private:
    static BOOL Refuse(DWORD error) {
        SetLastError(error);
        return FALSE;
    }
    // Moves up to size bytes with step(at, left) until done, the end of the file, or an error.
    template <class Step>
    BOOL Transfer(DWORD size, DWORD* done, Step step) {
        // A step may move less than asked: with size 100, steps of 60 and 40 bytes take at from 0
        // to 60 to 100. done must not be null, since it is written on success and failure alike.
        size_t at = 0;
        while (at < size) {
            ssize_t n = step(at, size - at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *done = static_cast<DWORD>(at);
                return Refuse(ErrorFromErrno(errno));
            }
            // At the end of the file a read still succeeds, and a count of 0 in done tells the
            // caller so.
            if (n == 0) break;
            at += static_cast<size_t>(n);
        }
        *done = static_cast<DWORD>(at);
        return TRUE;
    }

    int fd_;
    DWORD access_;
};

}  // namespace

std::shared_ptr<kernel::StreamHandle> OpenFileHandle(const WCHAR* devicePath, DWORD access, DWORD,
                                                     DWORD disposition, DWORD& error) {
    int flags = 0;
    switch (disposition) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            flags |= O_TRUNC;
            break;
        default:
            error = ERROR_INVALID_PARAMETER;
            return nullptr;
    }
    bool reads = (access & GENERIC_READ) != 0;
    bool writes = (access & GENERIC_WRITE) != 0;
    // With neither access bit the file is opened read-only, and the handle then refuses both Read
    // and Write.
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    // Truncating changes the file, which needs write access.
    if ((flags & O_TRUNC) != 0 && !writes) {
        error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    std::string hostPath;
    if (!MapArgument(devicePath, hostPath)) {
        error = GetLastError();
        return nullptr;
    }
    struct stat before {};
    // This must run before the open, because O_CREAT would make the file exist in either case.
    bool existed = stat(hostPath.c_str(), &before) == 0;
    // Only a regular file: a folder, a FIFO or a device node is refused (ERROR_ACCESS_DENIED).
    int fd = OpenHostFile(hostPath, flags, 0644, false, error);
    if (fd < 0) {
        // ErrorFromErrno turns EEXIST into ERROR_ALREADY_EXISTS, but CREATE_NEW reports
        // ERROR_FILE_EXISTS.
        if (existed && disposition == CREATE_NEW) error = ERROR_FILE_EXISTS;
        return nullptr;
    }
    bool says = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    error = says ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    return std::make_shared<FileHandle>(fd, access);
}

}  // namespace ce::files
