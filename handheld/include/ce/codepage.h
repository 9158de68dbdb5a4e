// Conversion of UTF-16 text to the single-byte text of the system's ANSI code page (Western
// European, Windows-1252, on every language the handheld offers): WideCharToMultiByte.
#pragma once

#include <ce/types.h>

#define CP_ACP 0      // the system's ANSI code page
#define CP_1252 1252  // the same page named by its number

extern "C" {

// Converts count units of text (-1: up to and including its terminating zero) into at most
// size bytes of out. size 0 asks for the number of bytes needed and writes nothing. A unit the
// code page cannot show becomes defaultChar (or '?' when null), and *usedDefault (when given)
// becomes TRUE. Returns the number of bytes written, or 0 with ERROR_INSUFFICIENT_BUFFER when
// out is too small (its first size bytes may have been written), ERROR_INVALID_PARAMETER for
// another code page, flags other than 0, a null or empty text, or a null out with size > 0.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int count, char* out, int size,
                        LPCSTR defaultChar, BOOL* usedDefault);

}  // extern "C"
