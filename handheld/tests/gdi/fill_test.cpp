// Fills: GradientFill direction and end colours, ExtTextOutW's opaque fill, FillRect with
// brushes and system colours, Rectangle, and the background colour state.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

using gditest::DibCanvas;
using gditest::Vertex;

namespace {

// Draws with the filling calls on tiny 32-bit canvases and reads the pixels back. Each test makes
// its own DibCanvas, so no drawing or DC state passes from one test to the next. Right and bottom
// edges are exclusive, and the expected coordinates depend on that.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST(GradientTest, HorizontalRunsFromTheFirstVertexOnTheLeftToTheSecondOnTheRight) {
    DibCanvas c(10, 4);
    TRIVERTEX v[2] = {Vertex(0, 0, kWhite), Vertex(10, 4, kBlue)};
    GRADIENT_RECT r{0, 1};
    ASSERT_TRUE(GradientFill(c.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(c.At(0, 0), kWhite);
    // The second vertex sits at x = 10, outside the canvas, yet column 9 must already have its
    // full colour: the ramp reaches both end colours within the ten columns.
    EXPECT_EQ(c.At(9, 3), kBlue);
    for (int y = 0; y < 4; ++y) {
        for (int x = 1; x < 10; ++x) {
            // White and blue share a blue channel of 255, so only red and green fall along the
            // ramp; red stands for both.
            EXPECT_LT(GetRValue(c.At(x, y)), GetRValue(c.At(x - 1, y)));  // strictly fading
            EXPECT_EQ(GetBValue(c.At(x, y)), 255);
            EXPECT_EQ(c.At(x, y), c.At(x, 0));  // columns are uniform
        }
    }
}

TEST(GradientTest, VerticalRunsTopToBottomAndFollowsItsVertices) {
    DibCanvas c(4, 10);
    // The ramp has blue at 255 everywhere, so this colour marks pixels the gradient left alone.
    c.Clear(RGB(1, 2, 3));
    // The vertex given second lies above: the colour follows the vertex, not the order.
    TRIVERTEX v[2] = {Vertex(4, 8, kBlue), Vertex(0, 2, kWhite)};
    // Vertex 0 is the lower right corner and vertex 1 the upper left, giving rows 2 to 7.
    GRADIENT_RECT r{0, 1};
    ASSERT_TRUE(GradientFill(c.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(c.At(0, 1), RGB(1, 2, 3));  // outside the rectangle
    EXPECT_EQ(c.At(3, 2), kWhite);
    EXPECT_EQ(c.At(0, 7), kBlue);
    EXPECT_EQ(c.At(0, 8), RGB(1, 2, 3));
    for (int y = 3; y < 8; ++y) {
        EXPECT_LT(GetGValue(c.At(0, y)), GetGValue(c.At(0, y - 1)));
        EXPECT_EQ(c.At(0, y), c.At(3, y));  // rows are uniform
    }
}

TEST(GradientTest, RejectsBadMeshesAndModes) {
    DibCanvas c(4, 4);
    TRIVERTEX v[2] = {Vertex(0, 0, kWhite), Vertex(4, 4, kBlue)};
    // With two vertices the valid indexes are 0 and 1, so 2 points past the array.
    GRADIENT_RECT outOfRange{0, 2};
    EXPECT_FALSE(GradientFill(c.dc, v, 2, &outOfRange, 1, GRADIENT_FILL_RECT_H));
    GRADIENT_RECT r{0, 1};
    EXPECT_FALSE(GradientFill(c.dc, v, 2, &r, 1, GRADIENT_FILL_TRIANGLE));
    EXPECT_FALSE(GradientFill(c.dc, nullptr, 2, &r, 1, GRADIENT_FILL_RECT_H));
    // A new DIB section starts zeroed, so black means untouched.
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));  // nothing drawn by a refused call
}

TEST(ExtTextOutTest, OpaqueWithNoTextFillsExactlyTheRectangleInTheBackgroundColour) {
    DibCanvas c(10, 10);
    c.Clear(kWhite);
    COLORREF before = SetBkColor(c.dc, RGB(10, 20, 30));
    EXPECT_EQ(before, kWhite);  // a new DC starts with a white background
    // Covers columns 2 to 6 and rows 3 to 4, ten pixels in the picture below.
    RECT r{2, 3, 7, 5};
    ASSERT_TRUE(ExtTextOutW(c.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
    EXPECT_EQ(c.Picture({{kWhite, '.'}, {RGB(10, 20, 30), '#'}}),
              "..........\n"
              "..........\n"
              "..........\n"
              "..#####...\n"
              "..#####...\n"
              "..........\n"
              "..........\n"
              "..........\n"
              "..........\n"
              "..........\n");
    EXPECT_EQ(SetBkColor(c.dc, before), RGB(10, 20, 30));
}

TEST(FillRectTest, BrushesStockBrushesAndSystemColourIndexes) {
    DibCanvas c(4, 1);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r0{0, 0, 1, 1}, r1{1, 0, 2, 1}, r2{2, 0, 3, 1}, r3{3, 0, 4, 1};
    EXPECT_EQ(FillRect(c.dc, &r0, red), 1);
    EXPECT_EQ(FillRect(c.dc, &r1, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))), 1);
    // FillRect accepts a system colour index plus one in place of a brush; the added one keeps
    // index 0 distinct from a null handle.
    EXPECT_EQ(FillRect(c.dc, &r2, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1)), 1);
    // A null brush still counts as success.
    EXPECT_EQ(FillRect(c.dc, &r3, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
    EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.At(1, 0), RGB(192, 192, 192));
    EXPECT_EQ(c.At(2, 0), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(c.At(3, 0), RGB(0, 0, 0));  // the null brush paints nothing
    EXPECT_EQ(FillRect(c.dc, nullptr, red), 0);
    DeleteObject(red);
    EXPECT_EQ(FillRect(c.dc, &r0, red), 0);  // deleted brush
}

TEST(RectangleTest, OutlinesWithThePenAndFillsWithTheBrush) {
    DibCanvas c(6, 5);
    c.Clear(kWhite);
    HBRUSH blue = CreateSolidBrush(kBlue);
    HGDIOBJ oldBrush = SelectObject(c.dc, blue);
    // Exclusive edges make this a 4 x 4 shape at 1 to 4; the default one-pixel black pen takes its
    // border and leaves 2 x 2 for the brush.
    ASSERT_TRUE(Rectangle(c.dc, 1, 1, 5, 5));
    EXPECT_EQ(c.Picture({{kWhite, '.'}, {RGB(0, 0, 0), 'o'}, {kBlue, '#'}}),
              "......\n"
              ".oooo.\n"
              ".o##o.\n"
              ".o##o.\n"
              ".oooo.\n");
    SelectObject(c.dc, oldBrush);
    DeleteObject(blue);
}

}  // namespace
