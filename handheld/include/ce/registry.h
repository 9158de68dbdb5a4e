// The registry of the handheld: keys under four roots, each holding typed values.
//
// Every process of a device opens the device's registry directly (registry.db in the device
// root); calls may come from any thread and from several processes at once.
//
// Conventions of this implementation (the parts callers may rely on):
// - Results are error numbers: ERROR_SUCCESS (0), ERROR_FILE_NOT_FOUND (2) for a missing key or
//   value, ERROR_INVALID_HANDLE (6) for a handle that is not open, ERROR_INVALID_PARAMETER (87)
//   for bad arguments, ERROR_MORE_DATA (234) when a buffer is too small, ERROR_NO_MORE_ITEMS (259)
//   at the end of an enumeration, ERROR_KEY_DELETED (1018) for a handle onto a key that another
//   call has deleted, and ERROR_CANTOPEN/ERROR_BADDB/ERROR_REGISTRY_IO_FAILED when the store
//   cannot be opened, is damaged or fails.
// - Key paths are relative to the key given; a leading backslash is ignored, doubled and
//   trailing backslashes are tolerated. Key and value names compare without regard to case;
//   the spelling used when a key or value was first made is kept for enumeration.
// - Key and value names may not contain control characters (below U+0020) or unpaired
//   surrogates (87); a key name is at most 255 characters, a value name at most 16383, and a
//   key lies at most 512 levels below its root (deeper paths give 87 and create nothing).
// - Values keep their type and bytes exactly: a REG_SZ is stored as the bytes given, with or
//   without a terminating zero. A value holds at most 1 MB (1048576 bytes; more gives 87). The
//   default value has the empty name (NULL or u"").
// - Subkeys and values enumerate in creation order.
// - RegDeleteKeyW deletes the key together with everything below it.
// - Opened keys are handles of this process; closing a handle twice gives 6, never a crash.
#pragma once

#include <ce/types.h>

typedef DWORD REGSAM;
typedef HKEY* PHKEY;
typedef LONG LSTATUS;

// ---- roots ----------------------------------------------------------------------------------
#define HKEY_CLASSES_ROOT ((HKEY)(uintptr_t)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)
#define HKEY_USERS ((HKEY)(uintptr_t)0x80000003u)

// ---- value types ----------------------------------------------------------------------------
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

// ---- access rights (accepted and not enforced: every process may read and write) ------------
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_READ 0x00020019
#define KEY_WRITE 0x00020006
#define KEY_EXECUTE 0x00020019
#define KEY_ALL_ACCESS 0x000F003F

// ---- RegCreateKeyExW options and dispositions ------------------------------------------------
#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

extern "C" {

// Opens the key subKey below key, creating it and every missing key on the way. subKey u""
// opens key itself again. disposition (may be NULL) tells whether the key was made.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR cls, DWORD options,
                     REGSAM sam, LPVOID security, PHKEY result, LPDWORD disposition);

// Opens an existing key; 2 when it does not exist. subKey NULL or u"" opens key itself again.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM sam, PHKEY result);

// Reads a value. type, data and size may each be NULL (data needs size). With data NULL the
// needed size is stored in *size and the call succeeds; with *size too small the result is 234,
// *size holds the needed size and nothing is written to data.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);

// Writes a value of any type with the bytes given (data may be NULL only when size is 0).
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);

// The name of the index-th subkey (creation order). *nameChars is the room in characters,
// including the terminating zero; on success it holds the name's length without the zero.
// When the room is too small the result is 234 and *nameChars holds the room needed (length +
// 1). 259 after the last subkey. The class is always empty; lastWriteTime (may be NULL) is the
// time the key was made or last had a value written or deleted.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                   LPWSTR cls, LPDWORD clsChars, PFILETIME lastWriteTime);

// The index-th value (creation order): name as in RegEnumKeyExW, type and data as in
// RegQueryValueExW. When either buffer is too small the result is 234 with both sizes set.
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD dataSize);

LONG RegDeleteValueW(HKEY key, LPCWSTR name);
// Deletes subKey (which must not be empty) with all its subkeys and values.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LONG RegCloseKey(HKEY key);
// Every change is on disk when its call returns; this only checks the handle.
LONG RegFlushKey(HKEY key);

}  // extern "C"
