// Line breaking of DrawTextW with fixed-width characters (every character 10 pixels), so the
// lines do not depend on any font.
#include <gtest/gtest.h>

#include <ce/gdi.h>

#include "../../client/gdi/text_layout.h"

#include <string>
#include <vector>

namespace {

// Runs PrepareText and then BreakLines, the order DrawTextW's text needs: start and length of a
// TextLine index the prepared string, where prefix ampersands are already gone. The narrowing to
// char suits only ASCII cases.
std::vector<std::string> Lines(const std::u16string& text, UINT format, int width) {
    std::u32string s = ce::gdi::PrepareText(text.data(), text.size(), format);
    std::vector<int> advances(s.size(), 10);
    std::vector<std::string> out;
    for (const ce::gdi::TextLine& l : ce::gdi::BreakLines(s, advances, format, width)) {
        std::string line;
        for (size_t i = 0; i < l.length; ++i) line += static_cast<char>(s[l.start + i]);
        // Spaces dropped at a break must not count in the width: "ab" from "ab    cd" is 20, not
        // 60.
        EXPECT_EQ(l.width, static_cast<int>(l.length) * 10);
        out.push_back(line);
    }
    return out;
}

struct Case {
    const char* name;
    std::u16string text;
    UINT format;
    int width;
    std::vector<std::string> lines;
};

// A line exactly as wide as the limit still fits. For "a bb ccc dd e" at 60, "a bb ccc" would need
// 80, so the break falls after "a bb"; "ccc dd" takes exactly 60 and "e" is left over. At width 5
// each line still takes one character, so breaking always advances.
TEST(TextLayoutTest, BreaksLines) {
    const Case cases[] = {
        {"one line without breaking", u"Stereo headset", DT_LEFT, 30, {"Stereo headset"}},
        {"breaks at the space", u"Stereo headset", DT_WORDBREAK, 100, {"Stereo", "headset"}},
        {"everything fits", u"Stereo headset", DT_WORDBREAK, 140, {"Stereo headset"}},
        {"several words per line", u"a bb ccc dd e", DT_WORDBREAK, 60, {"a bb", "ccc dd", "e"}},
        {"a word longer than the line", u"Bluetooth", DT_WORDBREAK, 40, {"Blue", "toot", "h"}},
        {"long word after a short one",
         u"ab Bluetooth",
         DT_WORDBREAK,
         40,
         {"ab", "Blue", "toot", "h"}},
        {"narrower than one character", u"abc", DT_WORDBREAK, 5, {"a", "b", "c"}},
        {"spaces at a break disappear", u"ab    cd", DT_WORDBREAK, 30, {"ab", "cd"}},
        {"line breaks in the text", u"one\ntwo\r\nthree", DT_LEFT, 10, {"one", "two", "three"}},
        {"an empty line between", u"a\n\nb", DT_LEFT, 100, {"a", "", "b"}},
        {"a final break adds no line", u"a\n", DT_LEFT, 100, {"a"}},
        {"single line ignores breaks", u"a\nb", DT_SINGLELINE | DT_WORDBREAK, 10, {"ab"}},
        {"prefix ampersands", u"&Save && exit", DT_LEFT, 500, {"Save & exit"}},
        {"no prefix keeps them", u"&Save && exit", DT_NOPREFIX, 500, {"&Save && exit"}},
        {"empty text", u"", DT_WORDBREAK, 100, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.format, c.width), c.lines) << c.name;
}

TEST(TextLayoutTest, DecodesSurrogatePairsAndReplacesLoneHalves) {
    std::u16string text = u"a\U0001F600b";
    text.push_back(0xD800);
    std::u32string s = ce::gdi::PrepareText(text.data(), text.size(), DT_NOPREFIX);
    EXPECT_EQ(s, (std::u32string{U'a', 0x1F600, U'b', 0xFFFD}));
}

}  // namespace
