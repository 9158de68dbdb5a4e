// Text-mode streams: CR LF read as LF and LF written as CR LF for every mode without "b", the
// end-of-file mark, and positions that bring fseek back to where ftell was.
#include <ce/files.h>
#include <ce/wstring.h>
#include <gtest/gtest.h>

#include <string>

#include "temp_device.h"

namespace {

class TextMode : public TempDevice {
  protected:
    // Everything a stream of the file gives when opened with mode, read with fread.
    static std::string ReadAll(const char16_t* mode) {
        FILE* f = _wfopen(u"\\text.txt", mode);
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return {};
        std::string out;
        char buffer[1000];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            out.append(buffer, got);
        std::fclose(f);
        return out;
    }
};

TEST_F(TextMode, ReadingTurnsCrLfIntoLf) {
    const struct {
        const char* what;
        std::string bytes;  // in the file
        std::string read;   // what the program reads
    } cases[] = {
        {"line ends", "a\r\nb\r\n", "a\nb\n"},
        {"a CR alone stays", "a\rb\r", "a\rb\r"},
        {"a CR before a pair", "\r\r\n", "\r\n"},
        {"an LF alone stays", "a\nb", "a\nb"},
        {"the end-of-file mark ends the text",
         "ab\r\n\x1A"
         "cd\r\n",
         "ab\n"},
        {"a pair across the read-ahead", std::string(4095, 'x') + "\r\ny",
         std::string(4095, 'x') + "\ny"},
        {"a CR across the read-ahead", std::string(4095, 'x') + "\ry",
         std::string(4095, 'x') + "\ry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFile("text.txt", c.bytes);
        EXPECT_EQ(ReadAll(u"rt"), c.read);
        EXPECT_EQ(ReadAll(u"r"), c.read);    // text is the default
        EXPECT_EQ(ReadAll(u"rb"), c.bytes);  // binary keeps every byte
    }
}

TEST_F(TextMode, FgetsGivesLinesWithLf) {
    MakeFile("text.txt", "first\r\nsecond\r\n");
    FILE* f = _wfopen(u"\\text.txt", u"rt");
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "first\n");
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "second\n");
    EXPECT_EQ(std::fgets(line, sizeof line, f), nullptr);
    std::fclose(f);
}

TEST_F(TextMode, WritingTurnsLfIntoCrLf) {
    const struct {
        const char16_t* mode;
        std::string before;  // in the file before
        std::string after;   // after "a\nb\r\n" was written
    } cases[] = {
        {u"w", "old", "a\r\nb\r\r\n"},
        {u"wt", "old", "a\r\nb\r\r\n"},
        {u"w+", "old", "a\r\nb\r\r\n"},
        {u"a", "x\r\n", "x\r\na\r\nb\r\r\n"},
        {u"at", "x\r\n", "x\r\na\r\nb\r\r\n"},
        {u"a+", "x\r\n", "x\r\na\r\nb\r\r\n"},
        {u"wb", "old", "a\nb\r\n"},
        {u"ab", "x\r\n", "x\r\na\nb\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ce::ToUtf8(c.mode));
        MakeFile("text.txt", c.before);
        FILE* f = _wfopen(u"\\text.txt", c.mode);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::fwrite("a\nb\r\n", 1, 5, f), 5u);
        EXPECT_EQ(std::fclose(f), 0);
        EXPECT_EQ(ReadFile("text.txt"), c.after);
    }
}

// Positions count what the program sees; a position from ftell is one fseek can go back to, and
// writing in the middle lands at the character the program read up to.
TEST_F(TextMode, PositionsCountCharacters) {
    MakeFile("text.txt", "a\r\nb\r\nc");
    FILE* f = _wfopen(u"\\text.txt", u"r+");
    ASSERT_NE(f, nullptr);
    char line[8];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    long afterFirst = std::ftell(f);
    EXPECT_EQ(afterFirst, 2);
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_EQ(std::ftell(f), 4);
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(f), 5);  // "a\nb\nc"
    ASSERT_EQ(std::fseek(f, afterFirst, SEEK_SET), 0);
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "b\n");
    ASSERT_EQ(std::fseek(f, afterFirst, SEEK_SET), 0);
    EXPECT_GE(std::fputs("Z\n", f), 0);
    EXPECT_EQ(std::fclose(f), 0);
    EXPECT_EQ(ReadFile("text.txt"), "a\r\nZ\r\nc");
}

}  // namespace
