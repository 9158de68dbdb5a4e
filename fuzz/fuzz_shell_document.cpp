// Arbitrary bytes as "shell.dat": the loader either takes a file of exactly the document's size
// or replaces it with the caller's buffer, and never reads or writes past the record.
#include "shell_document.h"

#include "fuzz_device.h"

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = fuzzdevice::Make("shell", "App");
    const std::filesystem::path file = root / "fs" / "App" / "shell.dat";
    fuzzdevice::WriteFile(file, data, size);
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
