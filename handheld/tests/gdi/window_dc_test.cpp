// Window DCs over a provider's surfaces: drawing lands at the client origin, stays inside
// the client area, and the changed rectangle is reported when the DC is released.
#include <gtest/gtest.h>

#include <ce/gdi.h>

#include "../../client/gdi/window_dc.h"

#include <vector>

namespace {

// A fake window manager with one 12 x 10 window whose client area is the 8 x 6 rectangle at
// (2, 3), and a 20 x 20 screen.
struct FakeWindows {
    // An invented value that the fake only compares and never dereferences.
    HWND window = reinterpret_cast<HWND>(0x1234);
    // Surface pixels are 0x00RRGGBB, the reverse channel order of a COLORREF. White lets the tests
    // see exactly which pixels were drawn.
    std::vector<uint32_t> windowPixels = std::vector<uint32_t>(12 * 10, 0x00FFFFFF);
    std::vector<uint32_t> screenPixels = std::vector<uint32_t>(20 * 20, 0);
    // Counts surfaces lent out, to be matched against the releases.
    int acquired = 0;
    struct Release {
        HWND hwnd;
        bool hasDamage;
        // Meaningful only when hasDamage is true; otherwise all zeros.
        RECT damage;
    };
    std::vector<Release> releases;

    // Lends a pixel buffer with its size, its stride in bytes and its client rectangle. A null
    // window means the screen, whose client area is all of it. Strides are width times four: 80
    // for the screen, 48 for the window.
    static BOOL Acquire(void* context, HWND hwnd, ce_WindowSurface* s) {
        auto* self = static_cast<FakeWindows*>(context);
        if (hwnd == nullptr) {
            *s = ce_WindowSurface{
                reinterpret_cast<uint8_t*>(self->screenPixels.data()), 20, 20, 80, 0, 0, 20, 20};
        } else if (hwnd == self->window) {
            *s = ce_WindowSurface{
                reinterpret_cast<uint8_t*>(self->windowPixels.data()), 12, 10, 48, 2, 3, 8, 6};
        } else {
            // Leaves before the count, so a refused window needs no matching release.
            return FALSE;
        }
        ++self->acquired;
        return TRUE;
    }
    // A null damage pointer means nothing was drawn. The rectangle is copied, so the record does
    // not depend on the caller's memory.
    static void ReleaseSurface(void* context, HWND hwnd, const RECT* damage) {
        auto* self = static_cast<FakeWindows*>(context);
        self->releases.push_back({hwnd, damage != nullptr, damage ? *damage : RECT{}});
    }
    uint32_t WindowPixel(int x, int y) const { return windowPixels[y * 12 + x]; }
};

class WindowDcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ce_WindowSurfaceProvider p{&fake_, &FakeWindows::Acquire, &FakeWindows::ReleaseSurface};
        ce_SetWindowSurfaceProvider(&p);
    }
    // The provider's context points at fake_, so it is unregistered before the fixture is
    // destroyed.
    void TearDown() override { ce_SetWindowSurfaceProvider(nullptr); }
    FakeWindows fake_;
};

TEST_F(WindowDcTest, DrawsAtTheClientOriginClippedToTheClientArea) {
    HDC dc = GetDC(fake_.window);
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Reaches past the client area on all four sides, so clipping has to work at every edge.
    RECT all{-5, -5, 100, 100};
    FillRect(dc, &all, red);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Origin (2, 3) and size 8 x 6 give columns 2 to 9 and rows 3 to 8.
            bool client = x >= 2 && x < 10 && y >= 3 && y < 9;
            // Red is 0x000000FF as a COLORREF but must be stored as 0x00FF0000.
            EXPECT_EQ(fake_.WindowPixel(x, y), client ? 0x00FF0000u : 0x00FFFFFFu) << x << "," << y;
        }
    }
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, -1, 0), CLR_INVALID);  // the frame is not the client's
    EXPECT_EQ(ReleaseDC(fake_.window, dc), 1);
    ASSERT_EQ(fake_.releases.size(), 1u);
    EXPECT_EQ(fake_.releases[0].hwnd, fake_.window);
    ASSERT_TRUE(fake_.releases[0].hasDamage);
    RECT d = fake_.releases[0].damage;  // surface coordinates
    // The damage is the clipped rectangle, not the requested one: client 0,0 to 8,6 moved by (2,
    // 3).
    EXPECT_EQ((std::vector<LONG>{d.left, d.top, d.right, d.bottom}),
              (std::vector<LONG>{2, 3, 10, 9}));
    DeleteObject(red);
}

