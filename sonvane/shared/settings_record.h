// The settings record: fourteen switch bytes and fourteen text slots, kept in the 7154-byte
// file "config.dat" of the install folder. `main` is its only regular writer; the monitor and
// the Today item reload it. The file is the raw image of the record (UTF-16LE text, no header).
#pragma once

#include <ce/types.h>

#include <bit>
#include <cstddef>

static_assert(std::endian::native == std::endian::little,
              "config.dat is the little-endian image of the record");

// ---- indexes of the switch bytes (and of the text slots some of them use) ---------------------
enum SettingIndex : int {
    RingTone = 0,              // keep the ring tone while headset audio is on
    AftercallResume = 1,       // switch stereo or mono audio back on after a call
    TodaySoftKey = 2,          // key 113 of the Today screen starts `main`
    Autospeakerphone = 3,      // speakerphone on when a voice call connects
    Autoanswer = 4,            // answer incoming calls
    Autoreject = 5,            // reject incoming calls
    Autosms = 6,               // after a reject, send text slot 6 to the caller
    AutoBluetooth = 7,         // radio on at start, connect before switching audio
    Autoexecute = 8,           // start the program of text slot 8 after audio is on
    TodayItem = 9,             // mirrored to the Today item's enable value
    Animations = 10,           // mirrored to the registry value "Animations"
    VoiceCommandProgram = 11,  // text slot 11 becomes the voice-command program
    Notifications = 12,        // notification sounds and information boxes
    RestoreDefaults = 13,      // not a setting: always stored as 0
};

inline constexpr int SETTINGS_COUNT = 14;
inline constexpr int SETTING_TEXT_CHARS = 255;  // 510 bytes per slot
inline constexpr int SETTING_TEXT_MAX = 254;    // longest text that keeps its zero in the slot
inline constexpr size_t SETTINGS_RECORD_SIZE = 7154;

struct SettingsRecord {
    BYTE Switch[SETTINGS_COUNT];                            // 0 = off, any other value = on
    WCHAR SettingText[SETTINGS_COUNT][SETTING_TEXT_CHARS];  // zero-terminated when it fits
};

static_assert(sizeof(SettingsRecord) == SETTINGS_RECORD_SIZE);
static_assert(offsetof(SettingsRecord, Switch) == 0);
static_assert(offsetof(SettingsRecord, SettingText) == 14);
static_assert(offsetof(SettingsRecord, SettingText[1]) == 14 + 510);
static_assert(offsetof(SettingsRecord, SettingText[13]) == 14 + 13 * 510);

// ---- defaults ---------------------------------------------------------------------------------
// The switches that are on by default. The restore path of LoadConfig sets only these (other
// bytes keep what was loaded earlier); the RestoreDefaults item starts from a zero record.
inline constexpr int DEFAULT_ON_SETTINGS[] = {RingTone, AftercallResume, TodayItem, Notifications};

// Sets the default switches to 1 and leaves every other byte as it is.
void SetDefaultSwitches(SettingsRecord* record);
// Zeroes the whole record and sets the default switches: the record a first start writes.
void ResetToDefaults(SettingsRecord* record);

// ---- file -------------------------------------------------------------------------------------
// Reads the record from path; 1 when the file held exactly 7154 bytes. Otherwise the default
// switches are set and the record is saved over path, and the result of that save is returned.
int LoadConfig(SettingsRecord* record, const WCHAR* path);
// Writes the 7154 bytes of the record: to a temporary file in the same folder, flushed to disk,
// then renamed over path. 1 when the new file is in place; 0 when anything failed, in which
// case the old file is left as it was.
int SaveConfig(const SettingsRecord* record, const WCHAR* path);

// ---- text slots -------------------------------------------------------------------------------
// Copies text slot `slot` into out (outChars characters including the zero) and returns the
// number of characters copied. Never reads beyond the slot's 510 bytes: a slot without a zero
// ends at its 255th character. An invalid slot or a null out gives an empty result.
size_t GetSettingText(const SettingsRecord* record, int slot, WCHAR* out, size_t outChars);
// Stores text in slot `slot`, cut to 254 characters so its zero fits; the rest of the slot is
// zero-filled. False for an invalid slot.
bool SetSettingText(SettingsRecord* record, int slot, const WCHAR* text);
