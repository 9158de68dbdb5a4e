// Files of the device: stdio streams on device paths, folder listing, creating, moving,
// copying and deleting files and folders, file attributes, and CreateFileW with ReadFile,
// WriteFile and DeviceIoControl for stream devices ("BTD0:", "COM1:") and plain files. Every path
// is a device path
// ("\Program Files\Sonvane\config.dat") that the platform maps into the device's fs/ folder;
// a path that would leave the device fails with ERROR_ACCESS_DENIED. Only regular files and
// folders are files of the device: a FIFO, a device node or a socket in the device's folder is
// refused with ERROR_ACCESS_DENIED by every call that would open it (streams, CreateFileW,
// CopyFileW, MoveFileExW with MOVEFILE_WRITE_THROUGH, SHLoadImageFile), never waited on.
#pragma once

#include <ce/module.h>  // GetModuleFileNameW, the program's own file name
#include <ce/types.h>

#include <cstdio>

#ifndef CE_SECURITY_ATTRIBUTES_DECLARED
#define CE_SECURITY_ATTRIBUTES_DECLARED
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
#endif

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

#ifndef CE_OVERLAPPED_DECLARED
#define CE_OVERLAPPED_DECLARED
// Overlapped operations are not offered on the handheld; pass NULL.
struct OVERLAPPED {
    uintptr_t Internal;
    uintptr_t InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
typedef OVERLAPPED* LPOVERLAPPED;
#endif

// CreateFileW: access, sharing and what to do when the file exists or not.
#define GENERIC_READ 0x80000000UL
#define GENERIC_WRITE 0x40000000UL
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_DISK_FULL 112L
#define ERROR_FILENAME_EXCED_RANGE 206L

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;  // FILE_ATTRIBUTE_DIRECTORY for folders, NORMAL or READONLY for files
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;                // object store id on the handheld; always 0 here
    WCHAR cFileName[MAX_PATH];  // the name as it is on disk, zero-terminated
};
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATAW;
typedef WIN32_FIND_DATAW WIN32_FIND_DATA;

extern "C" {

// Opens a device file as a stdio stream (modes "r", "w", "a", then any of "+" and one of "b" or
// "t"); the stream is then used with fread/fwrite/fgets/fseek/ftell/fclose. NULL with errno and
// GetLastError set when the path is outside the device, the mode is not one of those, or the file
// cannot be opened.
//
// Text and binary mode, as in the platform's C library: a mode without "b" (or with "t") opens a
// text stream. Reading it turns each CR LF into LF (a CR alone stays) and ends at a CTRL+Z
// (0x1A); writing turns each LF into CR LF; ftell and fseek count the characters the program
// sees, so a position from ftell is one fseek can return to. "b" keeps every byte as it is.
//
// How the product's own files are opened, so that their bytes stay what they are:
// - the settings record ("config.dat"), the menu document ("shell.dat") and the string tables
//   (UTF-16 text) are exact bytes: read with "rb", written with "wb";
// - the diagnostic logs ("\SV_ZuroClient.txt", "\SV_Monitor.txt", "\SV_Zuro.txt",
//   "\SV_Vistrel.txt", and the telephony library's "\parlinkdll.txt") are files of the Linux
//   side, UTF-8 with the LF line ends of their line formats: appended with "ab";
// - the help pages are read by the browser stand-in with "rb", and the Today screen's own log
//   ("\today.log") is appended with "ab" as the product's logs are.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode);

// Lists the entries of one folder matching the last part of the pattern: "*" or "*.*" (all
// entries), a plain name, or a name with the wildcards * and ? (letters compare without case).
// The entries "." and ".." are never reported. The listing is taken when FindFirstFileW is
// called and given in name order. Failures: INVALID_HANDLE_VALUE with ERROR_NO_MORE_FILES for
// an empty folder, ERROR_PATH_NOT_FOUND for a missing folder, ERROR_FILE_NOT_FOUND when nothing
// matches. FindNextFileW ends with FALSE and ERROR_NO_MORE_FILES.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
// Deletes a file; a folder is refused with ERROR_ACCESS_DENIED.
BOOL DeleteFileW(LPCWSTR path);
// Removes an empty folder; ERROR_DIR_NOT_EMPTY otherwise.
BOOL RemoveDirectoryW(LPCWSTR path);
// Renames a file or folder; fails with ERROR_ALREADY_EXISTS when the target exists (file or
// folder). Changing only the case of a name is allowed.
BOOL MoveFileW(LPCWSTR existing, LPCWSTR target);
// As MoveFileW; MOVEFILE_REPLACE_EXISTING renames atomically over an existing file, and
// MOVEFILE_WRITE_THROUGH flushes the file to disk before the rename and the folder after it,
// so that a crash leaves either the old or the complete new file.
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags);
// INVALID_FILE_ATTRIBUTES with ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND when missing.
DWORD GetFileAttributesW(LPCWSTR path);
// Copies a file; with failIfExists an existing target gives ERROR_FILE_EXISTS.
BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists);

// Opens a stream device or a plain file as a handle for ReadFile, WriteFile, DeviceIoControl
// and CloseHandle; INVALID_HANDLE_VALUE with the last error set on failure.
// - A device name is a short name ending in a colon, compared without case: "BTD0:" (the
//   Bluetooth stack), "BAG0:" (its audio gateway), "WAV1:" (the wave device), "COM1:" ...
//   Each is served by its driver inside libce; a name no driver knows gives
//   ERROR_FILE_NOT_FOUND. Only OPEN_EXISTING is meaningful for a device; the driver decides
//   what access and sharing it allows.
// - Any other name is a device path of a plain file. disposition is one of CREATE_NEW,
//   CREATE_ALWAYS, OPEN_EXISTING, OPEN_ALWAYS and TRUNCATE_EXISTING (else
//   ERROR_INVALID_PARAMETER); CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed with
//   the last error ERROR_ALREADY_EXISTS. The file is read and written from its start on, in
//   order (there is no SetFilePointer); sharing, attributes and flags are not enforced; a
//   folder is refused with ERROR_ACCESS_DENIED.
// securityAttributes and templateFile are ignored, as on the handheld.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
// Reads up to toRead bytes; *read (when given) says how many came (0 at the end of a file).
// FALSE with ERROR_ACCESS_DENIED for a handle opened without GENERIC_READ, ERROR_INVALID_HANDLE
// for a handle that is no file or device, ERROR_INVALID_FUNCTION for a device that cannot be
// read; overlapped must be NULL.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
// Writes toWrite bytes; *written says how many were taken. Failures as for ReadFile.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
               LPOVERLAPPED overlapped);
// Sends a control request to a stream device: the driver reads the input block, fills the
// output block and sets *returned (when given) to the bytes it wrote there. FALSE with the
// driver's error (ERROR_INVALID_FUNCTION for a code it does not know, and for a plain file,
// which has none), or ERROR_INVALID_HANDLE for a handle that is no file or device.
BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, LPOVERLAPPED overlapped);

}  // extern "C"
