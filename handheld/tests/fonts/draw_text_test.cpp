// Text on a DC: where DrawTextW puts its ink (centred, right, bottom, wrapped, clipped),
// what it returns, font sizes and weights, and ExtTextOutW. The checks look only at which
// rows and columns hold ink, never at glyph shapes.
#include <gtest/gtest.h>

#include "../gdi/gdi_fixture.h"

#include <cstring>
#include <thread>
#include <vector>

using gditest::DibCanvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

HFONT MakeFont(const char16_t* face, LONG height, LONG weight) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    for (size_t i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

// A white canvas with a font selected and transparent black text, as the product's labels
// are drawn.
struct TextCanvas : DibCanvas {
    HFONT font;
    HGDIOBJ oldFont;
    TextCanvas(int w, int h, LONG height = -14, LONG weight = FW_NORMAL,
               const char16_t* face = u"Tahoma")
        : DibCanvas(w, h) {
        Clear(kWhite);
        font = MakeFont(face, height, weight);
        oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kBlack);
    }
    ~TextCanvas() {
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    SIZE Extent(const char16_t* text) {
        SIZE s{};
        GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)),
                              &s);
        return s;
    }
};

TEST(DrawTextTest, LeftTopTextStartsAtTheCornerAndReturnsItsHeight) {
    TextCanvas c(80, 40);
    RECT r{5, 5, 80, 40};
    int height = DrawTextW(c.dc, u"Hi", -1, &r, DT_LEFT | DT_TOP);
    SIZE extent = c.Extent(u"Hi");
    EXPECT_EQ(height, extent.cy);
    auto ink = c.InkBounds(kWhite);
    ASSERT_GE(ink.left, 0) << "no ink at all";
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.left, 7);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + height);
    EXPECT_LE(ink.right, 5 + extent.cx + 1);
}

TEST(DrawTextTest, CentredAndRightAlignedInk) {
    TextCanvas centred(100, 30), right(100, 30);
    RECT r{0, 0, 100, 30};
    DrawTextW(centred.dc, u"WWW", -1, &r, DT_CENTER | DT_SINGLELINE);
    DrawTextW(right.dc, u"WWW", -1, &r, DT_RIGHT | DT_SINGLELINE);
    auto c = centred.InkBounds(kWhite);
    auto rt = right.InkBounds(kWhite);
    ASSERT_GE(c.left, 0);
    // Equal margins on both sides, give or take the glyphs' side bearings.
    EXPECT_NEAR(c.left, 100 - c.right, 3);
    EXPECT_GE(rt.right, 96);
    EXPECT_GT(rt.left, c.left);
}

TEST(DrawTextTest, BottomAndVerticalCentreWithSingleLine) {
    TextCanvas bottom(60, 60), middle(60, 60);
    RECT r{0, 0, 60, 60};
    int bottomResult = DrawTextW(bottom.dc, u"Hg", -1, &r, DT_BOTTOM | DT_SINGLELINE);
    int middleResult = DrawTextW(middle.dc, u"Hg", -1, &r, DT_VCENTER | DT_SINGLELINE);
    int lineHeight = bottom.Extent(u"Hg").cy;
    EXPECT_EQ(bottomResult, 60);  // the offset from the top to the bottom of the text
    EXPECT_EQ(middleResult, (60 - lineHeight) / 2 + lineHeight);
    auto b = bottom.InkBounds(kWhite);
    auto m = middle.InkBounds(kWhite);
    EXPECT_GE(b.top, 60 - lineHeight);
    EXPECT_LE(b.bottom, 60);
    EXPECT_GE(b.bottom, 60 - lineHeight / 2);  // the descender of g reaches low
    EXPECT_NEAR((m.top + m.bottom) / 2, 30, lineHeight / 2);
}

TEST(DrawTextTest, BottomAlsoPlacesAWrappedBlock) {
    TextCanvas c(80, 80);
    ASSERT_LE(c.Extent(u"Headset").cx, 80);
    ASSERT_GT(c.Extent(u"Stereo Headset").cx, 80) << "the test needs exactly two lines";
    RECT r{0, 0, 80, 80};
    int result = DrawTextW(c.dc, u"Stereo Headset", -1, &r, DT_CENTER | DT_BOTTOM | DT_WORDBREAK);
    EXPECT_EQ(result, 80);
    auto ink = c.InkBounds(kWhite);
    int lineHeight = c.Extent(u"S").cy;
    EXPECT_GE(ink.top, 80 - 2 * lineHeight);
    EXPECT_LT(ink.top, 80 - lineHeight);  // two lines of ink
}

