// BitBlt and StretchBlt: source-to-destination mapping, clipping at every edge, mirroring,
// overlapping copies and copies between DIB sections and compatible bitmaps.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

using gditest::DibCanvas;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
// Doubles as the mark of an untouched destination pixel. PaintCoordinates gives its pixels blue 7,
// so none of them can be mistaken for white.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A source whose every pixel is distinct: red = x * 10, green = y * 10.
void PaintCoordinates(DibCanvas& c) {
    for (int y = 0; y < c.height; ++y) {
        // A colour channel holds at most 255, so coordinates up to 25 survive the factor of ten;
        // the canvases painted here are at most 10 x 10. The fixed blue of 7 lets a test recognise
        // a copied pixel without knowing where it came from.
        for (int x = 0; x < c.width; ++x) SetPixel(c.dc, x, y, RGB(x * 10, y * 10, 7));
    }
}

// Which source pixel a destination pixel came from (x, y), or (-1, -1) when it is the
// untouched white background.
std::pair<int, int> SourceOf(const DibCanvas& c, int x, int y) {
    COLORREF p = c.At(x, y);
    // Has to come before the division: white would otherwise decode as (25, 25) instead of the
    // background mark.
    if (p == kWhite) return {-1, -1};
    return {GetRValue(p) / 10, GetGValue(p) / 10};
}

TEST(BlitTest, BitBltCopiesExactPixelsBetweenDibSections) {
    DibCanvas source(10, 10), dest(10, 10);
    PaintCoordinates(source);
    dest.Clear(kWhite);
    ASSERT_TRUE(BitBlt(dest.dc, 2, 3, 4, 5, source.dc, 1, 1, SRCCOPY));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
            // The copy moves source (1, 1) to destination (2, 3), so the source is one column left
            // and two rows up. Destination (5, 7), the last pixel inside, comes from (4, 5), while
            // (6, 7) must stay white.
            std::pair<int, int> expected = inside ? std::pair{x - 1, y - 2} : std::pair{-1, -1};
            EXPECT_EQ(SourceOf(dest, x, y), expected) << x << "," << y;
        }
    }
}

// The compatible bitmap offers no pixel pointer, so its contents are checked by copying them back
// into a second DIB section. Comparing whole colours there, rather than decoded coordinates, also
// catches a damaged blue channel.
TEST(BlitTest, CompatibleBitmapRoundTripsThroughMemoryDc) {
    DibCanvas source(10, 10), back(10, 10);
    PaintCoordinates(source);
    HDC memory = CreateCompatibleDC(source.dc);
    // Made from the source's DC, not from the memory DC: under GDI a fresh memory DC holds a
    // monochrome bitmap, and a bitmap compatible with it would be monochrome too.
    HBITMAP compatible = CreateCompatibleBitmap(source.dc, 10, 10);
    ASSERT_NE(compatible, nullptr);
    // The memory DC has nowhere to keep a 10 x 10 picture until this bitmap is selected. The
    // previous object is kept so that it can be put back before cleanup.
    HGDIOBJ old = SelectObject(memory, compatible);
    ASSERT_TRUE(BitBlt(memory, 0, 0, 10, 10, source.dc, 0, 0, SRCCOPY));
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 10, 10, memory, 0, 0, SRCCOPY));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) EXPECT_EQ(back.At(x, y), source.At(x, y));
    }
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(compatible, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    EXPECT_EQ(bm.bmWidth, 10);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, nullptr);  // only DIB sections expose their pixels
    // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the old
    // one goes back first, then the bitmap and the DC are released.
    SelectObject(memory, old);
    DeleteObject(compatible);
    DeleteDC(memory);
}

