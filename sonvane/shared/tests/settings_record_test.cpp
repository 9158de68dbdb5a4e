// The settings record: defaults, loading, restoring, crash-safe saving and the text slots.
#include "settings_record.h"
#include "temp_device.h"

#include <ce/wstring.h>

#include <cstring>

namespace {

// Runs the settings record through loading, defaults, saving and text access, and compares memory
// with the file byte by byte. The file is the plain image of the record: 14 switch bytes, then 14
// text slots of 510 bytes, 7154 bytes in total. LoadConfig can also write the file, so its result,
// the record in memory and the bytes on disk are checked separately.
constexpr char16_t kConfigPath[] = u"\\Program Files\\App\\config.dat";

// Clears the raw bytes, not single fields, because the tests compare the whole image and an unset
// byte would make the result random.
SettingsRecord ZeroRecord() {
    SettingsRecord record;
    std::memset(&record, 0, sizeof(record));
    return record;
}

std::string ImageOf(const SettingsRecord& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

class SettingsRecordTest : public TempDevice {
  protected:
    // Saving does not create a missing folder, so it has to exist before a test expects a file in
    // it.
    void SetUp() override {
        TempDevice::SetUp();
        std::filesystem::create_directories(Host(u"\\Program Files\\App"));
    }
};

TEST_F(SettingsRecordTest, FirstStartWritesTheDefaults) {
    SettingsRecord record = ZeroRecord();
    // There is no file yet, and the result is still 1, because the defaults could be written.
    EXPECT_EQ(LoadConfig(&record, kConfigPath), 1);
    for (int i = 0; i < SETTINGS_COUNT; ++i) {
        bool on = i == RingTone || i == AftercallResume || i == TodayItem || i == Notifications;
        EXPECT_EQ(record.Switch[i], on ? 1 : 0) << "byte " << i;
    }
    std::string bytes = ReadFile(kConfigPath);
    ASSERT_EQ(bytes.size(), 7154u);
    EXPECT_EQ(bytes, ImageOf(record));
    // The four default switches are bytes 0, 1, 9 and 12; the other switches and the text slots
    // are zero.
    EXPECT_EQ(bytes.substr(0, 14), std::string("\1\1\0\0\0\0\0\0\0\1\0\0\1\0", 14));
    EXPECT_EQ(bytes.substr(14), std::string(7140, '\0'));
}

TEST_F(SettingsRecordTest, RestoreDefaultsGivesTheFirstStartFile) {
    SettingsRecord first = ZeroRecord();
    ASSERT_EQ(LoadConfig(&first, kConfigPath), 1);
    const std::string firstStart = ReadFile(kConfigPath);

    SettingsRecord changed = ZeroRecord();
    // With every switch on and one text stored, the reset has to clear as well as set, or the
    // saved file would differ from the first one.
    std::memset(changed.Switch, 1, sizeof(changed.Switch));
    SetSettingText(&changed, Autosms, u"Call you later");
    ResetToDefaults(&changed);
    ASSERT_EQ(SaveConfig(&changed, kConfigPath), 1);
    EXPECT_EQ(ReadFile(kConfigPath), firstStart);
}

TEST_F(SettingsRecordTest, FileOfTheRightSizeIsTakenUnchecked) {
    std::string image(7154, '\0');
    // The pattern starts 0xC3, 0xC2, 0xC1, so the switch bytes are not limited to 0 and 1. They
    // must come through unchanged, since only the size of the file is tested.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(0xC3 ^ i);
    WriteFile(kConfigPath, image);
    SettingsRecord record = ZeroRecord();
    EXPECT_EQ(LoadConfig(&record, kConfigPath), 1);
    EXPECT_EQ(ImageOf(record), image);
    EXPECT_EQ(ReadFile(kConfigPath), image);
}

// A wrongly sized file gets the default switches on top of whatever this process loaded
// earlier, and is rewritten at full size.
TEST_F(SettingsRecordTest, WrongSizesKeepEarlierValuesAndSetTheDefaultSwitches) {
    // An empty file, one byte short, one byte long, and the size of the menu document.
    for (size_t size : {size_t{0}, size_t{7153}, size_t{7155}, size_t{116804}}) {
        SCOPED_TRACE(size);
        SettingsRecord loaded = ZeroRecord();
        loaded.Switch[Autoexecute] = 1;
        loaded.Switch[Animations] = 1;
        SetSettingText(&loaded, Autoexecute, u"\\Windows\\player.exe");
        WriteFile(kConfigPath, ImageOf(loaded));

        SettingsRecord record = ZeroRecord();
        // This load of a valid file puts the earlier values into the record. The second load below
        // must get the same record, because those values survive only in memory once the file is
        // overwritten.
        ASSERT_EQ(LoadConfig(&record, kConfigPath), 1);
        // The filler 0x07 would show up in the comparison if bytes of the bad file reached the
        // record.
        WriteFile(kConfigPath, std::string(size, '\x07'));
        EXPECT_EQ(LoadConfig(&record, kConfigPath), 1);

        SettingsRecord expected = loaded;
        SetDefaultSwitches(&expected);
        EXPECT_EQ(ImageOf(record), ImageOf(expected));
        EXPECT_EQ(ReadFile(kConfigPath), ImageOf(expected));
    }
}

TEST_F(SettingsRecordTest, UnwritableFolderKeepsTheDefaultsInMemoryOnly) {
    const char16_t path[] = u"\\Not Installed\\config.dat";
    SettingsRecord record = ZeroRecord();
    // The result 0 tells only that the file could not be written; the record is usable with its
    // defaults.
    EXPECT_EQ(LoadConfig(&record, path), 0);
    EXPECT_EQ(record.Switch[RingTone], 1);
    EXPECT_EQ(record.Switch[Notifications], 1);
    EXPECT_FALSE(Exists(u"\\Not Installed"));
    EXPECT_FALSE(Exists(path));
}

TEST_F(SettingsRecordTest, AFailedWriteIsReportedAndLeavesTheOldFile) {
    SettingsRecord previous = ZeroRecord();
    ResetToDefaults(&previous);
    ASSERT_EQ(SaveConfig(&previous, kConfigPath), 1);
    const std::string before = ReadFile(kConfigPath);

    SettingsRecord next = previous;
    next.Switch[Autoanswer] = 1;
    {
        // The limit of 100 bytes is far below the 7154 needed. It holds only inside this block, so
        // the save after it can succeed.
        FileSizeLimit diskFull(100);
        EXPECT_EQ(SaveConfig(&next, kConfigPath), 0);
    }
    EXPECT_EQ(ReadFile(kConfigPath), before);
    // The folder must hold nothing but the old file, so a failed save may not leave a partial one
    // beside it.
    EXPECT_EQ(FolderEntries(Host(u"\\Program Files\\App")), std::vector<std::string>{"config.dat"});

    EXPECT_EQ(SaveConfig(&next, kConfigPath), 1);
    EXPECT_EQ(ReadFile(kConfigPath), ImageOf(next));
}

TEST_F(SettingsRecordTest, SlotsSitAtTheirFileOffsets) {
    SettingsRecord record = ZeroRecord();
    ASSERT_TRUE(SetSettingText(&record, VoiceCommandProgram, u"AB"));
    ASSERT_TRUE(SetSettingText(&record, RestoreDefaults, u"Z"));
    ASSERT_EQ(SaveConfig(&record, kConfigPath), 1);
    std::string bytes = ReadFile(kConfigPath);
    // Slot n starts at 14 + n * 510. Slot 11 is therefore at 5624 and slot 13 at 6644, and the
    // last slot ends at 7154, the end of the file.
    EXPECT_EQ(bytes.substr(14 + 11 * 510, 6), std::string("A\0B\0\0\0", 6));
    EXPECT_EQ(bytes.substr(14 + 13 * 510, 4), std::string("Z\0\0\0", 4));
    EXPECT_EQ(bytes.size(), 14u + 13 * 510 + 510);
}

TEST(SettingText, ReadingNeverLeavesTheSlot) {
    SettingsRecord record = ZeroRecord();
    // Slot 8 filled to the last character with no zero; slot 9 right after it holds text that
    // must not show up as part of slot 8.
    for (int i = 0; i < SETTING_TEXT_CHARS; ++i) record.SettingText[8][i] = u'x';
    SetSettingText(&record, 9, u"NEXT");
    WCHAR out[400];

    // outChars counts the closing zero, so a buffer of 10 gives 9 characters. Slots -1 and 14 lie
    // just outside the valid range and read as empty text.
    const struct {
        int slot;
        size_t outChars;
        std::u16string expected;
    } cases[] = {
        {8, 400, std::u16string(255, u'x')},  // no zero: ends at its 255th character
        {8, 10, std::u16string(9, u'x')},     // cut to the caller's buffer
        {9, 400, u"NEXT"},
        {0, 400, u""},
        {-1, 400, u""},
        {14, 400, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        // Leaves no zero in the buffer, so the comparison below works only if the call writes the
        // closing zero itself, also for empty results.
        std::memset(out, 0x55, sizeof(out));
        size_t length = GetSettingText(&record, c.slot, out, c.outChars);
        EXPECT_EQ(length, c.expected.size());
        EXPECT_EQ(std::u16string(out), c.expected);
    }
    EXPECT_EQ(GetSettingText(&record, 8, nullptr, 10), 0u);
    EXPECT_EQ(GetSettingText(&record, 8, out, 0), 0u);
}

TEST(SettingText, StoringCutsTo254CharactersAndClearsTheRest) {
    SettingsRecord record = ZeroRecord();
    SetSettingText(&record, Autosms, std::u16string(300, u'q').c_str());
    WCHAR out[300];
    // Storing keeps one character of the slot for the zero: 300 characters become 254, and element
    // 254 is zero.
    EXPECT_EQ(GetSettingText(&record, Autosms, out, 300), 254u);
    EXPECT_EQ(record.SettingText[Autosms][254], 0);

    SetSettingText(&record, Autosms, u"Busy");
    EXPECT_EQ(std::u16string(record.SettingText[Autosms]), u"Busy");
    // Elements 4 to 253 held the letter q before, so this shows that a shorter text clears the old
    // one and does not just end it.
    for (int i = 4; i < SETTING_TEXT_CHARS; ++i) ASSERT_EQ(record.SettingText[Autosms][i], 0);
    EXPECT_FALSE(SetSettingText(&record, SETTINGS_COUNT, u"x"));
    // The next slot is still empty, so neither the 300 characters nor the refused store spilled
    // into it.
    EXPECT_EQ(record.SettingText[Autosms + 1][0], 0);
}

}  // namespace
