// WideCharToMultiByte into the ANSI code page, and back with FromSystemCodePage.
#include <ce/codepage.h>
#include <ce/wstring.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the conversion from UTF-16 to the ANSI code page through its byte count, output,
// used-default flag and last error. A count of -1 takes the text up to and including its
// terminating zero, so the nine characters of "+15551234" give ten bytes, while an explicit count
// adds no zero. The later tests cover the round trip of single bytes, measuring, short buffers and
// refused arguments.
TEST(CodePage, ConvertsTextWithItsTerminatingZeroAndReplacesWhatThePageLacks) {
    struct Case {
        const char16_t* text;
        int count;
        std::string bytes;
        BOOL usedDefault;
    };
    const Case cases[] = {
        {u"+15551234", -1, std::string("+15551234\0", 10), FALSE},
        {u"+15551234", 3, "+15", FALSE},
        {u"Caf\u00e9", -1, std::string("Caf\xe9\0", 5), FALSE},
        {u"\u20ac5", 2,
         "\x80"
         "5",
         FALSE},                           // the euro sign sits in the page's high controls
        {u"\u0416x", 2, "?x", TRUE},       // Cyrillic is not on the page
        {u"\xd83d\xde00", 2, "??", TRUE},  // each half of a pair becomes one byte
        {u"\u0081", 1, "\x81", FALSE},    // the unassigned bytes stand for themselves
    };
    for (const Case& c : cases) {
        char out[16] = {};
        // 7 is neither TRUE nor FALSE, so the check below also fails if the call leaves the flag
        // unwritten.
        BOOL used = 7;
        int n = WideCharToMultiByte(CP_ACP, 0, c.text, c.count, out, sizeof(out), nullptr, &used);
        // A result of zero or less becomes an empty string, so a failed call shows up as a
        // mismatch.
        EXPECT_EQ(std::string(out, n > 0 ? n : 0), c.bytes);
        EXPECT_EQ(used, c.usedDefault);
    }
}

TEST(CodePage, EveryByteComesBackAsItWas) {
    std::string bytes;
    for (int b = 1; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    const std::u16string text = ce::FromSystemCodePage(bytes);
    std::string back(bytes.size(), '\0');
    // Starting from TRUE, the final check holds only if the call clears the flag.
    BOOL used = TRUE;
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()),
                                  back.data(), static_cast<int>(back.size()), nullptr, &used),
              static_cast<int>(bytes.size()));
    EXPECT_EQ(back, bytes);
    EXPECT_FALSE(used);
}

TEST(CodePage, SizeZeroMeasuresAndATooSmallBufferFails) {
    // Five digits and the terminating zero make 6.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"12345", -1, nullptr, 0, nullptr, nullptr), 6);
    char out[4] = {};
    // Clearing the last error first keeps a stale code from satisfying the check after the call.
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"12345", -1, out, sizeof(out), nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Four characters with an explicit count need no room for a zero, so they fill the four-byte
    // buffer exactly.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"1234", 4, out, sizeof(out), "*", nullptr), 4);
}

TEST(CodePage, RefusesWhatItCannotDo) {
    char out[8];
    const struct {
        UINT page;
        DWORD flags;
        const char16_t* text;
        int count;
        char* out;
        int size;
    } cases[] = {
        {65001, 0, u"a", 1, out, 8},     {CP_ACP, 1, u"a", 1, out, 8},
        {CP_ACP, 0, nullptr, 1, out, 8}, {CP_ACP, 0, u"a", 0, out, 8},
        {CP_ACP, 0, u"a", -2, out, 8},   {CP_ACP, 0, u"a", 1, nullptr, 8},
    };
    // Each row spoils one argument: the page, the flags, null text, a count of 0, a count below
    // -1, or a null buffer whose size is not 0.
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(
            WideCharToMultiByte(c.page, c.flags, c.text, c.count, c.out, c.size, nullptr, nullptr),
            0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

}  // namespace
