// The registry functions of the platform API, over the handle table and the store.
#include "registry/registry_handles.h"
#include "registry/registry_names.h"
#include "registry/registry_store.h"

#include <ce/registry.h>

#include <cstring>

namespace ce::registry {
namespace {

// Runs work on the key behind handle, inside a write transaction when write is set. Handles
// opened on another device root (the process switched devices since) are refused.
// storeGeneration receives the generation of the store the work ran on.
template <typename F>
LONG OnKey(HKEY handle, bool write, F work, uint64_t* storeGeneration = nullptr) {
    // The handle is resolved before the store is entered, so a closed or unknown handle fails
    // without starting a transaction, and storeGeneration is then left unwritten.
    KeyRef key;
    uint64_t generation = 0;
    if (!ResolveHandle(handle, key, generation)) return ERROR_INVALID_HANDLE;
    uint64_t current = 0;
    auto guarded = [&](Session& session) -> LONG {
        // This test sits inside the callback because it relies on current being filled in before
        // the work runs. Generation 0 marks one of the four roots, which match whatever store is
        // current.
        if (generation != 0 && generation != current) return ERROR_INVALID_HANDLE;
        return work(session, key);
    };
    LONG error = write ? WithWriteTransaction(guarded, &current) : WithStore(guarded, &current);
    if (storeGeneration != nullptr) *storeGeneration = current;
    return error;
}

// Copies a found value out as RegQueryValueExW and RegEnumValueW do.
LONG CopyValueOut(DWORD foundType, const std::vector<BYTE>& bytes, LPDWORD type, LPBYTE data,
                  LPDWORD size) {
    // The type is reported before the size is checked, so a caller with a short buffer still
    // learns it.
    if (type != nullptr) *type = foundType;
    DWORD needed = static_cast<DWORD>(bytes.size());
    // Without a buffer this is a size query: it succeeds and reports the bytes needed.
    if (data == nullptr) {
        if (size != nullptr) *size = needed;
        return ERROR_SUCCESS;
    }
    // size is not tested here, so callers must refuse data without size beforehand. A 6-byte value
    // with *size 4 copies nothing, sets *size to 6 and returns ERROR_MORE_DATA.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (needed > 0) std::memcpy(data, bytes.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

// Copies a name with its terminating zero into a buffer of *chars characters.
LONG CopyNameOut(const std::u16string& text, LPWSTR name, LPDWORD chars) {
    // The count includes the terminating zero on the way in and on a refusal, but not on success.
    // For "Run", *chars 4 succeeds and becomes 3, while *chars 3 fails and becomes 4.
    if (*chars < text.size() + 1) {
        *chars = static_cast<DWORD>(text.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, text.data(), text.size() * sizeof(char16_t));
    name[text.size()] = 0;
    *chars = static_cast<DWORD>(text.size());
    return ERROR_SUCCESS;
}

}  // namespace
}  // namespace ce::registry

using namespace ce::registry;

extern "C" {

// Looks the key up in a read pass first and enters a write transaction only when it is missing.
// Another process may create the key between the two passes; CreateKey looks every name up again,
// so the key is then opened and reported as existing.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPVOID, PHKEY result,
                     LPDWORD disposition) {
    if (result == nullptr || subKey == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::vector<std::u16string> names;
    if (!SplitKeyPath(subKey, names).ok()) return ERROR_INVALID_PARAMETER;
    KeyRef found;
    bool created = false;
    uint64_t generation = 0;
    // Most calls find the key already there and need no write transaction.
    LONG error = OnKey(
        key, false,
        [&](Session& session, const KeyRef& base) { return session.FindKey(base, names, found); },
        &generation);
    // Only a missing key leads to creation. Other errors, such as ERROR_KEY_DELETED for a deleted
    // base, go back to the caller.
    if (error == ERROR_FILE_NOT_FOUND) {
        error = OnKey(
            key, true,
            [&](Session& session, const KeyRef& base) {
                return session.CreateKey(base, names, found, created);
            },
            &generation);
    }
    // The handle is made only after the last pass succeeded, and carries the generation of the
    // store in which that pass found or created the key.
    if (error != ERROR_SUCCESS) return error;
    *result = OpenHandle(found, generation);
    if (disposition != nullptr)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// A null or empty subKey splits into no names, and FindKey then yields the base itself. The caller
// gets a second handle onto the same key, to be closed separately.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::vector<std::u16string> names;
    if (!SplitKeyPath(subKey, names).ok()) return ERROR_INVALID_PARAMETER;
    KeyRef found;
    uint64_t generation = 0;
    LONG error = OnKey(
        key, false,
        [&](Session& session, const KeyRef& base) { return session.FindKey(base, names, found); },
        &generation);
    if (error != ERROR_SUCCESS) return error;
    *result = OpenHandle(found, generation);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
    std::u16string valueName;
    // A null name becomes the empty name, under which a key's unnamed value is kept.
    if (!CheckValueName(name, valueName).ok()) return ERROR_INVALID_PARAMETER;
    DWORD foundType = REG_NONE;
    std::vector<BYTE> bytes;
    LONG error = OnKey(key, false, [&](Session& session, const KeyRef& at) {
        return session.GetValue(at.id, valueName, foundType, bytes);
    });
    if (error != ERROR_SUCCESS) return error;
    return CopyValueOut(foundType, bytes, type, data, size);
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    // Null data is accepted with size 0 and stores an empty value. The limit is inclusive: 1048576
    // bytes pass, 1048577 are refused.
    if ((data == nullptr && size != 0) || size > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
    std::u16string valueName;
    if (!CheckValueName(name, valueName).ok()) return ERROR_INVALID_PARAMETER;
    return OnKey(key, true, [&](Session& session, const KeyRef& at) {
        return session.SetValue(at.id, valueName, type, data, size);
    });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD, LPWSTR cls,
                   LPDWORD clsChars, PFILETIME lastWriteTime) {
    if (name == nullptr || nameChars == nullptr) return ERROR_INVALID_PARAMETER;
    SubkeyRecord record;
    LONG error = OnKey(key, false, [&](Session& session, const KeyRef& at) {
        return session.EnumSubkey(at.id, index, record);
    });
    if (error != ERROR_SUCCESS) return error;
    error = CopyNameOut(record.name, name, nameChars);
    // A short name buffer ends the call before class and time are written; the same index can be
    // asked again with a larger buffer.
    if (error != ERROR_SUCCESS) return error;
    // The store keeps no class for a key, so it is reported as an empty string.
    if (cls != nullptr && clsChars != nullptr && *clsChars > 0) cls[0] = 0;
    if (clsChars != nullptr) *clsChars = 0;
    if (lastWriteTime != nullptr) {
        // Splits the 64-bit tick count into halves: 0x019DB1DED53E8000 gives low 0xD53E8000 and
        // high 0x019DB1DE.
        lastWriteTime->dwLowDateTime = static_cast<DWORD>(record.written);
        lastWriteTime->dwHighDateTime =
            static_cast<DWORD>(static_cast<uint64_t>(record.written) >> 32);
    }
    return ERROR_SUCCESS;
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize) {
    if (name == nullptr || nameChars == nullptr || (data != nullptr && dataSize == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    ValueRecord record;
    LONG error = OnKey(key, false, [&](Session& session, const KeyRef& at) {
        return session.EnumValue(at.id, index, record);
    });
    if (error != ERROR_SUCCESS) return error;
    // Both sizes are reported even when only one buffer is short.
    LONG nameResult = CopyNameOut(record.name, name, nameChars);
    LONG dataResult = CopyValueOut(record.type, record.data, type, data, dataSize);
    // The name's error takes precedence, so the data may have been copied in full although the
    // call returns ERROR_MORE_DATA.
    return nameResult != ERROR_SUCCESS ? nameResult : dataResult;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
    std::u16string valueName;
    if (!CheckValueName(name, valueName).ok()) return ERROR_INVALID_PARAMETER;
    return OnKey(key, true, [&](Session& session, const KeyRef& at) {
        return session.DeleteValue(at.id, valueName);
    });
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    std::vector<std::u16string> names;
    // A path without names, such as "" or "\", would resolve to the key behind the handle and
    // delete that key with everything below it, so it is refused.
    if (subKey == nullptr || !SplitKeyPath(subKey, names).ok() || names.empty())
        return ERROR_INVALID_PARAMETER;
    // Lookup and deletion share one write transaction, so no other process can change the tree
    // between them.
    return OnKey(key, true, [&](Session& session, const KeyRef& base) {
        KeyRef target;
        LONG error = session.FindKey(base, names, target);
        if (error != ERROR_SUCCESS) return error;
        return session.DeleteTree(target);
    });
}

LONG RegCloseKey(HKEY key) {
    // Roots are not in the handle table, so CloseHandle would report them as invalid; closing one
    // succeeds and does nothing.
    if (RootIndex(key) >= 0) return ERROR_SUCCESS;
    return CloseHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Only checks that the handle is a root or still open. The store is not entered, so the handle's
// generation is not compared with the current one.
LONG RegFlushKey(HKEY key) {
    KeyRef at;
    uint64_t generation = 0;
    return ResolveHandle(key, at, generation) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // extern "C"
