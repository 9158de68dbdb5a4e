// The menu document: its byte layout on disk, loading, restoring and crash-safe saving.
#include "shell_document.h"
#include "debug_log.h"
#include "temp_device.h"

#include <ce/wstring.h>

#include <cstring>
#include <memory>

namespace {

// Saves and loads the menu document and checks the file as raw bytes, so that a change of the
// structure or its constants cannot pass unnoticed. The file is 4 bytes followed by groups of
// 11680 bytes, 116804 bytes in total. The load tests cover a file of the right size, files of the
// wrong size and the log lines; the save tests cover missing folders and a write that fails. The
// last test checks the calls that fill the title and address fields.
constexpr char16_t kShellPath[] = u"\\Program Files\\App\\shell.dat";

// The casts to unsigned char matter where char is signed: the byte 0x83 of the group kind 131
// would otherwise widen to 0xFFFFFF83 and spoil the upper bytes.
uint32_t ReadLe32(const std::string& bytes, size_t offset) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + 3])) << 24;
}

// Stops at the first zero character or at the end of the bytes; a single byte left over at the end
// is ignored.
std::u16string ReadUtf16(const std::string& bytes, size_t offset) {
    std::u16string text;
    for (size_t i = offset; i + 1 < bytes.size(); i += 2) {
        char16_t c = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (c == 0) break;
        text += c;
    }
    return text;
}

// The document is over 100 KB, so it lives on the heap. Its bytes are cleared because some tests
// expect a file of nothing but zeros.
std::unique_ptr<ShellDocument> ZeroDocument() {
    auto document = std::make_unique<ShellDocument>();
    std::memset(document.get(), 0, sizeof(ShellDocument));
    return document;
}

class ShellDocumentTest : public TempDevice {
  protected:
    void SetUp() override {
        TempDevice::SetUp();
        std::filesystem::create_directories(Host(u"\\Program Files\\App"));
        // The log switch is set outside the fixture object, so it is turned off before and after
        // each test and one test cannot make another write log lines.
        SetDebugSwitch(0);
    }
    void TearDown() override {
        SetDebugSwitch(0);
        TempDevice::TearDown();
    }
};

TEST_F(ShellDocumentTest, SavedFileIsTheLittleEndianImageOfTheRecord) {
    auto document = ZeroDocument();
    document->groupCount = 4;
    // Group 3 and item 1 are used because index 0 would not show a wrong group or item size.
    ShellGroup& group = document->groups[3];
    group.itemCount = 2;
    group.icon = 7;
    wcscpy(group.title, u"Headset");
    group.kind = GROUP_STEREO;
    group.inRange = 1;
    wcscpy(group.address, u"0012A1B2C3D4");
    ShellItem& item = group.items[1];
    item.icon = 9;
    item.state = 1;
    wcscpy(item.title, u"Stereo");
    item.commandId = ID_SUBITEM_TOGGLE_A2DP;
    item.serviceState = SERVICE_DISABLED;

    ASSERT_EQ(CFG_SaveShell(kShellPath, document.get()), 1);
    std::string bytes = ReadFile(kShellPath);
    ASSERT_EQ(bytes.size(), 116804u);

    // Group 3 starts at 4 + 3 * 11680 = 35044. A group begins with 56 bytes before its items, and
    // an item takes 584, so item 1 starts at 35044 + 56 + 584 = 35684.
    const size_t groupStart = 4 + 3 * 11680;
    const size_t itemStart = groupStart + 56 + 1 * 584;
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[groupStart + 0], 2);
    EXPECT_EQ(bytes[groupStart + 1], 7);
    EXPECT_EQ(ReadUtf16(bytes, groupStart + 4), u"Headset");
    // The numbers 131, 71 and 4 are written out on purpose instead of the constants' names.
    // Renumbering a constant would change the meaning of files already saved, and this makes the
    // test fail.
    EXPECT_EQ(ReadLe32(bytes, groupStart + 11152), 131u);
    EXPECT_EQ(ReadLe32(bytes, groupStart + 11156), 1u);
    EXPECT_EQ(ReadUtf16(bytes, groupStart + 11160), u"0012A1B2C3D4");
    EXPECT_EQ(bytes[itemStart + 0], 9);
    EXPECT_EQ(bytes[itemStart + 1], 1);
    EXPECT_EQ(ReadUtf16(bytes, itemStart + 4), u"Stereo");
    EXPECT_EQ(ReadLe32(bytes, itemStart + 56), 71u);
    EXPECT_EQ(ReadLe32(bytes, itemStart + 60), 4u);
}

TEST_F(ShellDocumentTest, LoadReadsAFileOfExactlyTheDocumentSize) {
    std::string image(116804, '\0');
    // Gives neighbouring bytes different values (7, 38, 69), so a shifted or partly read file does
    // not compare equal.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 31 + 7);
    WriteFile(kShellPath, image);

    auto document = ZeroDocument();
    EXPECT_EQ(CFG_LoadShell(kShellPath, document.get()), 1);
    EXPECT_EQ(std::memcmp(document.get(), image.data(), image.size()), 0);
    EXPECT_EQ(ReadFile(kShellPath), image) << "a valid file is never rewritten";
}

