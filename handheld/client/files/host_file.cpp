// Opening host files without blocking: O_NONBLOCK for the open itself, then the file's kind.
#include "files/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/host_error.h"

namespace ce::files {

int OpenHostFile(const std::string& hostPath, int flags, mode_t mode, bool folderAllowed,
                 DWORD& error) {
    // Without O_NONBLOCK, opening a FIFO waits for its other end; O_NOCTTY keeps a terminal
    // device from becoming the process's own.
    int fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        int err = errno;
        // ENXIO: a FIFO without a reader opened for writing, a socket, a device without its
        // driver; none of them is a file.
        if (err == ENXIO || err == ENODEV) err = EACCES;
        error = ErrorFromErrno(err, hostPath);
        errno = err;
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (folderAllowed && S_ISDIR(st.st_mode)))) {
        close(fd);
        error = ERROR_ACCESS_DENIED;
        errno = EACCES;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    error = ERROR_SUCCESS;
    return fd;
}

}  // namespace ce::files
