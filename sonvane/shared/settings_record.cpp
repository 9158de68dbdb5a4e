// Loading, saving and the text slots of the settings record ("config.dat").
#include "settings_record.h"

#include "file_replace.h"

#include <ce/files.h>

#include <cstdio>
#include <cstring>

namespace {

bool ValidSlot(int slot) {
    return slot >= 0 && slot < SETTINGS_COUNT;
}

// True when the file at path holds exactly one record, which is then copied into record.
bool ReadRecord(SettingsRecord* record, const WCHAR* path) {
    FILE* file = _wfopen(path, u"rb");
    if (file == nullptr) return false;
    bool loaded = false;
    // Seeking to the end makes ftell report the file's length, so a longer file is refused as well
    // as a shorter one; the second seek rewinds for the read.
    if (fseek(file, 0, SEEK_END) == 0 && ftell(file) == static_cast<long>(SETTINGS_RECORD_SIZE) &&
        fseek(file, 0, SEEK_SET) == 0) {
        // Read into a copy so a file that shrank after the size check leaves the record alone.
        SettingsRecord scratch;
        if (fread(&scratch, 1, SETTINGS_RECORD_SIZE, file) == SETTINGS_RECORD_SIZE) {
            std::memcpy(record, &scratch, SETTINGS_RECORD_SIZE);
            loaded = true;
        }
    }
    fclose(file);
    return loaded;
}

}  // namespace

void SetDefaultSwitches(SettingsRecord* record) {
    for (int index : DEFAULT_ON_SETTINGS) record->Switch[index] = 1;
}

void ResetToDefaults(SettingsRecord* record) {
    std::memset(record, 0, sizeof(*record));
    SetDefaultSwitches(record);
}

// A result of 1 covers both a loaded record and a restored one that was saved, so callers cannot
// tell them apart. When the save fails the result is 0, yet record keeps the default switches just
// set.
int LoadConfig(SettingsRecord* record, const WCHAR* path) {
    if (record == nullptr || path == nullptr) return 0;
    if (ReadRecord(record, path)) return 1;
    SetDefaultSwitches(record);
    return SaveConfig(record, path);
}

int SaveConfig(const SettingsRecord* record, const WCHAR* path) {
    if (record == nullptr || path == nullptr) return 0;
    bool saved = ReplaceFileContents(path, record, SETTINGS_RECORD_SIZE,
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return saved ? 1 : 0;
}

size_t GetSettingText(const SettingsRecord* record, int slot, WCHAR* out, size_t outChars) {
    if (out == nullptr || outChars == 0) return 0;
    // Terminated before the checks below, so a null record or invalid slot still leaves an empty
    // string.
    out[0] = 0;
    if (record == nullptr || !ValidSlot(slot)) return 0;
    const WCHAR* text = record->SettingText[slot];
    size_t length = 0;
    while (length < SETTING_TEXT_CHARS && text[length] != 0) ++length;
    // Keeps one character for the zero: a 20-character text with outChars 10 is cut to 9, and 9 is
    // returned.
    if (length > outChars - 1) length = outChars - 1;
    std::memcpy(out, text, length * sizeof(WCHAR));
    out[length] = 0;
    return length;
}

bool SetSettingText(SettingsRecord* record, int slot, const WCHAR* text) {
    if (record == nullptr || !ValidSlot(slot)) return false;
    WCHAR* target = record->SettingText[slot];
    // Clearing the whole slot first supplies the terminating zero and wipes the tail of a longer
    // earlier text, which would otherwise reach the file. It also means text must not point into
    // this same slot.
    std::memset(target, 0, sizeof(record->SettingText[slot]));
    if (text == nullptr) return true;
    for (int i = 0; i < SETTING_TEXT_MAX && text[i] != 0; ++i) target[i] = text[i];
    return true;
}