// One StretchBlt call and the mapping it must give. The two axes are independent, so a column list
// and a row list describe the whole expected picture. Sizes may be negative, which mirrors, and
// rectangles may reach outside either 10 x 10 canvas.
struct StretchCase {
    const char* name;
    int dx, dy, dw, dh;  // destination rectangle
    int sx, sy, sw, sh;  // source rectangle
    // expected source coordinate of destination pixels along x (row 0 of the rectangle) and y;
    // -1 = destination pixel unchanged
    std::vector<int> xs;
    std::vector<int> ys;
    // Lets a case start its lists next to the interesting edge. With destX0 6 and a rectangle
    // starting at 7, the first entry of xs is the untouched column just before it.
    int destX0, destY0;  // first destination column/row that the vectors describe
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StretchCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const StretchCase& c, std::ostream* out) {
    *out << c.name;
}

class StretchMapping : public ::testing::TestWithParam<StretchCase> {};

// Checks the cross product of the two lists, so each listed column is tested on each listed row.
// Destination pixels beyond the lists are not examined, which is why the cases add a -1 entry past
// an edge that lies inside the canvas.
TEST_P(StretchMapping, MapsSourceToDestination) {
    const StretchCase& c = GetParam();
    DibCanvas source(10, 10), dest(10, 10);
    PaintCoordinates(source);
    dest.Clear(kWhite);
    ASSERT_TRUE(
        StretchBlt(dest.dc, c.dx, c.dy, c.dw, c.dh, source.dc, c.sx, c.sy, c.sw, c.sh, SRCCOPY));
    for (size_t j = 0; j < c.ys.size(); ++j) {
        for (size_t i = 0; i < c.xs.size(); ++i) {
            // The lists are indexed from zero, while the pixels they describe start at destX0,
            // destY0. These sums must stay within the 10 x 10 destination.
            int x = c.destX0 + static_cast<int>(i), y = c.destY0 + static_cast<int>(j);
            std::pair<int, int> expected{c.xs[i], c.ys[j]};
            // A pixel is written only if both its column and its row map to the source. One -1
            // therefore makes the whole pair background, matching what SourceOf returns for white.
            if (c.xs[i] < 0 || c.ys[j] < 0) expected = {-1, -1};
            EXPECT_EQ(SourceOf(dest, x, y), expected) << c.name << " at " << x << "," << y;
        }
    }
}

