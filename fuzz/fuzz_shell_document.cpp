// Arbitrary bytes as "shell.dat": the loader either takes a file of exactly the document's size
// or replaces it with the caller's buffer, and never reads or writes past the record.
#include "shell_document.h"

#include <ce/handheld.h>

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The temporary device lives as long as the fuzzing run and is removed when it ends.
struct RemoveOnExit {
    std::filesystem::path root;
    ~RemoveOnExit() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

std::filesystem::path CreateDevice() {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("sonvane_fuzz_shell_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "fs" / "App");
    ce::SetDeviceRoot(root.string());
    static RemoveOnExit cleanup{root};
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = CreateDevice();
    const std::filesystem::path file = root / "fs" / "App" / "shell.dat";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto document = std::make_unique<ShellDocument>();
    std::memset(document.get(), 0, sizeof(ShellDocument));
    int loaded = CFG_LoadShell(u"\\App\\shell.dat", document.get());
    if (loaded != 1) abort();
    if (std::filesystem::file_size(file) != SHELL_DOCUMENT_SIZE) abort();
    if (size == SHELL_DOCUMENT_SIZE) {
        if (std::memcmp(document.get(), data, size) != 0) abort();
    } else if (document->groupCount != 0) {
        abort();
    }
    return 0;
}
