// Host file times and modes as the handheld reports them.
#pragma once

#include <ce/types.h>

#include <sys/stat.h>

#include <ctime>

namespace ce::files {

// 100-nanosecond intervals since 1 January 1601 (UTC), the handheld's FILETIME.
FILETIME FileTimeOf(const timespec& t);
// FILE_ATTRIBUTE_DIRECTORY for folders; FILE_ATTRIBUTE_NORMAL for writable files,
// FILE_ATTRIBUTE_READONLY for files without write permission.
DWORD AttributesOf(const struct stat& st);

}  // namespace ce::files
