// DIB sections: row order of bottom-up and top-down pictures, the description GetObjectW
// gives, and refused headers.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

using gditest::DibCanvas;

namespace {

// Rows are 3 pixels wide, so pixel (x, y) sits at bits[y * 3 + x], and bits[3 + 1] is the pixel
// below the painted one. That check also relies on a new section starting zeroed.
TEST(DibSectionTest, TopDownStoresTheTopRowFirst) {
    DibCanvas c(3, 2, /*bottomUp=*/false);
    ASSERT_NE(c.bits, nullptr);
    SetPixel(c.dc, 1, 0, RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(c.bits[1], 0x00112233u);  // B, G, R, X in memory
    EXPECT_EQ(c.bits[3 + 1], 0u);
}

// With two rows, pixel (x, y) sits at bits[(1 - y) * 3 + x], so (1, 0) lands at index 4 and index
// 2 is (2, 1).
TEST(DibSectionTest, BottomUpStoresTheBottomRowFirst) {
    DibCanvas c(3, 2, /*bottomUp=*/true);
    ASSERT_NE(c.bits, nullptr);
    SetPixel(c.dc, 1, 0, RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(c.bits[3 + 1], 0x00112233u);
    EXPECT_EQ(c.bits[1], 0u);
    // Writing the memory directly shows through GetPixel the same way round.
    c.bits[2] = 0x00FF0000;  // bottom row, x 2: red
    EXPECT_EQ(c.At(2, 1), RGB(255, 0, 0));
}

// Each row has its own red: 0, 50, 100, 150. Copying rows in memory order would give 150 first.
TEST(DibSectionTest, BlitBetweenOppositeRowOrdersKeepsThePictureUpright) {
    DibCanvas up(4, 4, true), down(4, 4, false);
    for (int y = 0; y < 4; ++y) SetPixel(up.dc, 0, y, RGB(y * 50, 0, 0));
    ASSERT_TRUE(BitBlt(down.dc, 0, 0, 4, 4, up.dc, 0, 0, SRCCOPY));
    for (int y = 0; y < 4; ++y) EXPECT_EQ(down.At(0, y), RGB(y * 50, 0, 0));
}

TEST(DibSectionTest, GetObjectDescribesTheSection) {
    DibCanvas c(5, 7, true);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(c.bitmap, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 7);
    // 5 pixels of 4 bytes each; 32-bit rows need no padding.
    EXPECT_EQ(bm.bmWidthBytes, 20);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, c.bits);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(c.bitmap, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    EXPECT_EQ(ds.dsBmih.biHeight, 7);  // the sign tells the row order
    // A null buffer asks for the size, and the answer is that of BITMAP even though a DIBSECTION
    // can be fetched too.
    EXPECT_EQ(GetObjectW(c.bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(GetObjectW(c.bitmap, 4, &bm), 0);  // too small a buffer
}

TEST(DibSectionTest, RefusesHeadersItCannotHonour) {
    struct Case {
        const char* what;
        LONG width, height;
        WORD planes, bits;
        DWORD compression, size;
    };
    // Each row spoils a valid 4 x 4, 32-bit header. The 100000 x 100000 picture needs
    // 40,000,000,000 bytes, which overflows 32 bits, and INT32_MIN has no positive counterpart in
    // a LONG.
    const Case cases[] = {
        {"zero width", 0, 4, 1, 32, BI_RGB, 40},
        {"negative width", -4, 4, 1, 32, BI_RGB, 40},
        {"zero height", 4, 0, 1, 32, BI_RGB, 40},
        {"24 bits", 4, 4, 1, 24, BI_RGB, 40},
        {"two planes", 4, 4, 2, 32, BI_RGB, 40},
        {"bitfields", 4, 4, 1, 32, BI_BITFIELDS, 40},
        {"short header", 4, 4, 1, 32, BI_RGB, 12},
        {"too large", 100000, 100000, 1, 32, BI_RGB, 40},
        {"most negative height", 4, INT32_MIN, 1, 32, BI_RGB, 40},
    };
    for (const Case& c : cases) {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{
            c.size, c.width, c.height, c.planes, c.bits, c.compression, 0, 0, 0, 0, 0};
        // Starts non-null so that the check below proves the failed call cleared it.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
            << c.what;
        EXPECT_EQ(bits, nullptr) << c.what;
    }
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

}  // namespace
