// The install folder holder and path joining.
#include "install_folder.h"

#include "install_names.h"

#include <ce/files.h>
#include <ce/registry.h>

#include <cstring>
#include <mutex>
#include <string>

namespace {

// Guards the install folder buffers of every holder: the first path requests of the monitor may
// come from several threads at once, and each of them may find the folder still empty.
std::mutex g_installFolderLock;

thread_local WCHAR t_installPathResult[MAX_PATH];
thread_local WCHAR t_modulePathResult[MAX_PATH];

bool IsEmpty(const WCHAR* text) {
    return text == nullptr || text[0] == 0;
}

// Copies text into a result buffer, cut at MAX_PATH - 1 characters.
const WCHAR* StoreResult(const std::u16string& text, WCHAR (&result)[MAX_PATH]) {
    size_t length = text.size() < MAX_PATH - 1 ? text.size() : MAX_PATH - 1;
    std::memcpy(result, text.data(), length * sizeof(WCHAR));
    result[length] = 0;
    return result;
}

// Reads "InstallPath" into the holder. Only a text value is taken, and it is always left
// zero-terminated inside its 260 characters; failures leave the folder empty so the next
// request tries again.
void ReadInstallFolder(InstallFolder* holder, const WCHAR* key) {
    HKEY opened = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                        &disposition) != ERROR_SUCCESS) {
        return;
    }
    WCHAR value[MAX_PATH] = {};
    DWORD type = 0;
    DWORD size = sizeof(value);
    LONG status = RegQueryValueExW(opened, INSTALL_PATH_VALUE, nullptr, &type,
                                   reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS || type != REG_SZ) return;
    value[MAX_PATH - 1] = 0;
    std::memcpy(holder->installFolder, value, sizeof(value));
}

}  // namespace

void InitInstallFolder(InstallFolder* holder) {
    if (holder == nullptr) return;
    std::lock_guard<std::mutex> lock(g_installFolderLock);
    std::memset(holder, 0, sizeof(*holder));
    WCHAR program[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    program[length] = 0;
    DWORD cut = 0;
    for (DWORD i = 0; i < length; ++i) {
        if (program[i] == u'\\') cut = i + 1;
    }
    std::memcpy(holder->moduleFolder, program, cut * sizeof(WCHAR));
}

const WCHAR* MakeInstallPath(InstallFolder* holder, const WCHAR* key, const WCHAR* folder,
                             const WCHAR* name) {
    std::u16string result;
    if (holder != nullptr) {
        std::lock_guard<std::mutex> lock(g_installFolderLock);
        if (holder->installFolder[0] == 0 && key != nullptr) ReadInstallFolder(holder, key);
        result = holder->installFolder;
    }
    if (!IsEmpty(folder)) {
        result += u'\\';
        result += folder;
    }
    if (!result.empty()) {
        result += u'\\';
        if (name != nullptr) result += name;
    }
    return StoreResult(result, t_installPathResult);
}

const WCHAR* MakeModulePath(InstallFolder* holder, const WCHAR* folder, const WCHAR* name) {
    std::u16string result;
    if (holder != nullptr) {
        std::lock_guard<std::mutex> lock(g_installFolderLock);
        result = holder->moduleFolder;
    }
    if (folder != nullptr) result += folder;
    result += u'\\';
    if (name != nullptr) result += name;
    return StoreResult(result, t_modulePathResult);
}
