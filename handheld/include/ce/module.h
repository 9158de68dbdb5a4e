// Programs and libraries: loading a library of the device, finding its exports, the module
// handles of the program, and the program entry point.
//
// Libraries are ELF shared objects laid out in the device under the handheld's names
// ("\Program Files\Sonvane\zuro.dll"); LoadLibraryW opens the mapped host file with dlopen and
// GetProcAddressW finds exports with dlsym, so exports are declared extern "C".
//
// Export by ordinal: the platform has no ordinal table in an ELF file, so an export with
// ordinal N is the extern "C" symbol named "ce_ordinal_N" (decimal, no padding), and
// GetProcAddressW(module, MAKEINTRESOURCE(240)) looks up "ce_ordinal_240". A library that
// exports a function by ordinal defines that symbol as well as (or instead of) its name.
//
// Entry point: a library that exports an extern "C" DllMain (of the type DLLMAIN below) has it
// called with DLL_PROCESS_ATTACH once LoadLibraryW has mapped it and its static initialisers
// have run (FALSE makes LoadLibraryW unmap it again and fail with ERROR_DLL_INIT_FAILED), with
// DLL_PROCESS_DETACH by the FreeLibrary that drops its last reference, before it is unmapped,
// and with DLL_THREAD_ATTACH / DLL_THREAD_DETACH on a thread made by CreateThread when it
// starts and when it ends, while the library is loaded. Loading a library again only counts a
// reference. The calls run outside libce's own locks, so DllMain may use the whole API.
#pragma once

#include <ce/types.h>

#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_DLL_INIT_FAILED 1114L

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// The generic function pointer that callers cast to the export's own type. It takes and returns
// nothing so that the compiler accepts a cast to any other function type without a warning.
typedef void(WINAPI* FARPROC)(void);
// A library's entry point: (its module handle, DLL_ reason, NULL). The result counts at
// DLL_PROCESS_ATTACH only.
typedef BOOL(WINAPI* DLLMAIN)(HINSTANCE module, DWORD reason, LPVOID reserved);

extern "C" {

// Loads a library by device path; a bare name is looked for in the program's folder and then
// in \Windows. Loading the same library again returns the same handle and counts a reference.
// NULL with ERROR_MOD_NOT_FOUND (no such file), ERROR_BAD_EXE_FORMAT (not a loadable library)
// or ERROR_DLL_INIT_FAILED (its DllMain refused the attach).
HMODULE LoadLibraryW(LPCWSTR path);
// An export by name, or by ordinal through MAKEINTRESOURCE (see above); NULL with
// ERROR_PROC_NOT_FOUND when there is none, ERROR_INVALID_HANDLE for an unknown module.
FARPROC GetProcAddressW(HMODULE module, LPCWSTR name);
// Drops a reference; the last one detaches (DllMain) and unmaps the library.
BOOL FreeLibrary(HMODULE module);
// NULL gives the program's own instance handle (stable and non-null); a name gives the
// handle of a loaded library with that file name (letters compare without case).
HMODULE GetModuleHandleW(LPCWSTR name);
// The device path of the program (module NULL or the program's handle) or of a loaded
// library. Returns the number of characters copied without the terminating zero; a buffer
// too small receives the cut, zero-terminated path, the result is size and the error
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// The program's entry point, written by each program. The ce_entry library provides main(),
// which calls it with the program's instance, no previous instance, the arguments joined into
// one command line and SW_SHOW, and returns its result as the exit code.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);

}  // extern "C"