TEST_F(WindowDcTest, DamageCoversOnlyWhatWasDrawnAndNothingWhenNothingWas) {
    HDC dc = GetDC(fake_.window);
    SetPixel(dc, 1, 1, RGB(0, 0, 0));
    SetPixel(dc, 4, 2, RGB(0, 0, 0));
    ReleaseDC(fake_.window, dc);
    HDC idle = GetDC(fake_.window);
    ReleaseDC(fake_.window, idle);
    ASSERT_EQ(fake_.releases.size(), 2u);
    RECT d = fake_.releases[0].damage;
    // Client (1, 1) and (4, 2) are surface (3, 4) and (6, 5). Their bounding box with exclusive
    // right and bottom edges is 3, 4, 7, 6.
    EXPECT_EQ((std::vector<LONG>{d.left, d.top, d.right, d.bottom}),
              (std::vector<LONG>{3, 4, 7, 6}));
    EXPECT_FALSE(fake_.releases[1].hasDamage);
}

TEST_F(WindowDcTest, SnapshotOfAWindowIntoADibSection) {
    fake_.windowPixels[(3 + 1) * 12 + (2 + 2)] = 0x00123456;  // client (2, 1)
    HDC window = GetDC(fake_.window);
    HDC memory = CreateCompatibleDC(window);
    BITMAPINFO info{};
    // The positive height of 6 makes the section bottom-up, which the check on the raw bits below
    // relies on.
    info.bmiHeader = BITMAPINFOHEADER{40, 8, 6, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP snapshot = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, snapshot);
    // Source coordinates are client ones too, so (0, 0) reads surface pixel (2, 3) and the frame
    // stays out of the snapshot.
    ASSERT_TRUE(BitBlt(memory, 0, 0, 8, 6, window, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(memory, 2, 1), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(255, 255, 255));
    // Bottom-up section: client row 1 is the fifth row in memory.
    EXPECT_EQ(static_cast<uint32_t*>(bits)[4 * 8 + 2], 0x00123456u);
    ReleaseDC(fake_.window, window);
    EXPECT_FALSE(fake_.releases.back().hasDamage);  // reading is no change
    SelectObject(memory, old);
    DeleteObject(snapshot);
    DeleteDC(memory);
}

TEST_F(WindowDcTest, UnknownWindowsMismatchedReleasesAndBitmapSelection) {
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x999)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    HDC dc = GetDC(fake_.window);
    // A release naming the wrong window is refused and leaves the DC held, so the correct release
    // below still succeeds.
    EXPECT_EQ(ReleaseDC(reinterpret_cast<HWND>(0x999), dc), 0);
    HBITMAP b = CreateCompatibleBitmap(dc, 2, 2);
    EXPECT_EQ(SelectObject(dc, b), nullptr);  // bitmaps go only into memory DCs
    EXPECT_EQ(ReleaseDC(fake_.window, dc), 1);
    // One surface was lent and one came back: neither the unknown window nor the refused release
    // produced an extra call to ReleaseSurface.
    EXPECT_EQ(fake_.acquired, static_cast<int>(fake_.releases.size()));
    DeleteObject(b);
}

TEST_F(WindowDcTest, ScreenDcDrawsIntoTheScreenSurface) {
    HDC screen = GetDC(nullptr);
    SetPixel(screen, 19, 19, RGB(0, 255, 0));
    EXPECT_EQ(fake_.screenPixels[19 * 20 + 19], 0x0000FF00u);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(fake_.releases.size(), 1u);
    EXPECT_EQ(fake_.releases[0].hwnd, nullptr);
}

TEST_F(WindowDcTest, AProviderLendingANonsenseSurfaceGetsNothingDrawn) {
    struct Bad {
        // A row of 100 pixels at four bytes needs 400 bytes, but the stride says 4, and the pixel
        // pointer is null as well.
        static BOOL Acquire(void*, HWND, ce_WindowSurface* s) {
            *s = ce_WindowSurface{nullptr, 100, 100, 4, 0, 0, 100, 100};  // stride too small
            return TRUE;
        }
        // The context here is the plain counter, not a FakeWindows.
        static void Release(void* context, HWND, const RECT*) { ++*static_cast<int*>(context); }
    };
    int released = 0;
    ce_WindowSurfaceProvider p{&released, &Bad::Acquire, &Bad::Release};
    // Takes the place of the provider from SetUp; TearDown clears whichever one is installed.
    ce_SetWindowSurfaceProvider(&p);
    HDC dc = GetDC(fake_.window);
    // GetDC still succeeds with such a surface; it is the drawing that fails.
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(SetPixel(dc, 0, 0, 0), static_cast<COLORREF>(-1));
    ReleaseDC(fake_.window, dc);
    // An unusable surface was still acquired, so it must be given back exactly once.
    EXPECT_EQ(released, 1);
}

}  // namespace
