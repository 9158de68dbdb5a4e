// Text-mode streams: a file opened without "b" reads CR LF as LF and writes LF as CR LF, as
// the platform's C library does.
#pragma once

#include <cstdio>

namespace ce::files {

// A stdio stream over fd in text mode, closing fd when it is closed; stdioMode is "r", "w" or
// "a", with "+" for update; append says whether fd was opened with O_APPEND. NULL with errno set
// when the stream cannot be made (fd then stays open).
//
// Reading turns each CR LF into LF (a CR alone stays) and stops at a CTRL+Z (0x1A), the
// platform's end-of-file mark; writing turns each LF into CR LF. Positions (ftell, fseek) count
// the characters the program reads and writes, not the bytes of the file, so a position that
// ftell gave brings fseek back to the same place, and fseek to the end reports the length in
// characters.
FILE* OpenTextStream(int fd, const char* stdioMode, bool append);

}  // namespace ce::files
