// Reading and writing single registry values, and the product's registry key.
#pragma once

#include <ce/types.h>

// The product key under HKEY_LOCAL_MACHINE. The Today item spells it without the leading
// backslash; both spellings reach the same key.
inline constexpr WCHAR SONVANE_REGISTRY_KEY[] = u"\\Software\\Kavrel\\Sonvane";

// Longest key path accepted, in characters, without the terminating zero.
inline constexpr int REG_KEY_PATH_MAX = 254;
// Size of the scratch area a value is read into; larger values cannot be read.
inline constexpr DWORD REG_VALUE_SCRATCH_BYTES = 520;

// Reads value `name` of key `key` under root. Up to bufferSize bytes of the value are copied
// into buffer whatever its type; the result is TRUE only when the value exists, is at most 520
// bytes, has expectedType and fits in bufferSize. (A REG_DWORD read with bufferSize 1 gives its
// low byte and FALSE; the grid library reads some theme bytes that way.) A key path longer than
// 254 characters is refused.
BOOL RegReadValue(HKEY root, const WCHAR* key, const WCHAR* name, DWORD expectedType, void* buffer,
                  DWORD bufferSize);

// Creates or opens key `key` under root and sets value `name`. FALSE only when the key cannot
// be opened or created (or the key path is longer than 254 characters); the result of setting
// the value itself is not examined.
BOOL RegWriteValue(HKEY root, const WCHAR* key, const WCHAR* name, DWORD type, const void* data,
                   DWORD size);
