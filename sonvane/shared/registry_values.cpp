// Typed access to single registry values.
#include "registry_values.h"

#include <ce/registry.h>

#include <cstring>

namespace {

// Copies the key path into a buffer of 255 characters. The platform's key names never come
// near that; a longer path is refused rather than cut, since a cut path names another key.
bool CopyKeyPath(const WCHAR* key, WCHAR (&out)[REG_KEY_PATH_MAX + 1]) {
    if (key == nullptr) return false;
    int length = 0;
    while (key[length] != 0) {
        if (length == REG_KEY_PATH_MAX) return false;
        out[length] = key[length];
        ++length;
    }
    out[length] = 0;
    return true;
}

}  // namespace

BOOL RegReadValue(HKEY root, const WCHAR* key, const WCHAR* name, DWORD expectedType, void* buffer,
                  DWORD bufferSize) {
    if (buffer == nullptr && bufferSize != 0) return FALSE;
    WCHAR keyPath[REG_KEY_PATH_MAX + 1];
    if (!CopyKeyPath(key, keyPath)) return FALSE;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, keyPath, 0, KEY_READ, &opened) != ERROR_SUCCESS) return FALSE;

    BYTE scratch[REG_VALUE_SCRATCH_BYTES];
    DWORD type = 0;
    DWORD size = sizeof(scratch);
    LONG status = RegQueryValueExW(opened, name, nullptr, &type, scratch, &size);
    bool queried = status == ERROR_SUCCESS && size <= sizeof(scratch);
    if (queried && bufferSize != 0)
        std::memcpy(buffer, scratch, size < bufferSize ? size : bufferSize);
    RegCloseKey(opened);
    return queried && type == expectedType && size <= bufferSize ? TRUE : FALSE;
}

BOOL RegWriteValue(HKEY root, const WCHAR* key, const WCHAR* name, DWORD type, const void* data,
                   DWORD size) {
    WCHAR keyPath[REG_KEY_PATH_MAX + 1];
    if (!CopyKeyPath(key, keyPath)) return FALSE;
    HKEY created = nullptr;
    if (RegCreateKeyExW(root, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr) !=
        ERROR_SUCCESS) {
        return FALSE;
    }
    RegSetValueExW(created, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(created);
    return TRUE;
}
