// The compile-time checked formatter: printf conversions, UTF-16 and single-byte text, null
// text, truncation into a fixed buffer.
#include <ce/format.h>
#include <ce/wstring.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

enum Colour { kRed = 2 };

TEST(Format, ConversionsMatchPrintf) {
    struct Case {
        std::u16string got;
        std::u16string expected;
    };
    const WCHAR* wide = u"headset";
    std::u16string owned = u"owned";
    const char* narrow = "+3161234";
    const Case cases[] = {
        {ce::Format(u"%2d", 9), u" 9"},
        {ce::Format(u"[%2d:%2d:%2d_%3.3fMB_%3.3fMB] %s\n", 9, 5, 7, 1.5, 0.0, u"up"),
         u"[ 9: 5: 7_1.500MB_0.000MB] up\n"},
        {ce::Format(u"%3.3f", 12.34567), u"12.346"},
        {ce::Format(u"%3.3f", -0.5), u"-0.500"},
        {ce::Format(u"%X", 0xBEEFu), u"BEEF"},
        {ce::Format(u"%08X", 0x1Fu), u"0000001F"},
        {ce::Format(u"%x", -1), u"ffffffff"},
        {ce::Format(u"%u", -1), u"4294967295"},
        {ce::Format(u"%d", 4294967295u), u"-1"},
        {ce::Format(u"%lld", -5000000000LL), u"-5000000000"},
        {ce::Format(u"%I64u", 5000000000ULL), u"5000000000"},
        {ce::Format(u"%hd", 70000), u"4464"},
        {ce::Format(u"%-5d|", 42), u"42   |"},
        {ce::Format(u"%+d % d", 3, 4), u"+3  4"},
        {ce::Format(u"%05d", -42), u"-0042"},
        {ce::Format(u"%#x %o", 255, 8), u"0xff 10"},
        {ce::Format(u"%d", kRed), u"2"},
        {ce::Format(u"%d", u'A'), u"65"},
        {ce::Format(u"%c%c", u'\u00e9', 'x'), u"\u00e9x"},
        {ce::Format(u"%3c|", u'z'), u"  z|"},
        {ce::Format(u"%s:%X:%X", u"browsefile", 0x1234u, 0xABu), u"browsefile:1234:AB"},
        {ce::Format(u"%s\\%s", wide, owned), u"headset\\owned"},
        {ce::Format(u"%ls|%ws", std::u16string_view(u"view"), wide), u"view|headset"},
        {ce::Format(u"%-8s|%8s|", u"ab", u"cd"), u"ab      |      cd|"},
        {ce::Format(u"%.3s", u"abcdef"), u"abc"},
        {ce::Format(u"%S %hs", narrow, std::string("caller")), u"+3161234 caller"},
        {ce::Format(u"%S",
                    "Gr\xC3\xBC\xC3\x9F"
                    "e"),
         u"Gr\u00fc\u00dfe"},
        {ce::Format(u"%s", u"\U0001F3A7"), u"\U0001F3A7"},
        {ce::Format(u"%e", 12345.678), u"1.234568e+04"},
        {ce::Format(u"%g", 0.0001), u"0.0001"},
        {ce::Format(u"100%% %d%%", 5), u"100% 5%"},
        {ce::Format(u"no conversions"), u"no conversions"},
        {ce::Format(u""), u""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << ce::ToUtf8(c.expected);
}

TEST(Format, NullTextPrintsNull) {
    const WCHAR* none = nullptr;
    const char* noneNarrow = nullptr;
    EXPECT_EQ(ce::Format(u"[%s]", none), u"[(null)]");
    EXPECT_EQ(ce::Format(u"[%S]", noneNarrow), u"[(null)]");
    EXPECT_EQ(ce::Format(u"[%s]", nullptr), u"[(null)]");
}

TEST(Format, PointersPrintAsZeroFilledHexadecimal) {
    int x = 0;
    std::u16string text = ce::Format(u"%p", &x);
    EXPECT_EQ(text.size(), sizeof(void*) * 2);
    char expected[40];
    std::snprintf(expected, sizeof expected, "%0*llX", static_cast<int>(sizeof(void*) * 2),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&x)));
    EXPECT_EQ(text, ce::FromUtf8(expected));
    EXPECT_EQ(ce::Format(u"%p", nullptr), std::u16string(sizeof(void*) * 2, u'0'));
}

TEST(Format, SwprintfTruncatesAndAlwaysTerminates) {
    WCHAR buffer[8];
    EXPECT_EQ(swprintf(buffer, 8, u"%d-%s", 12, u"ab"), 5);
    EXPECT_EQ(std::u16string(buffer), u"12-ab");
    EXPECT_EQ(swprintf(buffer, 8, u"%s", u"abcdefgh"), -1);
    EXPECT_EQ(std::u16string(buffer), u"abcdefg");
    EXPECT_EQ(swprintf(buffer, 8, u"%s", u"abcdefg"), 7);  // exactly fits with its zero
    buffer[0] = u'#';
    EXPECT_EQ(swprintf(buffer, 0, u"x"), -1);
    EXPECT_EQ(buffer[0], u'#');

    // A log message far longer than the log's line buffer.
    std::vector<WCHAR> line(16384, u'#');
    std::u16string huge(20000, u'w');
    EXPECT_EQ(swprintf(line.data(), line.size(), u"%s", huge), -1);
    EXPECT_EQ(wcslen(line.data()), 16383u);
    EXPECT_EQ(line[16383], 0);
}

// The wrapper a product's log function is: it forwards an already checked format.
template <class... A>
std::u16string Wrapped(ce::FormatString<std::type_identity_t<A>...> fmt, const A&... args) {
    return ce::Format(fmt, args...);
}

TEST(Format, ChecksPassThroughWrappers) {
    EXPECT_EQ(Wrapped(u"%s=%d", u"EnableDebug", 1), u"EnableDebug=1");
}

// Formats that do not fit their arguments do not compile, for example:
//   ce::Format(u"%d", u"text");      a string for %d
//   ce::Format(u"%s", 5);            a number for %s
//   ce::Format(u"%s", "narrow");     single-byte text needs %S or %hs
//   ce::Format(u"%d %d", 1);         too few arguments
//   ce::Format(u"%d", 1, 2);         too many
//   ce::Format(u"%n", &count);       never supported
//   ce::Format(runtimeText);         not a constant

}  // namespace