TEST(DrawTextTest, WordWrapMakesSeveralLinesOfInk) {
    TextCanvas c(60, 80);
    RECT calc{0, 0, 60, 0};
    int lineHeight = c.Extent(u"Mono").cy;
    ASSERT_GT(c.Extent(u"Mono Stereo").cx, 60) << "the test needs text wider than the box";
    int calcHeight =
        DrawTextW(c.dc, u"Mono Stereo", -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    EXPECT_EQ(calcHeight, 2 * lineHeight);
    EXPECT_EQ(calc.bottom, 2 * lineHeight);
    EXPECT_LE(calc.right, 60);

    RECT r{0, 0, 60, 80};
    EXPECT_EQ(DrawTextW(c.dc, u"Mono Stereo", -1, &r, DT_WORDBREAK), 2 * lineHeight);
    // Ink in the first line's band and in the second's, none below.
    bool first = false, second = false;
    for (int y = 0; y < lineHeight; ++y) first |= c.RowHasInk(y, kWhite);
    for (int y = lineHeight; y < 2 * lineHeight; ++y) second |= c.RowHasInk(y, kWhite);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    for (int y = 2 * lineHeight; y < 80; ++y) EXPECT_FALSE(c.RowHasInk(y, kWhite)) << y;
}

TEST(DrawTextTest, InkStaysInsideTheRectangle) {
    TextCanvas c(60, 40, -20);
    RECT r{10, 10, 30, 20};
    DrawTextW(c.dc, u"Bluetooth headset", -1, &r, DT_CENTER | DT_WORDBREAK);
    auto ink = c.InkBounds(kWhite);
    ASSERT_GE(ink.left, 0);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.right, 30);
    EXPECT_LE(ink.bottom, 20);
    // DT_NOCLIP lets it out.
    TextCanvas free(60, 40, -20);
    free.Clear(kWhite);
    DrawTextW(free.dc, u"Bluetooth headset", -1, &r, DT_CENTER | DT_WORDBREAK | DT_NOCLIP);
    EXPECT_GT(free.InkBounds(kWhite).bottom, 20);
}

TEST(DrawTextTest, OpaqueModeFillsTheTextBackground) {
    TextCanvas c(60, 30);
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, RGB(0, 0, 255));
    RECT r{0, 0, 60, 30};
    int h = DrawTextW(c.dc, u"ii", -1, &r, DT_LEFT);
    EXPECT_EQ(c.At(0, h - 1), RGB(0, 0, 255));
    EXPECT_EQ(c.At(0, h), kWhite);
    EXPECT_EQ(c.At(59, 0), kWhite);
}

TEST(DrawTextTest, ColourIsTheTextColourWhereCoverageIsFull) {
    TextCanvas c(40, 40, -30, FW_BOLD);
    SetTextColor(c.dc, RGB(255, 0, 0));
    RECT r{0, 0, 40, 40};
    DrawTextW(c.dc, u"I", -1, &r, DT_LEFT);
    int solid = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            COLORREF p = c.At(x, y);
            solid += p == RGB(255, 0, 0);
            // Anti-aliased edges mix red with white: red stays full, green equals blue.
            EXPECT_EQ(GetRValue(p), 255);
            EXPECT_EQ(GetGValue(p), GetBValue(p));
        }
    }
    EXPECT_GT(solid, 10);
}

TEST(DrawTextTest, RejectsMissingArgumentsAndDrawsNothingForEmptyText) {
    TextCanvas c(20, 20);
    RECT r{0, 0, 20, 20};
    EXPECT_EQ(DrawTextW(c.dc, nullptr, -1, &r, 0), 0);
    EXPECT_EQ(DrawTextW(c.dc, u"x", -1, nullptr, 0), 0);
    EXPECT_EQ(DrawTextW(nullptr, u"x", -1, &r, 0), 0);
    EXPECT_EQ(DrawTextW(c.dc, u"xyz", 0, &r, 0), 0);
    EXPECT_EQ(c.InkBounds(kWhite).left, -1);
    // count limits the text even without a terminator in reach.
    const char16_t unterminated[2] = {u'W', u'W'};
    RECT one{0, 0, 20, 20};
    DrawTextW(c.dc, unterminated, 1, &one, DT_CALCRECT);
    EXPECT_EQ(one.right, c.Extent(u"W").cx);
}

