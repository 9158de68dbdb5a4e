// Which device this process belongs to (the device root) and which program it is (the
// module path).
#include <ce/handheld.h>
#include <ce/wstring.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include "device/device_internal.h"

namespace ce {
namespace {

// Holds the process-wide device root and module path. A value set explicitly wins; otherwise the
// root comes from the environment or the folder "device", and the module path from the running
// executable or else the environment. One lock guards the set values and a counter raised by each
// SetDeviceRoot, by which Profile() notices that its cached copy is out of date.
std::mutex g_lock;
std::optional<std::string> g_explicitRoot;
std::optional<std::u16string> g_explicitModulePath;
unsigned g_generation = 0;

std::string Absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path.empty() ? "." : path, ec);
    if (ec) p = path;
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

void SetDeviceRoot(const std::string& hostPath) {
    std::string absolute = Absolute(hostPath);
    std::lock_guard<std::mutex> lock(g_lock);
    g_explicitRoot = absolute;
    ++g_generation;
}

std::string DeviceRoot() {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_explicitRoot) return *g_explicitRoot;
    }
    const char* env = std::getenv("HANDHELD_ROOT");
    // Worked out anew on each call, so a relative root follows the current directory until
    // SetDeviceRoot fixes it.
    return Absolute(env && *env ? env : "device");
}

void SetModulePath(const std::u16string& devicePath) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_explicitModulePath = devicePath;
}

std::u16string ModulePath() {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_explicitModulePath) return *g_explicitModulePath;
    }
    char exe[PATH_MAX];
    if (realpath("/proc/self/exe", exe) != nullptr) {
        std::u16string devicePath;
        // Fails for an executable outside fs/, and the environment is asked next.
        if (DevicePathFromHost(exe, devicePath)) return devicePath;
    }
    const char* env = std::getenv("HANDHELD_PROGRAM");
    if (env && *env) return FromUtf8(env);
    return {};
}

namespace device {

std::string FsRoot() {
    std::string fs = DeviceRoot() + "/fs";
    char resolved[PATH_MAX];
    // Path checks compare this root with realpath results, so its own links must be resolved too.
    if (realpath(fs.c_str(), resolved) != nullptr) return resolved;
    return fs;
}

unsigned RootGeneration() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_generation;
}

}  // namespace device
}  // namespace ce
