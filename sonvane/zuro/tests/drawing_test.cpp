// The drawing helpers on small bitmaps: the per-pixel blend of masked pictures against known
// masks, the faded mix, stretching and frame offsets, the gradient box and the labels.
#include "zuro_fixture.h"

#include "drawing.h"

namespace zurotest {
namespace {

constexpr COLORREF kBack = 0x00C83264;     // red 100, green 50, blue 200
constexpr COLORREF kPicture = 0x0000FAC8;  // red 200, green 250, blue 0

// A mask pixel whose opacity is `a`: only the first byte (blue) counts, so red and green carry
// noise that must be ignored.
constexpr COLORREF Mask(int a) {
    return static_cast<COLORREF>(a) << 16 | 0x0000A5FF;
}

class Drawing : public ::testing::Test {};

TEST_F(Drawing, MaskedBlitMixesPictureAndBackgroundByTheMask) {
    struct Case {
        int alpha;
        COLORREF expected;
    };
    // (picture * a + background * (255 - a)) / 255 in each channel, rounded down.
    const Case cases[] = {
        {0, kBack},
        {64, RGB(125, 100, 149)},
        {128, RGB(150, 150, 99)},
        {255, kPicture},
    };
    TestBitmap picture(4, 1, kPicture);
    TestBitmap mask(4, 1);
    TestBitmap dest(4, 1, kBack);
    for (int i = 0; i < 4; ++i) mask.Set(i, 0, Mask(cases[i].alpha));
    ASSERT_TRUE(MaskedBlit(dest.dc, 0, 0, 4, 1, picture.dc, mask.dc, 0, 0, 0, 0, 4, 1));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dest.At(i, 0), cases[i].expected) << "alpha " << cases[i].alpha;
        EXPECT_EQ(dest.pixels[i] >> 24, 0u);  // the fourth byte is cleared
    }
}

TEST_F(Drawing, FadedMaskedBlitMixesTheResultWithTheBackgroundAgain) {
    struct Case {
        int percent;
        int alpha;
        COLORREF expected;
    };
    const Case cases[] = {
        {0, 255, kBack},
        {100, 128, RGB(150, 150, 99)},
        {50, 0, kBack},
        {50, 128, RGB(125, 100, 149)},
        {50, 255, RGB(150, 150, 100)},
        {150, 255, kPicture},  // beyond 100 counts as 100
        {-20, 255, kBack},     // below 0 counts as 0
    };
    for (const Case& c : cases) {
        TestBitmap picture(1, 1, kPicture);
        TestBitmap mask(1, 1, Mask(c.alpha));
        TestBitmap dest(1, 1, kBack);
        ASSERT_TRUE(
            FadedMaskedBlit(c.percent, dest.dc, 0, 0, 1, 1, picture.dc, mask.dc, 0, 0, 0, 0, 1, 1));
        EXPECT_EQ(dest.At(0, 0), c.expected) << c.percent << "% alpha " << c.alpha;
    }
}

TEST_F(Drawing, FramesOfAStripAreFoundByTheirOffsets) {
    // One strip of 1-pixel frames: picture 0, its mask, picture 1, its mask.
    TestBitmap strip(4, 1);
    strip.Set(0, 0, 0x000000FF);
    strip.Set(1, 0, Mask(0));
    strip.Set(2, 0, 0x0000FF00);
    strip.Set(3, 0, Mask(255));
    TestBitmap dest(3, 3, kBack);
    ASSERT_TRUE(MaskedBlit(dest.dc, 1, 1, 1, 1, strip.dc, strip.dc, 2, 0, 3, 0, 1, 1));
    EXPECT_EQ(dest.At(1, 1), 0x0000FF00u);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (x != 1 || y != 1) {
                EXPECT_EQ(dest.At(x, y), kBack) << x << "," << y;
            }
        }
    }
}