TEST(FontTest, HeightsWeightsAndFallbackFaces) {
    TextCanvas charHeight(10, 10, -26), cellHeight(10, 10, 26), defaultHeight(10, 10, 0);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(cellHeight.dc, &tm));
    EXPECT_NEAR(tm.tmHeight, 26, 1);  // a positive height is the cell
    ASSERT_TRUE(GetTextMetricsW(charHeight.dc, &tm));
    EXPECT_GT(tm.tmHeight, 27);  // a negative one the character, so the cell is taller
    ASSERT_TRUE(GetTextMetricsW(defaultHeight.dc, &tm));
    EXPECT_GE(tm.tmHeight, 12);
    EXPECT_LE(tm.tmHeight, 16);

    TextCanvas regular(10, 10, -20, FW_NORMAL), bold(10, 10, -20, 600), thin(10, 10, -20, 200);
    EXPECT_GT(bold.Extent(u"Headset").cx, regular.Extent(u"Headset").cx);
    EXPECT_EQ(thin.Extent(u"Headset").cx, regular.Extent(u"Headset").cx);

    // Unknown faces, in any case, fall back to the same installed sans face.
    TextCanvas tahoma(10, 10, -20, FW_NORMAL, u"tahoma"),
        unknown(10, 10, -20, FW_NORMAL, u"No Such Face 123");
    EXPECT_EQ(tahoma.Extent(u"Headset").cx, regular.Extent(u"Headset").cx);
    EXPECT_EQ(unknown.Extent(u"Headset").cx, regular.Extent(u"Headset").cx);
    EXPECT_EQ(regular.Extent(u"").cx, 0);
}

TEST(FontTest, ThreadsDrawingWithTheSameFontGetTheSamePixels) {
    // Fonts of one face and size share one glyph cache; threads that fill it together must
    // each see whole glyphs.
    auto draw = [](std::vector<COLORREF>& out) {
        TextCanvas c(120, 30, -17, FW_BOLD);
        RECT r{0, 0, 120, 30};
        DrawTextW(c.dc, u"\u00c0bcdefghijk\u00e9\u00f8", -1, &r, DT_CENTER | DT_SINGLELINE);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 120; ++x) out.push_back(c.At(x, y));
        }
    };
    std::vector<std::vector<COLORREF>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) threads.emplace_back(draw, std::ref(result));
    for (auto& t : threads) t.join();
    std::vector<COLORREF> reference;
    draw(reference);
    for (const auto& result : results) EXPECT_EQ(result, reference);
}

TEST(FontTest, FontObjectKeepsItsLogFont) {
    LOGFONTW lf{};
    lf.lfHeight = 28;
    lf.lfWeight = 200;
    std::memcpy(lf.lfFaceName, u"tahoma", sizeof(u"tahoma"));
    HFONT f = CreateFontIndirectW(&lf);
    LOGFONTW back{};
    ASSERT_EQ(GetObjectW(f, sizeof(back), &back), static_cast<int>(sizeof(back)));
    EXPECT_EQ(back.lfHeight, 28);
    EXPECT_EQ(back.lfWeight, 200);
    EXPECT_EQ(std::u16string(back.lfFaceName), u"tahoma");
    DeleteObject(f);
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
}

TEST(ExtTextOutTest, DrawsAtTheReferencePointAndClipsWhenAsked) {
    TextCanvas c(60, 30, -20);
    RECT clip{0, 0, 12, 30};
    ASSERT_TRUE(ExtTextOutW(c.dc, 2, 3, ETO_CLIPPED, &clip, u"WWWW", 4, nullptr));
    auto ink = c.InkBounds(kWhite);
    ASSERT_GE(ink.left, 0);
    EXPECT_GE(ink.left, 2);
    EXPECT_GE(ink.top, 3);
    EXPECT_LE(ink.right, 12);
    // Opaque mode fills the text's box; ETO_OPAQUE fills the given rectangle too.
    TextCanvas o(60, 30, -20);
    SetBkMode(o.dc, OPAQUE);
    SetBkColor(o.dc, RGB(0, 255, 0));
    RECT box{40, 0, 60, 5};
    ASSERT_TRUE(ExtTextOutW(o.dc, 0, 0, ETO_OPAQUE, &box, u"i", 1, nullptr));
    EXPECT_EQ(o.At(59, 4), RGB(0, 255, 0));
    EXPECT_EQ(o.At(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(o.At(30, 20), kWhite);
    EXPECT_FALSE(ExtTextOutW(o.dc, 0, 0, 0, nullptr, nullptr, 3, nullptr));
}

}  // namespace
