// The diagnostic log: the switch, the line format, the message cut and the memory figures.
#include "debug_log.h"
#include "registry_values.h"
#include "temp_device.h"

#include <ce/registry.h>

#include <cstdio>
#include <sstream>

namespace {

// Runs the log through its public calls and then reads the written file back from the temporary
// device, so the checks see what reached the disk. The switch, file name, name builder and memory
// baseline belong to no object and outlive a test, which is why the fixture resets them before
// each of its tests. The line formatter is checked apart, with fixed times and figures, because
// real lines carry changing ones.
constexpr char16_t kLogFile[] = u"\\SV_Test.txt";

class DebugLogTest : public TempDevice {
  protected:
    void SetUp() override {
        TempDevice::SetUp();
        // A builder takes the place of the fixed file name, so one left set would send the lines
        // of this test elsewhere.
        SetDebugLogFileBuilder(nullptr);
        SetDebugLogFile(kLogFile);
        SetDebugSwitch(0);
        ResetDebugLogBaseline();
    }
    void TearDown() override {
        SetDebugSwitch(0);
        SetDebugLogFileBuilder(nullptr);
        TempDevice::TearDown();
    }

    std::vector<std::string> LogLines(const std::u16string& file = kLogFile) {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(file));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// Whatever "EnableDebug" holds, only a non-zero REG_DWORD switches the log on.
TEST_F(DebugLogTest, TheRegistrySwitch) {
    const DWORD one = 1, zero = 0, seven = 7;
    // The text case is 4 bytes as well, the digit and its terminating zero, and the binary case
    // has the very bytes of case one, so only the type tells them from a REG_DWORD.
    const struct {
        const char* name;
        DWORD type;
        const void* data;
        DWORD size;  // 0 with data null: no value written
        bool on;
    } cases[] = {
        {"missing", 0, nullptr, 0, false},
        {"zero", REG_DWORD, &zero, 4, false},
        {"one", REG_DWORD, &one, 4, true},
        {"seven", REG_DWORD, &seven, 4, true},
        {"text \"1\"", REG_SZ, u"1", 4, false},
        {"binary 1", REG_BINARY, &one, 4, false},
        {"two-byte dword", REG_DWORD, &one, 2, true},  // type and size rule only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The key lives on from case to case, so an earlier value must go before a case that
        // writes none.
        RegDeleteValueW(key, DEBUG_LOG_SWITCH_VALUE);
        if (c.data != nullptr) {
            RegSetValueExW(key, DEBUG_LOG_SWITCH_VALUE, 0, c.type, static_cast<const BYTE*>(c.data),
                           c.size);
        }
        RegCloseKey(key);
        std::filesystem::remove(Host(kLogFile));

        // The read also stores the switch: nothing in this loop calls SetDebugSwitch, yet the
        // checks after it expect the log to follow the registry value.
        EXPECT_EQ(ReadDebugSwitch(SONVANE_REGISTRY_KEY) != 0, c.on);
        EXPECT_EQ(DebugLogEnabled(), c.on);
        DebugLog(u"hello %d", 1);
        EXPECT_EQ(Exists(kLogFile), c.on);
    }
}

TEST_F(DebugLogTest, BothSpellingsOfTheProductKeyReachTheSwitch) {
    DWORD one = 1;
    ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, u"Software\\Kavrel\\Sonvane",
                              DEBUG_LOG_SWITCH_VALUE, REG_DWORD, &one, sizeof(one)));
    EXPECT_EQ(ReadDebugSwitch(SONVANE_REGISTRY_KEY), 1u);
}

TEST(DebugLogLineFormat, TimeIsBlankPaddedAndMemoryHasThreeDecimals) {
    const struct {
        WORD hour, minute, second;
        double available, used;
        std::u16string expected;
    } cases[] = {
        {9, 5, 7, 12.5, 0.0, u"[ 9: 5: 7_12.500MB_0.000MB] text\n"},
        {23, 59, 58, 1.2345, 0.25, u"[23:59:58_1.234MB_0.250MB] text\n"},
        {0, 0, 0, 100.0, -1.5, u"[ 0: 0: 0_100.000MB_-1.500MB] text\n"},
    };
    for (const auto& c : cases) {
        SYSTEMTIME time{};
        time.wHour = c.hour;
        time.wMinute = c.minute;
        time.wSecond = c.second;
        EXPECT_EQ(FormatDebugLogLine(time, c.available, c.used, u"text"), c.expected);
    }
}

