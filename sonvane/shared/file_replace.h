// Crash-safe replacement of a whole file: the bytes are written to a temporary file in the
// same folder, which is then renamed over the target. The shell document and the settings
// record are both shared between processes that read them without a lock; this way a reader
// finds either the old file or the new one, never a short one.
//
// A save cut short (the process killed between writing and renaming) leaves its temporary file
// behind. Each temporary name carries the writer's process id, "<target>.<pid>.<16 hex>.tmp";
// the next save of the same file removes the ones whose writer no longer runs.
#pragma once

#include <ce/types.h>

#include <cstddef>

// Writes size bytes of data as the new content of path. moveFlags are the MoveFileExW flags of
// the final rename (MOVEFILE_REPLACE_EXISTING is always added). Returns true when the new
// content is in place; on any failure the old file is left as it was and the temporary file
// is removed. Temporary files of path left by writers that no longer run are removed first.
bool ReplaceFileContents(const WCHAR* path, const void* data, size_t size, DWORD moveFlags);
