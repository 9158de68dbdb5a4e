// The object table: selection and its results, deleting selected and stock objects, stale
// and wrong-kind handles.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

#include <thread>

using gditest::DibCanvas;

namespace {

// Follows GDI handles through creation, selection, replacement and deletion, and then uses them
// after they are gone. SelectObject returns the object it displaces, which the tests use both as a
// check and to restore a DC. Bitmaps and brushes differ: a selected bitmap refuses deletion, while
// a selected brush loses its handle at once but goes on painting in its DC. Later tests cover
// invalid handles, stock objects and several threads drawing at the same time.
TEST(SelectObjectTest, ReturnsThePreviouslySelectedObjectOfThatKind) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH a = CreateSolidBrush(RGB(1, 1, 1));
    HBRUSH b = CreateSolidBrush(RGB(2, 2, 2));
    HGDIOBJ stockBrush = SelectObject(dc, a);
    EXPECT_EQ(stockBrush, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), b);

    HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
    HGDIOBJ defaultBitmap = SelectObject(dc, bitmap);
    ASSERT_NE(defaultBitmap, nullptr);
    EXPECT_EQ(GetObjectType(defaultBitmap), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(SelectObject(dc, defaultBitmap), bitmap);

    // The bitmap selections in between did not disturb the brush, since the DC keeps one current
    // object per kind.
    EXPECT_EQ(SelectObject(dc, stockBrush), b);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(dc));
}

TEST(SelectObjectTest, ABitmapLivesInOneMemoryDcAtATime) {
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(first, 2, 2);
    HGDIOBJ old = SelectObject(first, bitmap);
    ASSERT_NE(old, nullptr);
    // The first DC still holds the bitmap, so the second must refuse it and keep its own.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    SelectObject(first, old);
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    DeleteDC(second);  // deleting the DC lets go of its bitmap
    EXPECT_NE(SelectObject(first, bitmap), nullptr);
    DeleteDC(first);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(DeleteObjectTest, ASelectedBitmapIsRefusedUntilDeselected) {
    DibCanvas c(2, 2);
    EXPECT_FALSE(DeleteObject(c.bitmap));
    EXPECT_EQ(SetPixel(c.dc, 1, 1, RGB(9, 9, 9)), RGB(9, 9, 9));  // still drawable
    // Selecting the previous bitmap frees this one, and only then does DeleteObject accept it.
    HGDIOBJ mine = SelectObject(c.dc, c.previous);
    EXPECT_EQ(mine, c.bitmap);
    EXPECT_TRUE(DeleteObject(c.bitmap));
    EXPECT_EQ(SelectObject(c.dc, c.bitmap), nullptr);  // gone now
    // The DibCanvas destructor still runs DeleteObject on this field; clearing it keeps the dead
    // handle out of that call.
    c.bitmap = nullptr;
}

TEST(DeleteObjectTest, ASelectedFontOrBrushStaysUsableInItsDcUntilDeselected) {
    DibCanvas c(3, 1);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, red);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_EQ(GetObjectType(red), 0u);                              // the handle is gone ...
    // PATCOPY uses only the destination's brush, so the source DC can be null.
    ASSERT_TRUE(BitBlt(c.dc, 0, 0, 3, 1, nullptr, 0, 0, PATCOPY));  // ... yet the DC paints with it
    EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));
    // The old handle value still comes back as the displaced object, though it no longer names
    // anything.
    EXPECT_EQ(SelectObject(c.dc, old), red);
}

TEST(HandleTest, StaleWrongKindAndMadeUpHandlesFailWithoutCrashing) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    HBRUSH reused = CreateSolidBrush(RGB(4, 5, 6));  // may take the same slot
    // Even if the slot is taken again the handle value must differ, or the stale handle would
    // reach the new brush.
    EXPECT_NE(reused, brush);
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectW(brush, sizeof(lb), &lb), 0);

    // Covers null, a small number, a large one, the address of a live local that is no GDI object,
    // and all bits set.
    const HGDIOBJ madeUp[] = {nullptr, reinterpret_cast<HGDIOBJ>(1),
                              reinterpret_cast<HGDIOBJ>(0x7FFFFFFF), reinterpret_cast<HGDIOBJ>(&lb),
                              reinterpret_cast<HGDIOBJ>(-1)};
    for (HGDIOBJ h : madeUp) {
        EXPECT_EQ(SelectObject(static_cast<HDC>(h), reused), nullptr);
        EXPECT_FALSE(DeleteDC(static_cast<HDC>(h)));
        EXPECT_EQ(GetPixel(static_cast<HDC>(h), 0, 0), CLR_INVALID);
        EXPECT_EQ(SetBkColor(static_cast<HDC>(h), 0), CLR_INVALID);
        EXPECT_EQ(GetDeviceCaps(static_cast<HDC>(h), HORZRES), 0);
    }
    // A brush is not a DC, a DC is not a brush.
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(reused), 0, 0), CLR_INVALID);
    // A DC is deleted by DeleteDC alone; the refusal here leaves it alive for the FillRect check.
    EXPECT_FALSE(DeleteObject(dc));
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(FillRect(dc, &r, reinterpret_cast<HBRUSH>(dc)), 0);
    DeleteDC(dc);
    DeleteObject(reused);
}

TEST(HandleTest, StockObjectsSurviveDeletion) {
    for (int i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                  WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT}) {
        HGDIOBJ o = GetStockObject(i);
        ASSERT_NE(o, nullptr) << i;
        // The result is ignored on purpose: what counts is that the object keeps its type and its
        // handle afterwards.
        DeleteObject(o);
        EXPECT_NE(GetObjectType(o), 0u) << i;
        EXPECT_EQ(GetStockObject(i), o);
    }
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    LOGBRUSH lb{};
    // On success GetObjectW returns the number of bytes it stored.
    ASSERT_EQ(GetObjectW(GetStockObject(LTGRAY_BRUSH), sizeof(lb), &lb),
              static_cast<int>(sizeof(lb)));
    EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
    // Asking twice gives the same handle, so the brush is shared and not made anew per call.
    EXPECT_EQ(GetSysColorBrush(COLOR_HIGHLIGHT), GetSysColorBrush(COLOR_HIGHLIGHT));
    EXPECT_EQ(GetSysColorBrush(999), nullptr);
}

TEST(HandleTest, ThreadsWithTheirOwnDcsDrawIndependently) {
    std::vector<std::thread> threads;
    // One counter per thread, so no two threads write the same element and no lock is needed.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            // Each round creates and deletes a DC, a bitmap and a brush, so the four threads
            // together put 200 such cycles through the library at once.
            for (int round = 0; round < 50; ++round) {
                DibCanvas c(8, 8);
                HBRUSH b = CreateSolidBrush(RGB(t, round, 1));
                RECT r{0, 0, 8, 8};
                FillRect(c.dc, &r, b);
                DeleteObject(b);
                if (c.At(7, 7) != RGB(t, round, 1)) ++failures[t];
            }
        });
    }
    // Joining first makes the counters final before the main thread reads them.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << t;
}

}  // namespace
