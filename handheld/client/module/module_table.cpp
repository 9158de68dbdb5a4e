// Loaded libraries and the program's own module: LoadLibraryW, GetProcAddressW, FreeLibrary,
// GetModuleHandleW and GetModuleFileNameW. A module handle is the dlopen handle itself, which
// is non-null, distinct per library and the same each time one library is loaded again.
#include <ce/handheld.h>
#include <ce/module.h>
#include <ce/wstring.h>

#include <dlfcn.h>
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

}  // namespace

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
    std::lock_guard<std::mutex> lock(g_lock);
    LoadedModule& module = g_modules[handle];
    ++module.references;
    module.devicePath = devicePath;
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
    std::lock_guard<std::mutex> lock(g_lock);
    void* handle = module;
    if (handle != nullptr && handle == ProgramHandle()) return TRUE;
    auto it = g_modules.find(handle);
    if (it == g_modules.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--it->second.references == 0) {
        g_modules.erase(it);
        dlclose(handle);
    }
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
