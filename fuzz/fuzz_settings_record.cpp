// Arbitrary bytes as "config.dat": the loader takes a file of exactly the record's size or
// restores it at full size, and reading any text slot stays inside the slot.
#include "settings_record.h"

#include "fuzz_device.h"

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = fuzzdevice::Make("settings", "App");
    const std::filesystem::path file = root / "fs" / "App" / "config.dat";
    fuzzdevice::WriteFile(file, data, size);
    SettingsRecord record;
    std::memset(&record, 0, sizeof(record));
    if (LoadConfig(&record, u"\\App\\config.dat") != 1) abort();
    if (std::filesystem::file_size(file) != SETTINGS_RECORD_SIZE) abort();
    if (size == SETTINGS_RECORD_SIZE && std::memcmp(&record, data, size) != 0) abort();

    WCHAR text[SETTING_TEXT_CHARS + 1];
    for (int slot = 0; slot < SETTINGS_COUNT; ++slot) {
        size_t length = GetSettingText(&record, slot, text, sizeof(text) / sizeof(text[0]));
        if (length > SETTING_TEXT_CHARS || text[length] != 0) abort();
    }
    return 0;
}
