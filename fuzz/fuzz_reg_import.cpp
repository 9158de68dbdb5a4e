// Arbitrary text into the registry's text import on a temporary device. Whatever the text,
// the import either succeeds or reports an error with a line number; a successful import
// must export to text that imports again.
#include <ce/handheld.h>
#include <ce/registry.h>
#include <ce/registry_text.h>

#include "fuzz_device.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Empties the registry between inputs (deleting the file would cost a new store each time).
void ClearRegistry() {
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS}) {
        WCHAR name[16384];
        for (;;) {
            DWORD chars = 16384;
            if (RegEnumKeyExW(root, 0, name, &chars, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            if (RegDeleteKeyW(root, name) != ERROR_SUCCESS) std::abort();
        }
        for (;;) {
            DWORD chars = 16384;
            if (RegEnumValueW(root, 0, name, &chars, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            if (RegDeleteValueW(root, name) != ERROR_SUCCESS) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The device is removed when the run ends.
    static const std::filesystem::path root = fuzzdevice::Make("reg_import", "");
    // Most inputs should reach the line parser rather than stop at the header.
    std::string text(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] & 1) text = "REGEDIT4\n" + text;
    std::string error;
    if (ce::RegImportText(text, error)) {
        std::string exported = ce::RegExportText();
        if (exported.empty()) std::abort();
        if (!ce::RegImportText(exported, error)) {
            std::fprintf(stderr, "export did not import again: %s\n%s\n", error.c_str(),
                         exported.c_str());
            std::abort();
        }
        // Importing a registry's own text changes nothing.
        if (ce::RegExportText() != exported) std::abort();
    } else if (error.rfind("line ", 0) != 0 && error.rfind("registry error", 0) != 0) {
        std::fprintf(stderr, "error without a line: %s\n", error.c_str());
        std::abort();
    }
    ClearRegistry();
    return 0;
}
