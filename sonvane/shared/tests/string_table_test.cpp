// The string table: which file the device language picks, and what a lookup finds.
#include "string_table.h"
#include "debug_log.h"
#include "temp_device.h"

namespace {

// Writes language files and a device profile, loads a CStrings from the folder and checks what
// Lookup returns. Load takes the language from the profile, picks one file by its low byte and
// falls back to the file named def, so profile and files must be in place before Load. Lookup then
// searches the loaded text and copies the match into one result buffer, which the next lookup
// overwrites. Damaged files, odd keys and the log line written on release are covered as well.
constexpr char16_t kFolder[] = u"\\Program Files\\App\\";

class StringsTest : public TempDevice {
  protected:
    // The text is written without a byte order mark; a test that wants one puts it into the text.
    void WriteStrings(const std::u16string& code, const std::u16string& text) {
        WriteFile(std::u16string(kFolder) + u"strings\\strings." + code + u".xml",
                  Utf16Bytes(text));
    }
    void SetLanguage(const char* id) {
        WriteProfile(std::string("[system]\nlanguage=") + id + "\n");
    }
};

// Each language file names itself in entry T, so a lookup shows which file was read.
TEST_F(StringsTest, TheDeviceLanguagePicksTheFile) {
    // Language 0x0807 has the low byte 0x07 like 0x0407 and so picks de. 0x040C has no file code
    // of its own and gets def even though en is there. The file en is no last resort: with 0x0407
    // and only en present, nothing is loaded.
    const struct {
        const char* language;
        std::vector<std::u16string> files;
        std::u16string expected;
    } cases[] = {
        {"0x0407", {u"de", u"def", u"en"}, u"de"},
        {"0x0807", {u"de", u"def"}, u"de"},  // only the low byte counts
        {"0x040C", {u"de", u"def", u"en"}, u"def"},
        {"0x0405", {u"en", u"def"}, u"en"},
        {"0x0409", {u"en", u"def"}, u"en"},
        {"0x0413", {u"nl", u"def", u"en"}, u"nl"},
        {"0x0413", {u"def", u"en"}, u"def"},  // language file missing: the fallback
        {"0x0407", {u"en"}, u""},             // neither file: every text is empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Removes the files of the case before, which could otherwise serve as a language file or
        // fallback in this one.
        std::filesystem::remove_all(Host(std::u16string(kFolder) + u"strings"));
        for (const auto& code : c.files) WriteStrings(code, u"<i n=\"T\">" + code + u"</i>");
        SetLanguage(c.language);

        CStrings strings;
        strings.Load(kFolder);
        EXPECT_EQ(std::u16string(strings.Lookup(u"T", 255)), c.expected);
        // With neither file present HasText is false, and a lookup still returns an empty string
        // instead of null.
        EXPECT_EQ(strings.HasText(), !c.expected.empty());
    }
}

TEST(StringsLanguageCode, Table) {
    // A null code means that the language has no file of its own, which sends Load to the def
    // file.
    const struct {
        BYTE language;
        const char16_t* code;
    } cases[] = {{0x09, u"en"},   {0x05, u"en"},   {0x07, u"de"},  {0x13, u"nl"},
                 {0x0C, nullptr}, {0x00, nullptr}, {0x19, nullptr}};
    for (const auto& c : cases) {
        // The cast makes the trace print a number; a BYTE would be printed as a character.
        SCOPED_TRACE(static_cast<int>(c.language));
        const WCHAR* code = StringsLanguageCode(c.language);
        if (c.code == nullptr) {
            EXPECT_EQ(code, nullptr);
        } else {
            ASSERT_NE(code, nullptr);
            EXPECT_EQ(std::u16string(code), c.code);
        }
    }
}

TEST_F(StringsTest, LookupFindsTheTextOfAnEntry) {
    WriteStrings(u"def",
                 u"\xFEFF<?xml version=\"1.0\"?>\r\n<strings>\r\n"
                 u"<i n=\"S42\">Request failed</i>\r\n"
                 u"<i n=\"S30\">First</i>\r\n"
                 u"<i n=\"S30\">Second</i>\r\n"
                 u"<i n=\"S50\"></i>\r\n"
                 u"<i n=\"S51\">Two\r\nlines &amp; more</i>\r\n"
                 u"<i n=\"s60\">lower case key</i>\r\n"
                 u"<i n=\"LONG\">" +
                     std::u16string(600, u'L') +
                     u"</i>\r\n"
                     u"<i n=\"S99\">  spaced  </i>\r\n"
                     u"</strings>\r\n");
    // This language has no code, so Load reads the def file written above.
    SetLanguage("0x040C");
    CStrings strings;
    strings.Load(kFolder);

    // maxChars does not count the closing zero: 7 gives the seven letters of Request. Zero and
    // negative limits give empty text. Large limits are cut to 511 characters, which leaves room
    // for the zero in a buffer of 512.
    const struct {
        const char16_t* key;
        int maxChars;
        std::u16string expected;
    } cases[] = {
        {u"S42", 255, u"Request failed"},
        {u"S4", 255, u""},        // the tag includes the closing quote: no match inside "S42"
        {u"S30", 255, u"First"},  // the first of two entries wins
        {u"S50", 255, u""},
        {u"S51", 255, u"Two\r\nlines &amp; more"},  // taken literally
        {u"S60", 255, u""},                         // keys compare with case
        {u"S42", 7, u"Request"},
        {u"S42", 0, u""},
        {u"S42", -5, u""},
        {u"LONG", 25, std::u16string(25, u'L')},
        {u"LONG", 255, std::u16string(255, u'L')},
        {u"LONG", 10000, std::u16string(511, u'L')},  // never past the result buffer
        {u"S99", 255, u"  spaced  "},
        {u"", 255, u""},
        {u"MISSING", 255, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ce::ToUtf8(c.key));
        EXPECT_EQ(std::u16string(strings.Lookup(c.key, c.maxChars)), c.expected);
    }
    EXPECT_EQ(std::u16string(strings.Lookup(nullptr, 255)), u"");
    // A key far longer than any entry must give empty text like other unknown keys.
    EXPECT_EQ(std::u16string(strings.Lookup(std::u16string(600, u'K').c_str(), 255)), u"");
}

TEST_F(StringsTest, EachLookupClearsTheResult) {
    WriteStrings(u"def", u"<i n=\"A\">long text</i><i n=\"B\">ab</i>");
    SetLanguage("0x040C");
    CStrings strings;
    strings.Load(kFolder);
    const WCHAR* first = strings.Lookup(u"A", 255);
    // This check has to come before the second lookup, which replaces the text that first points
    // to. Callers that need two texts at once must copy the first.
    EXPECT_EQ(std::u16string(first), u"long text");
    const WCHAR* second = strings.Lookup(u"B", 255);
    EXPECT_EQ(first, second) << "one result buffer per thread";
    EXPECT_EQ(std::u16string(second), u"ab");
    EXPECT_EQ(second[2], 0);
    // Element 5 held the t of the longer text, so a zero here shows that the rest of the buffer is
    // cleared too, not only ended after ab.
    EXPECT_EQ(second[5], 0);
}

// A file cut off in the middle: the last entry has no closing tag and the file ends with half
// a character. The text runs to the end of what was read and never beyond it.
TEST_F(StringsTest, ATruncatedFileIsNeverReadPastItsEnd) {
    // In the first case the final d is one byte, half a character, and is dropped. In half a tag
    // the closing quote is cut in two, so the tag does not match. A zero character inside the text
    // ends it, although the closing tag comes later.
    const struct {
        const char* name;
        std::string bytes;
        std::u16string expected;
    } cases[] = {
        {"odd size", Utf16Bytes(u"<i n=\"K\">abc") + "d", u"abc"},
        {"even size", Utf16Bytes(u"<i n=\"K\">abcd"), u"abcd"},
        {"tag only", Utf16Bytes(u"<i n=\"K\">"), u""},
        {"half a tag", Utf16Bytes(u"<i n=\"K") + "\"", u""},
        {"one byte", "<", u""},
        {"empty", "", u""},
        {"zero inside", Utf16Bytes(u"<i n=\"K\">ab") + std::string(2, '\0') + Utf16Bytes(u"cd</i>"),
         u"ab"},
    };
    SetLanguage("0x040C");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes raw bytes, because a file with an odd size cannot be made from whole characters.
        WriteFile(std::u16string(kFolder) + u"strings\\strings.def.xml", c.bytes);
        CStrings strings;
        strings.Load(kFolder);
        // HasText tells that a file was read, not that it holds entries: it is true even for the
        // empty file.
        EXPECT_TRUE(strings.HasText());
        EXPECT_EQ(std::u16string(strings.Lookup(u"K", 255)), c.expected);
    }
}

TEST_F(StringsTest, ReleaseLogsTheLanguageOnce) {
    WriteStrings(u"de", u"<i n=\"S1\">Hallo</i>");
    SetLanguage("0x0407");
    SetDebugLogFile(u"\\strings_test.txt");
    SetDebugSwitch(1);
    {
        // The inner block makes the destructor run while logging is still on, so a second line
        // from it would reach the log.
        CStrings strings;
        strings.Load(kFolder);
        EXPECT_EQ(strings.PrimaryLanguage(), 0x07);
        EXPECT_FALSE(Exists(u"\\strings_test.txt")) << "loading writes no line";
        strings.Release();
        EXPECT_EQ(std::u16string(strings.Lookup(u"S1", 255)), u"") << "released: no text";
    }
    SetDebugSwitch(0);
    std::string log = ReadFile(u"\\strings_test.txt");
    const std::string line = "] CStrings terminating. System Language ID: [0x7]\n";
    size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    // Searching from one character after the first match finds any repetition of the line.
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "the destructor adds no second line";
}

}  // namespace