// Clipping must not shift the mapping. With the destination at -3, column 0 is already three
// pixels into the rectangle and shows source column 3. With the source at -2, columns 0 and 1 stay
// white and column 2 shows source column 0. Shrinking 10 to 5 takes the first of each pair, so
// destination 3 shows source 6. For mirroring, x 4 with width -4 covers columns 4, 3, 2, 1 in that
// order, so column 4 shows source 0 and column 1 shows source 3.
INSTANTIATE_TEST_SUITE_P(Cases, StretchMapping,
                         ::testing::Values(StretchCase{"identity",
                                                       0,
                                                       0,
                                                       10,
                                                       10,
                                                       0,
                                                       0,
                                                       10,
                                                       10,
                                                       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                                                       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                                                       0,
                                                       0},
                                           StretchCase{"shrink by two",
                                                       0,
                                                       0,
                                                       5,
                                                       5,
                                                       0,
                                                       0,
                                                       10,
                                                       10,
                                                       {0, 2, 4, 6, 8, -1, -1},
                                                       {0, 2, 4, 6, 8, -1},
                                                       0,
                                                       0},
                                           StretchCase{"stretch by two",
                                                       0,
                                                       0,
                                                       10,
                                                       10,
                                                       2,
                                                       3,
                                                       5,
                                                       5,
                                                       {2, 2, 3, 3, 4, 4, 5, 5, 6, 6},
                                                       {3, 3, 4, 4, 5, 5, 6, 6, 7, 7},
                                                       0,
                                                       0},
                                           StretchCase{"destination off the top left",
                                                       -3,
                                                       -2,
                                                       6,
                                                       5,
                                                       0,
                                                       0,
                                                       6,
                                                       5,
                                                       {3, 4, 5, -1},
                                                       {2, 3, 4, -1},
                                                       0,
                                                       0},
                                           StretchCase{"destination off the bottom right",
                                                       7,
                                                       8,
                                                       6,
                                                       6,
                                                       0,
                                                       0,
                                                       6,
                                                       6,
                                                       {-1, 0, 1, 2},
                                                       {-1, 0, 1},
                                                       6,
                                                       7},
                                           StretchCase{"source off the left and top",
                                                       0,
                                                       0,
                                                       4,
                                                       4,
                                                       -2,
                                                       -1,
                                                       4,
                                                       4,
                                                       {-1, -1, 0, 1, -1},
                                                       {-1, 0, 1, 2, -1},
                                                       0,
                                                       0},
                                           StretchCase{"source off the right and bottom",
                                                       0,
                                                       0,
                                                       4,
                                                       4,
                                                       8,
                                                       9,
                                                       4,
                                                       4,
                                                       {8, 9, -1, -1, -1},
                                                       {9, -1, -1},
                                                       0,
                                                       0},
                                           // A negative size spans from the given edge
                                           // back to the pixel after the far one, so that
                                           // (x + w - 1, -w) mirrors onto x .. x + w - 1.
                                           StretchCase{"mirrored by a negative destination width",
                                                       4,
                                                       0,
                                                       -4,
                                                       1,
                                                       0,
                                                       0,
                                                       4,
                                                       1,
                                                       {-1, 3, 2, 1, 0, -1},
                                                       {0, -1},
                                                       0,
                                                       0},
                                           StretchCase{"the mirroring idiom x plus w minus 1",
                                                       2 + 4 - 1,
                                                       0,
                                                       -4,
                                                       1,
                                                       0,
                                                       0,
                                                       4,
                                                       1,
                                                       {-1, 3, 2, 1, 0, -1},
                                                       {0, -1},
                                                       1,
                                                       0},
                                           StretchCase{"mirrored by a negative destination height",
                                                       0,
                                                       3,
                                                       1,
                                                       -3,
                                                       0,
                                                       0,
                                                       1,
                                                       3,
                                                       {0, -1},
                                                       {-1, 2, 1, 0, -1},
                                                       0,
                                                       0},
                                           StretchCase{"mirrored by a negative source width",
                                                       0,
                                                       0,
                                                       4,
                                                       1,
                                                       4,
                                                       0,
                                                       -4,
                                                       1,
                                                       {4, 3, 2, 1, -1},
                                                       {0, -1},
                                                       0,
                                                       0},
                                           StretchCase{"mirrored by a negative source height",
                                                       0,
                                                       0,
                                                       1,
                                                       3,
                                                       0,
                                                       3,
                                                       1,
                                                       -3,
                                                       {0, -1},
                                                       {3, 2, 1, -1},
                                                       0,
                                                       0},
                                           StretchCase{"negative on both sides copies unmirrored",
                                                       3,
                                                       3,
                                                       -4,
                                                       -4,
                                                       3,
                                                       3,
                                                       -4,
                                                       -4,
                                                       {0, 1, 2, 3, -1},
                                                       {0, 1, 2, 3, -1},
                                                       0,
                                                       0}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, and names must be unique within the suite. "shrink
                             // by two" becomes shrink_by_two, so two cases must not differ only in
                             // punctuation or spaces.
                             std::string n = info.param.name;
                             for (char& ch : n) {
                                 // The cast is needed because isalnum has undefined behaviour for
                                 // negative values, which a plain char can hold.
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return n;
                         });

TEST(BlitTest, HugeAndDegenerateRectanglesAreSafe) {
    DibCanvas source(10, 10), dest(10, 10);
    PaintCoordinates(source);
    dest.Clear(kWhite);
    // The left edge plus the width is INT32_MIN + INT32_MAX = -1, so the rectangle ends before
    // column 0 and nothing is visible. The call still reports success, since clipping everything
    // away is not an error.
    EXPECT_TRUE(StretchBlt(dest.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, source.dc, 0, 0,
                           INT32_MAX, INT32_MAX, SRCCOPY));
    // Here the source lies far beyond its bitmap, and INT32_MAX - 1 + 5 does not fit in 32 bits. A
    // wrapped sum could make the rectangle seem to overlap the bitmap.
    EXPECT_TRUE(
        StretchBlt(dest.dc, 0, 0, 10, 10, source.dc, INT32_MAX - 1, INT32_MAX - 1, 5, 5, SRCCOPY));
    // A zero width is an empty copy, which counts as success and not as a bad argument.
    EXPECT_TRUE(StretchBlt(dest.dc, 0, 0, 0, 10, source.dc, 0, 0, 10, 10, SRCCOPY));
    EXPECT_TRUE(BitBlt(dest.dc, 0, 0, -5, -5, source.dc, 0, 0, SRCCOPY));
    // None of these may write anything that did not come from the source.
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            COLORREF p = dest.At(x, y);
            // Deliberately loose: a pixel may be untouched or copied, as the blue of 7 shows.
            // Anything else would be memory read from outside the source.
            EXPECT_TRUE(p == kWhite || GetBValue(p) == 7);
        }
    }
    // A huge stretch of the whole source onto a 10 x 10 window of it still samples the source.
    dest.Clear(kWhite);
    EXPECT_TRUE(
        StretchBlt(dest.dc, -100000, -100000, 1000000, 1000000, source.dc, 0, 0, 10, 10, SRCCOPY));
    // Destination pixel 0 lies 100000 pixels into a stretch of 1000000, so it samples 100000 * 10
    // / 1000000 = 1 on both axes. The visible window must keep that offset; restarting the mapping
    // at the clipped edge would give (0, 0).
    EXPECT_EQ(SourceOf(dest, 0, 0), (std::pair{1, 1}));
}

