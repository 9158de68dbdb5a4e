// Feeds arbitrary bytes as a UTF-16 device path to the path mapping of a small temporary
// device and checks that every accepted path stays inside the device's fs/ folder.
#include <ce/handheld.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string g_root;

void RemoveDevice() {
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
}

std::string MakeDevice() {
    char pattern[] = "/tmp/ce_fuzz_device_XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    std::string root = pattern;
    g_root = root;
    std::atexit(RemoveDevice);
    std::filesystem::create_directories(root + "/fs/Program Files/Sonvane/Items");
    std::filesystem::create_directories(root + "/fs/Windows");
    std::filesystem::create_symlink("/etc", root + "/fs/Windows/etc");
    std::filesystem::create_symlink("../Program Files", root + "/fs/Windows/programs");
    ce::SetDeviceRoot(root);
    return std::filesystem::canonical(root + "/fs").string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string fs = MakeDevice();
    std::u16string path(size / 2, u'\0');
    std::memcpy(path.data(), data, path.size() * 2);
    std::string host;
    DWORD error = 0;
    if (!ce::MapDevicePath(path, host, error)) {
        if (error != ERROR_ACCESS_DENIED && error != ERROR_INVALID_NAME) std::abort();
        return 0;
    }
    if (host != fs && host.compare(0, fs.size() + 1, fs + "/") != 0) std::abort();
    // No ".." may survive into the host path: it would climb out once a folder is created.
    if (host.find("/../") != std::string::npos || host.ends_with("/..")) std::abort();
    return 0;
}
