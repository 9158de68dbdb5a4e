// The wide-character C library for UTF-16 text.
#include <ce/wstring.h>
#include <gtest/gtest.h>

#include <climits>

namespace {

// Exercises the C-style string functions on UTF-16 text, then the conversions between UTF-16 and
// UTF-8 in their replacing and strict forms. Sign reduces a comparison to -1, 0 or 1, because the
// C library promises only the sign of the result: -32 becomes 0 - 1 = -1.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(WideString, ComparisonsFollowTheCLibrary) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int cmp;
        int icmp;
    };
    // The last row fixes the direction of folding: '[' (0x5B) lies between 'A' (0x41) and 'a'
    // (0x61), so folding to upper case would turn its result round.
    const Case cases[] = {
        {u"abc", u"abc", 0, 0},
        {u"abc", u"ABC", 1, 0},
        {u"abc", u"abd", -1, -1},
        {u"ab", u"abc", -1, -1},
        {u"Sonvane.monitorWND", u"SONVANE.MONITORWND", 1, 0},
        {u"", u"", 0, 0},
        {u"a", u"", 1, 1},
        {u"\u00e9", u"\u00c9", 1, 1},  // only ASCII letters fold
        {u"[", u"a", -1, -1},          // '[' sorts before the folded 'a'
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(wcscmp(c.a, c.b)), c.cmp) << ce::ToUtf8(c.a) << " vs " << ce::ToUtf8(c.b);
        EXPECT_EQ(Sign(_wcsicmp(c.a, c.b)), c.icmp) << ce::ToUtf8(c.a) << " vs " << ce::ToUtf8(c.b);
    }
    EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
    EXPECT_EQ(_wcsnicmp(u"ABCx", u"abcy", 3), 0);
    // The fourth character, 'x' against 'y', now counts; the limit of 3 above stopped before it.
    EXPECT_NE(_wcsnicmp(u"ABCx", u"abcy", 4), 0);
}

TEST(WideString, CopyingAndAppending) {
    WCHAR buffer[16];
    wcscpy(buffer, u"Items");
    wcscat(buffer, u"\\");
    // The count of 7 takes "tvf.jpg", drops "XYZ" and still appends a zero, giving 6 + 7 = 13
    // characters.
    wcsncat(buffer, u"tvf.jpgXYZ", 7);
    EXPECT_EQ(std::u16string(buffer), u"Items\\tvf.jpg");
    EXPECT_EQ(wcslen(buffer), 13u);

    WCHAR padded[6];
    // The '#' filler shows which units are written: a count of 5 stores two letters and three
    // padding zeros, and the sixth unit keeps its '#'.
    for (WCHAR& c : padded) c = u'#';
    wcsncpy(padded, u"ab", 5);
    EXPECT_EQ(std::u16string(padded, 6), std::u16string(u"ab\0\0\0#", 6));
    // The zero expected after "abc" is left over from the padding of the previous copy; this call
    // writes three units only.
    wcsncpy(padded, u"abcdefgh", 3);  // not terminated, as in C
    EXPECT_EQ(std::u16string(padded, 4), std::u16string(u"abc\0", 4));
}

TEST(WideString, Searching) {
    const WCHAR* path = u"\\Program Files\\App\\main.exe";
    EXPECT_EQ(wcschr(path, u'\\'), path);
    // The backslashes stand at 0, 14 and 18, and the search from the right must give the last.
    EXPECT_EQ(wcsrchr(path, u'\\'), path + 18);
    EXPECT_EQ(wcschr(path, u'#'), nullptr);
    // The terminating zero counts as part of the text, so searching for it gives the end and not
    // null.
    EXPECT_EQ(wcschr(path, u'\0'), path + wcslen(path));
    EXPECT_EQ(wcsstr(path, u"App"), path + 15);
    EXPECT_EQ(wcsstr(path, u"app"), nullptr);
    EXPECT_EQ(wcsstr(path, u""), path);
    WCHAR mutableText[] = u"a.b.c";
    WCHAR* dot = wcsrchr(mutableText, u'.');
    *dot = 0;
    EXPECT_EQ(std::u16string(mutableText), u"a.b");
}

TEST(WideString, NumbersAndCase) {
    struct Case {
        const char16_t* text;
        int value;
    };
    // Leading white space is skipped, reading stops at the first non-digit, text without a number
    // gives 0, and values out of range clamp to INT_MAX or INT_MIN.
    const Case cases[] = {
        {u"42", 42},
        {u"  -17abc", -17},
        {u"+8", 8},
        {u"abc", 0},
        {u"", 0},
        {u"\t\n 5", 5},
        {u"2147483647", INT_MAX},
        {u"99999999999999999999", INT_MAX},
        {u"-2147483648", INT_MIN},
        {u"-99999999999999999999", INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(_wtoi(c.text), c.value) << ce::ToUtf8(c.text);
    EXPECT_EQ(towlower(u'Q'), u'q');
    EXPECT_EQ(towupper(u'q'), u'Q');
    EXPECT_EQ(towupper(u'1'), u'1');
    // Case mapping leaves non-ASCII letters alone, in step with the folding in _wcsicmp.
    EXPECT_EQ(towlower(u'\u00c9'), u'\u00c9');
}

TEST(Utf, RoundTripsValidText) {
    const std::u16string samples[] = {
        u"", u"plain", u"Gr\u00fc\u00dfe", u"\u65e5\u672c", u"emoji \U0001F3A7 headset",
    };
    for (const std::u16string& s : samples) {
        std::string utf8 = ce::ToUtf8(s);
        EXPECT_EQ(ce::FromUtf8(utf8), s);
        std::string strict;
        EXPECT_TRUE(ce::TryToUtf8(s, strict));
        EXPECT_EQ(strict, utf8);
    }
    // Fixed bytes are needed besides the round trip, which would also pass if both directions
    // shared the same mistake.
    EXPECT_EQ(ce::ToUtf8(u"\u00e9\U0001F3A7"), "\xC3\xA9\xF0\x9F\x8E\xA7");
}

TEST(Utf, InvalidUtf16BecomesReplacementCharacters) {
    // Neither surrogate has a partner: the high one is followed by 'b' and the low one has no high
    // one before it, so each becomes one U+FFFD (EF BF BD).
    const std::u16string lone = std::u16string(u"a") + char16_t(0xD800) + u"b" + char16_t(0xDC00);
    EXPECT_EQ(ce::ToUtf8(lone),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    std::string out;
    EXPECT_FALSE(ce::TryToUtf8(lone, out));
    EXPECT_FALSE(ce::TryToUtf8(std::u16string(1, char16_t(0xDBFF)), out));  // high at the end
}

TEST(Utf, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // The number of replacements matters as well: C0 AF gives two, but the malformed three-byte
    // and four-byte sequences give one each, and a valid character after the fault is kept.
    const Case cases[] = {
        {"\xFF", u"\uFFFD"},
        {"a\x80z", u"a\uFFFDz"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},    // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD"},      // overlong, three bytes
        {"\xED\xA0\x80", u"\uFFFD"},      // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // beyond U+10FFFF
        {"\xE2\x82", u"\uFFFD"},          // cut short at the end
        {"\xE2\x82x", u"\uFFFDx"},        // cut short before another character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ce::FromUtf8(c.utf8), c.utf16) << c.utf8;
        std::u16string strict;
        // The strict form must refuse the same input that FromUtf8 repairs.
        EXPECT_FALSE(ce::TryFromUtf8(c.utf8, strict)) << c.utf8;
    }
}

}  // namespace