TEST_F(DebugLogTest, LinesAreAppendedInTheLineFormat) {
    SetDebugSwitch(1);
    DebugLog(u"App starting point.");
    DebugLog(u"LoadConfig(%s)=%d", u"\\Program Files\\App\\config.dat", 1);
    DebugLog(u"unicode %s", u"Gr\u00FC\u00DFe");
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        int h = -1, m = -1, s = -1;
        double available = -1, used = -1;
        char close = 0;
        // The last conversion takes the character after the second MB, because sscanf would not
        // report a mismatch in literal text behind its final conversion.
        ASSERT_EQ(std::sscanf(line.c_str(), "[%2d:%2d:%2d_%lfMB_%lfMB%c", &h, &m, &s, &available,
                              &used, &close),
                  6)
            << line;
        EXPECT_EQ(close, ']');
        EXPECT_TRUE(h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 61) << line;
        EXPECT_GT(available, 0.0) << line;
    }
    EXPECT_TRUE(lines[0].ends_with("MB] App starting point.")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("MB] LoadConfig(\\Program Files\\App\\config.dat)=1"))
        << lines[1];
    // The literal is split because a hex escape takes in every hex digit that follows, so \x9F and
    // e in one piece would be read as a single escape.
    EXPECT_TRUE(
        lines[2].ends_with("MB] unicode Gr\xC3\xBC\xC3\x9F"
                           "e"))
        << "written as UTF-8";
}

TEST_F(DebugLogTest, TheFirstLineHasUsedNothing) {
    SetDebugSwitch(1);
    DebugLog(u"first");
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    size_t second = lines[0].find("MB_");
    ASSERT_NE(second, std::string::npos);
    // In a line such as [ 9: 5: 7_12.500MB_0.000MB] the first MB_ ends the available figure; three
    // characters on, stod reads 0.000 and stops at the M.
    double used = std::stod(lines[0].substr(second + 3));
    // The two memory readings of the first line are microseconds apart.
    EXPECT_LT(used < 0 ? -used : used, 1.0) << lines[0];
}

TEST_F(DebugLogTest, LongMessagesAreCutTo16383Characters) {
    SetDebugSwitch(1);
    // The cut drops 3617 of the 20000 characters, while the message of exactly 16383 must arrive
    // whole; the time and memory in front do not count.
    DebugLog(u"%s", std::u16string(20000, u'a').c_str());
    DebugLog(u"%s", std::u16string(16383, u'b').c_str());
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& [line, letter] : {std::pair{lines[0], 'a'}, std::pair{lines[1], 'b'}}) {
        size_t start = line.find("] ");
        ASSERT_NE(start, std::string::npos);
        EXPECT_EQ(line.substr(start + 2), std::string(16383, letter));
    }
}

TEST_F(DebugLogTest, OffWritesNothingAndUnopenableFilesLoseTheLine) {
    DebugLog(u"off");
    EXPECT_FALSE(Exists(kLogFile));

    SetDebugSwitch(1);
    // Setting a name does not open the file, so a missing folder still gives true here and matters
    // only when a line is written; the 260-character name below is refused at once.
    ASSERT_TRUE(SetDebugLogFile(u"\\No Such Folder\\log.txt"));
    DebugLog(u"lost");
    EXPECT_FALSE(Exists(u"\\No Such Folder"));
    EXPECT_FALSE(SetDebugLogFile(std::u16string(260, u'x').c_str()));
}

// The grid library builds its file name for every line.
TEST_F(DebugLogTest, ANameBuilderIsAskedForEveryLine) {
    // Being static, the counter can be used by a lambda without captures; it needs the reset
    // because it keeps its value if the test is repeated in one process.
    static int calls = 0;
    calls = 0;
    SetDebugLogFileBuilder([](WCHAR* name, size_t chars) {
        ++calls;
        std::u16string built = u"\\SV_Zuro.txt";
        ASSERT_LT(built.size(), chars);
        std::copy(built.begin(), built.end(), name);
    });
    SetDebugSwitch(1);
    DebugLog(u"one");
    DebugLog(u"two");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(LogLines(u"\\SV_Zuro.txt").size(), 2u);
    EXPECT_FALSE(Exists(kLogFile));

    SetDebugLogFileBuilder(nullptr);
    DebugLog(u"three");
    EXPECT_EQ(LogLines().size(), 1u);
}

}  // namespace
