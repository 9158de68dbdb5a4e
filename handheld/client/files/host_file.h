// Opening and reading the host files behind device paths without ever blocking.
//
// The device's folder is an ordinary Linux folder, so a FIFO, a device node or a socket can
// stand where a program expects a data file; opening one would wait for a peer, or talk to a
// device. Only regular files (and folders, where the caller asks for them) are files of the
// handheld: anything else is refused with ERROR_ACCESS_DENIED, as a file the device may not open.
#pragma once

#include <ce/types.h>

#include <sys/types.h>

#include <string>

namespace ce::files {

// open(2) of hostPath with flags (O_CLOEXEC is added) and mode for a file it creates, refusing
// anything but a regular file, or a folder when folderAllowed. Returns the descriptor (blocking
// unless flags ask otherwise), or -1 with the error number in error and errno set to match.
int OpenHostFile(const std::string& hostPath, int flags, mode_t mode, bool folderAllowed,
                 DWORD& error);

}  // namespace ce::files