// Missing, empty, one byte short or long: the file is replaced by the (zero-filled) buffer.
TEST_F(ShellDocumentTest, WrongSizesAreReplacedByTheEmptyDocument) {
    const struct {
        const char* name;
        long size;  // -1: no file
    } cases[] = {{"missing", -1},
                 {"empty", 0},
                 {"one byte short", 116803},
                 {"one byte long", 116805},
                 {"a settings file", 7154}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before leaves a valid file behind, which would hide the missing-file case.
        std::filesystem::remove(Host(kShellPath));
        // The filler 0x5A would show in the buffer or in the new file if bytes of the bad file
        // were kept.
        if (c.size >= 0) WriteFile(kShellPath, std::string(static_cast<size_t>(c.size), '\x5A'));

        auto document = ZeroDocument();
        // A wrong file still gives 1, because the replacement could be written. Only a failed
        // write, or a null argument, gives 0 in these tests.
        EXPECT_EQ(CFG_LoadShell(kShellPath, document.get()), 1);
        std::string bytes = ReadFile(kShellPath);
        EXPECT_EQ(bytes, std::string(116804, '\0'));
        EXPECT_EQ(document->groupCount, 0);
        EXPECT_EQ(document->groups[0].title[0], 0) << "the buffer is left as the caller gave it";
    }
}

TEST_F(ShellDocumentTest, LoadAndSaveFailWhenTheFolderDoesNotExist) {
    auto document = ZeroDocument();
    EXPECT_EQ(CFG_SaveShell(u"\\Missing\\shell.dat", document.get()), 0);
    // Loading fails here too: the file is missing, and its replacement cannot be written without
    // the folder.
    EXPECT_EQ(CFG_LoadShell(u"\\Missing\\shell.dat", document.get()), 0);
    EXPECT_EQ(CFG_SaveShell(nullptr, document.get()), 0);
    EXPECT_EQ(CFG_LoadShell(kShellPath, nullptr), 0);
}

TEST_F(ShellDocumentTest, AFailedWriteLeavesTheOldDocumentWhole) {
    auto previous = ZeroDocument();
    previous->groupCount = 3;
    wcscpy(previous->groups[0].title, u"Bluetooth");
    ASSERT_EQ(CFG_SaveShell(kShellPath, previous.get()), 1);
    const std::string before = ReadFile(kShellPath);

    auto next = ZeroDocument();
    next->groupCount = 5;
    {
        // 4096 bytes are less than the 116804 needed, so the save cannot finish. The limit ends
        // with the block.
        FileSizeLimit diskFull(4096);
        EXPECT_EQ(CFG_SaveShell(kShellPath, next.get()), 0);
    }
    EXPECT_EQ(ReadFile(kShellPath), before);
    EXPECT_EQ(FolderEntries(Host(u"\\Program Files\\App")), std::vector<std::string>{"shell.dat"})
        << "the temporary file is removed";
}

TEST_F(ShellDocumentTest, LoadWritesItsLogLines) {
    WriteFile(u"\\Program Files\\App\\shell.dat", std::string(116804, '\0'));
    SetDebugLogFile(u"\\shell_test.txt");
    SetDebugSwitch(1);
    auto document = ZeroDocument();
    CFG_LoadShell(kShellPath, document.get());
    // Ten bytes are not a valid document, so the second load takes the restoring path and logs
    // that instead of a byte count.
    WriteFile(kShellPath, std::string(10, '\0'));
    CFG_LoadShell(kShellPath, document.get());
    // Logging stops before the log is read, so the text holds only the lines of the two loads.
    SetDebugSwitch(0);

    std::string log = ReadFile(u"\\shell_test.txt");
    // Starts at the closing bracket of the line's prefix, so the test does not depend on what the
    // prefix contains.
    const std::string loadLine = "] CFG_LoadShell[\\Program Files\\App\\shell.dat] call.\n";
    size_t first = log.find(loadLine);
    ASSERT_NE(first, std::string::npos) << log;
    // Each search starts at the position of the line found before it, which proves the order of
    // the lines as well as their presence.
    size_t loaded = log.find("] 116804 bytes loaded.\n", first);
    ASSERT_NE(loaded, std::string::npos) << log;
    size_t second = log.find(loadLine, loaded);
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_NE(log.find("] Invalid file, Restoring default shell.\n", second), std::string::npos)
        << log;
    EXPECT_EQ(log.find("bytes loaded", second), std::string::npos) << log;
}

}  // namespace

namespace {

TEST(ShellText, FieldsAreCutAndStayZeroTerminated) {
    ShellItem item;
    // Fills the item with nonzero bytes, so a missing closing zero or a write into the next field
    // becomes visible.
    std::memset(&item, 0x7F, sizeof(item));
    const struct {
        const char16_t* text;
        std::u16string expected;
    } cases[] = {
        {u"Stereo", u"Stereo"},
        {u"Very Long Headset Name Number 12", u"Very Long Headset Name Nu"},  // first 25
        {u"Exactly twenty-five chars", u"Exactly twenty-five chars"},
        {u"", u""},
        {nullptr, u""},
    };
    // The same item is used for each case, so a short title has to clear what a longer one left. A
    // null text empties the field just as an empty one does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.size());
        SetShellTitle(item.title, c.text);
        EXPECT_EQ(std::u16string(item.title), c.expected);
        for (size_t i = c.expected.size(); i < SHELL_TITLE_CHARS; ++i) ASSERT_EQ(item.title[i], 0);
        EXPECT_EQ(item.commandId, 0x7F7F7F7Fu) << "the next field is untouched";
    }

    ShellGroup group;
    std::memset(&group, 0x7F, sizeof(group));
    std::u16string longAddress(300, u'A');
    SetShellAddress(group.address, longAddress.c_str());
    // The address field has 260 characters: 259 of the 300 are kept and the last element stays
    // zero.
    EXPECT_EQ(std::u16string(group.address), longAddress.substr(0, 259));
    SetShellAddress(group.address, u"0012A1B2C3D4");
    EXPECT_EQ(std::u16string(group.address), u"0012A1B2C3D4");
    EXPECT_EQ(group.address[SHELL_ADDRESS_CHARS - 1], 0);
}

}  // namespace
