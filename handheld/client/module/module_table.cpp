// Loaded libraries and the program's own module: LoadLibraryW, GetProcAddressW, FreeLibrary,
// GetModuleHandleW and GetModuleFileNameW, and the calls of each library's DllMain. A module
// handle is the dlopen handle itself, which is non-null, distinct per library and the same each
// time one library is loaded again. A library keeps one dlopen reference however often it is
// loaded; FreeLibrary unmaps it when its own count reaches zero.
#include "module/library_threads.h"

#include <ce/handheld.h>
#include <ce/module.h>
#include <ce/wstring.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct LoadedModule {
    int references = 0;
    std::u16string devicePath;  // as it is spelled on disk
    DLLMAIN entry = nullptr;    // the library's own DllMain, or null
};

std::mutex g_lock;
std::map<void*, LoadedModule> g_modules;

void* ProgramHandle() {
    static void* const handle = dlopen(nullptr, RTLD_NOW);
    return handle;
}

std::u16string FileNameOf(std::u16string_view path) {
    size_t cut = path.find_last_of(u"\\/");
    return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

// The host file of a library: a device path as given, or a bare name looked for in the
// program's folder and then in \Windows. Empty when there is no such file.
std::string FindLibraryFile(std::u16string_view name) {
    std::vector<std::u16string> candidates;
    if (name.find_first_of(u"\\/") != std::u16string_view::npos) {
        candidates.emplace_back(name);
    } else {
        std::u16string program = ce::ModulePath();
        size_t cut = program.rfind(u'\\');
        if (cut != std::u16string::npos)
            candidates.push_back(program.substr(0, cut + 1) + std::u16string(name));
        candidates.push_back(u"\\Windows\\" + std::u16string(name));
    }
    for (const std::u16string& candidate : candidates) {
        std::string host;
        DWORD error = 0;
        struct stat st {};
        if (ce::MapDevicePath(candidate, host, error) && stat(host.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode)) {
            return host;
        }
    }
    return {};
}

// The library's own exported DllMain: dlsym also searches the libraries it depends on, whose
// entry points are not its own.
DLLMAIN OwnEntryPoint(void* handle) {
    void* symbol = dlsym(handle, "DllMain");
    link_map* map = nullptr;
    Dl_info info{};
    if (symbol == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
        dladdr(symbol, &info) == 0 || info.dli_fbase != reinterpret_cast<void*>(map->l_addr)) {
        // l_addr is the load bias, which for a shared object is its base address.
        return nullptr;
    }
    return reinterpret_cast<DLLMAIN>(symbol);
}

// Drops one reference under the lock; true (with the entry point) when it was the last.
bool DropReference(void* handle, DLLMAIN& entry) {
    auto it = g_modules.find(handle);
    if (it == g_modules.end() || --it->second.references > 0) return false;
    entry = it->second.entry;
    g_modules.erase(it);
    return true;
}

// Detaches and unmaps a library whose last reference is gone (called without the lock).
void Unload(void* handle, DLLMAIN entry) {
    if (entry != nullptr) entry(static_cast<HINSTANCE>(handle), DLL_PROCESS_DETACH, nullptr);
    dlclose(handle);
}

}  // namespace

namespace ce::module {

void NotifyLibrariesOfThread(DWORD reason) {
    // Each library is held by a reference while its entry point runs, so that a FreeLibrary on
    // another thread cannot unmap it under the call.
    std::vector<std::pair<void*, DLLMAIN>> entries;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        for (auto& [handle, module] : g_modules) {
            if (module.entry == nullptr) continue;
            ++module.references;
            entries.emplace_back(handle, module.entry);
        }
    }
    for (const auto& [handle, entry] : entries) {
        entry(static_cast<HINSTANCE>(handle), reason, nullptr);
        DLLMAIN last = nullptr;
        bool unload = false;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            unload = DropReference(handle, last);
        }
        if (unload) Unload(handle, last);
    }
}

}  // namespace ce::module

extern "C" HMODULE LoadLibraryW(LPCWSTR path) {
    if (path == nullptr || *path == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string host = FindLibraryFile(path);
    if (host.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* handle = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        std::fprintf(stderr, "handheld: LoadLibraryW: %s\n", why ? why : host.c_str());
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    std::u16string devicePath;
    if (!ce::DevicePathFromHost(host, devicePath)) devicePath = path;
    DLLMAIN entry = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        LoadedModule& module = g_modules[handle];
        if (++module.references > 1) {
            // Loaded before: the library keeps the one mapping reference it already holds.
            dlclose(handle);
            SetLastError(ERROR_SUCCESS);
            return static_cast<HMODULE>(handle);
        }
        module.devicePath = devicePath;
        module.entry = entry = OwnEntryPoint(handle);
    }
    if (entry != nullptr && !entry(static_cast<HINSTANCE>(handle), DLL_PROCESS_ATTACH, nullptr)) {
        // The library refused: it is forgotten and unmapped without a detach.
        {
            std::lock_guard<std::mutex> lock(g_lock);
            g_modules.erase(handle);
        }
        dlclose(handle);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<HMODULE>(handle);
}

extern "C" FARPROC GetProcAddressW(HMODULE module, LPCWSTR name) {
    std::string symbol;
    if (IS_INTRESOURCE(name)) {
        symbol = "ce_ordinal_" +
                 std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
    } else if (!ce::TryToUtf8(name, symbol) || symbol.empty()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    void* handle = module;
    if (handle == nullptr) handle = ProgramHandle();
    if (handle != ProgramHandle() && g_modules.count(handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* address = dlsym(handle, symbol.c_str());
    if (address == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(address);
}

extern "C" BOOL FreeLibrary(HMODULE module) {
    void* handle = module;
    if (handle != nullptr && handle == ProgramHandle()) return TRUE;
    DLLMAIN entry = nullptr;
    bool unload = false;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_modules.count(handle) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        unload = DropReference(handle, entry);
    }
    if (unload) Unload(handle, entry);
    return TRUE;
}

extern "C" HMODULE GetModuleHandleW(LPCWSTR name) {
    if (name == nullptr) return static_cast<HMODULE>(ProgramHandle());
    std::u16string wanted = FileNameOf(name);
    if (ce::EqualsIgnoreCase(wanted, FileNameOf(ce::ModulePath()))) {
        return static_cast<HMODULE>(ProgramHandle());
    }
    std::lock_guard<std::mutex> lock(g_lock);
    for (const auto& [handle, module] : g_modules) {
        if (ce::EqualsIgnoreCase(wanted, FileNameOf(module.devicePath)))
            return static_cast<HMODULE>(handle);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

extern "C" DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
    std::u16string path;
    void* handle = module;
    if (handle == nullptr || handle == ProgramHandle()) {
        path = ce::ModulePath();
    } else {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = g_modules.find(handle);
        if (it == g_modules.end()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = it->second.devicePath;
    }
    if (buffer == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.empty()) {
        buffer[0] = 0;
        SetLastError(ERROR_FILE_NOT_FOUND);  // this process is not a program of a device
        return 0;
    }
    if (path.size() < size) {
        path.copy(buffer, path.size());
        buffer[path.size()] = 0;
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    }
    path.copy(buffer, size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}