TEST_F(Drawing, SourceIsStretchedToTheTargetSize) {
    TestBitmap picture(2, 1);
    picture.Set(0, 0, 0x000000FF);
    picture.Set(1, 0, 0x00FF0000);
    TestBitmap mask(2, 1);
    mask.Set(0, 0, Mask(255));
    mask.Set(1, 0, Mask(0));
    TestBitmap dest(4, 2, kBack);
    ASSERT_TRUE(MaskedBlit(dest.dc, 0, 0, 4, 2, picture.dc, mask.dc, 0, 0, 0, 0, 2, 1));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(dest.At(0, y), 0x000000FFu);
        EXPECT_EQ(dest.At(1, y), 0x000000FFu);
        EXPECT_EQ(dest.At(2, y), kBack);
        EXPECT_EQ(dest.At(3, y), kBack);
    }
}

TEST_F(Drawing, EmptySizesDrawNothing) {
    TestBitmap picture(2, 2, kPicture);
    TestBitmap dest(2, 2, kBack);
    EXPECT_FALSE(MaskedBlit(dest.dc, 0, 0, 0, 2, picture.dc, picture.dc, 0, 0, 0, 0, 2, 2));
    EXPECT_FALSE(
        FadedMaskedBlit(50, dest.dc, 0, 0, 2, -1, picture.dc, picture.dc, 0, 0, 0, 0, 2, 2));
    EXPECT_FALSE(MaskedBlit(dest.dc, 0, 0, 2, 2, picture.dc, picture.dc, 0, 0, 0, 0, 0, 2));
    EXPECT_EQ(dest.At(0, 0), kBack);
}

TEST_F(Drawing, GradientBoxPutsTheSecondColourAtTheFirstCorner) {
    const COLORREF a = 0x000000FF;
    const COLORREF b = 0x00FF0000;
    TestBitmap horizontal(10, 2);
    ASSERT_TRUE(GradientBox(horizontal.dc, a, b, 0, 0, 10, 2, GRADIENT_FILL_RECT_H));
    TestBitmap vertical(2, 10);
    ASSERT_TRUE(GradientBox(vertical.dc, a, b, 0, 0, 2, 10, GRADIENT_FILL_RECT_V));
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(horizontal.At(0, k), b);
        EXPECT_EQ(horizontal.At(9, k), a);
        EXPECT_EQ(vertical.At(k, 0), b);
        EXPECT_EQ(vertical.At(k, 9), a);
    }
    // Between the ends the channels move from one colour to the other.
    const COLORREF middle = horizontal.At(5, 0);
    EXPECT_GT(middle & 0xFF, 0u);
    EXPECT_GT((middle >> 16) & 0xFF, 0u);
}

TEST_F(Drawing, LabelDrawsInItsColourInsideItsRectangleOnly) {
    handheld::InProcessDevice device;
    ASSERT_TRUE(device.ok());
    TestBitmap dest(80, 40);
    RECT rect{20, 5, 60, 35};
    EXPECT_EQ(DrawLabel(u"Tahoma", 13, 600, dest.dc, u"WWWWWWWWWW", &rect, DT_CENTER | DT_WORDBREAK,
                        0x000000FF),
              1);
    int inked = 0;
    for (int y = 0; y < dest.height; ++y) {
        for (int x = 0; x < dest.width; ++x) {
            const COLORREF c = dest.At(x, y);
            const bool inside = x >= 20 && x < 60 && y >= 5 && y < 35;
            if (!inside) {
                EXPECT_EQ(c, 0x00FFFFFFu) << x << "," << y;
            } else if (c != 0x00FFFFFF) {
                ++inked;
                EXPECT_EQ(c & 0xFF, 0xFFu);  // red text over white keeps red full
            }
        }
    }
    EXPECT_GT(inked, 10);
    // The font made for the label is gone again and the DC's own settings are back.
    EXPECT_EQ(GetBkMode(dest.dc), OPAQUE);
}

}  // namespace
}  // namespace zurotest
