// Plain files opened with CreateFileW: the stream handle that reads and writes a file of the
// device's fs/ folder in order, for ReadFile, WriteFile and CloseHandle.
#pragma once

#include "kernel/stream_device.h"

#include <ce/types.h>

#include <memory>

namespace ce::files {

// Opens the file at a device path as CreateFileW does (see ce/files.h); nullptr with error set
// on failure. On success error is ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS found
// the file there, else ERROR_SUCCESS.
std::shared_ptr<kernel::StreamHandle> OpenFileHandle(const WCHAR* devicePath, DWORD access,
                                                     DWORD shareMode, DWORD disposition,
                                                     DWORD& error);

}  // namespace ce::files