TEST(BlitTest, OverlappingCopyWithinOneBitmapReadsTheOriginalPixels) {
    DibCanvas c(10, 10);
    PaintCoordinates(c);
    // Moving down and right is the direction that breaks a plain top-to-bottom copy: row 1 would
    // be overwritten from row 0 before row 2 reads it, and the first row would repeat all the way
    // down.
    ASSERT_TRUE(BitBlt(c.dc, 1, 1, 8, 8, c.dc, 0, 0, SRCCOPY));
    for (int y = 1; y < 9; ++y) {
        for (int x = 1; x < 9; ++x) EXPECT_EQ(SourceOf(c, x, y), (std::pair{x - 1, y - 1}));
    }
    // The opposite direction, which would break a copy that always runs from the bottom up. After
    // the first blit, pixel (x + 1, y + 1) holds the colour of (x, y), so moving it back restores
    // the original coordinates in the top left 8 x 8 pixels.
    ASSERT_TRUE(BitBlt(c.dc, 0, 0, 8, 8, c.dc, 1, 1, SRCCOPY));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(SourceOf(c, x, y), (std::pair{x, y}));
    }
}

TEST(BlitTest, RasterOperationsOtherThanCopies) {
    DibCanvas source(4, 4), dest(4, 4);
    dest.Clear(kWhite);
    // BLACKNESS takes nothing from a source, so a null source DC is valid here. The same null with
    // SRCCOPY must fail, as the last check of this test shows.
    EXPECT_TRUE(BitBlt(dest.dc, 0, 0, 2, 2, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(dest.At(1, 1), kBlack);
    EXPECT_EQ(dest.At(2, 2), kWhite);
    // A fill with a negative size covers the same pixels as a mirrored copy would.
    dest.Clear(kWhite);
    // From 2 with size -2 the fill covers 2 and 1 on each axis, not 0 and 1. The loop below looks
    // at all 16 pixels, so a fill that is off by one at either end shows up.
    EXPECT_TRUE(StretchBlt(dest.dc, 2, 2, -2, -2, nullptr, 0, 0, 0, 0, BLACKNESS));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(dest.At(x, y), inside ? kBlack : kWhite) << x << "," << y;
        }
    }
    // The source DC is valid, so the refusal can only come from the raster operation. Callers get
    // FALSE for it instead of a plain copy.
    EXPECT_FALSE(BitBlt(dest.dc, 0, 0, 2, 2, source.dc, 0, 0, 0x00EE0086 /* SRCPAINT */));
    EXPECT_FALSE(BitBlt(dest.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
}

}  // namespace
