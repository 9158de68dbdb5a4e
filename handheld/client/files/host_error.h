// Translation of Linux errors into the handheld's error numbers, and the mapping of a device
// path argument with its failure reported through SetLastError.
#pragma once

#include <ce/types.h>

#include <string>

namespace ce::files {

// The error number for an errno value; ENOENT becomes ERROR_PATH_NOT_FOUND when the folder
// that should hold hostPath is missing too, else ERROR_FILE_NOT_FOUND.
DWORD ErrorFromErrno(int err, const std::string& hostPath = {});
// errno value that best describes an error number (for the stdio functions).
int ErrnoFromError(DWORD error);
// Maps a device path given to an API call; on failure sets the last error (and errno) and
// returns false. A null path is ERROR_INVALID_PARAMETER.
bool MapArgument(const WCHAR* devicePath, std::string& hostPath);

}  // namespace ce::files
