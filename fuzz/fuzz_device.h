// A temporary device for one fuzzing run: made on first use, with the device folders a target
// asks for and an optional profile, and removed when the run ends.
#pragma once

#include <ce/handheld.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzdevice {

struct RemoveOnExit {
    std::filesystem::path root;
    ~RemoveOnExit() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

// name tells the runs of the targets apart; folder is a host path below fs/ ("App/strings").
inline std::filesystem::path Make(const std::string& name, const std::string& folder,
                                  const std::string& profile = "") {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("sonvane_fuzz_" + name + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "fs" / folder);
    if (!profile.empty()) std::ofstream(root / "device.ini") << profile;
    ce::SetDeviceRoot(root.string());
    ce::ReloadProfile();
    static RemoveOnExit cleanup{root};
    return root;
}

// Replaces a host file with the fuzzer's bytes.
inline void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzzdevice
