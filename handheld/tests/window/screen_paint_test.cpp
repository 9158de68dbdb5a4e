// What windows paint reaches the device's screen: each top-level window draws through
// BeginPaint into its shared surface, and the server's screen image shows the visible windows
// in z-order below the taskbar. Pixels are read through MapScreen and compared with the
// colours the windows painted, never with glyph shapes.
#include "automation/automation_client.h"
#include "tests/support/in_process_device.h"

#include <ce/controls.h>
#include <ce/gdi.h>
#include <ce/resource.h>
#include <ce/shell.h>
#include <ce/window.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs each test once per device profile, taking window painting from window procedure to screen
// pixel. Solid creates windows whose procedure, SolidProc, fills them with one colour. The pixel
// checks go through At or changedPixels, which first call Settle to dispatch waiting paints and
// only then map the screen through the automation client. Positions are written in units of a 240
// x 320 screen and multiplied by Scale().
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Fills its client area with the colour given at creation (lpCreateParams).
LRESULT CALLBACK SolidProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            // WM_CREATE is sent before CreateWindowExW returns, so the colour is stored before the
            // first WM_PAINT needs it. Keeping it per window lets one class serve windows of
            // different colours.
            SetWindowLongW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // BeginPaint also validates the update area. Without that, WM_PAINT would keep coming
            // back and the loop in Settle would not end.
            HDC dc = BeginPaint(hwnd, &paint);
            RECT client;
            GetClientRect(hwnd, &client);
            HBRUSH brush =
                CreateSolidBrush(static_cast<COLORREF>(GetWindowLongW(hwnd, GWL_USERDATA)));
            FillRect(dc, &client, brush);
            DeleteObject(brush);
            EndPaint(hwnd, &paint);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

class ScreenPaint : public ::testing::TestWithParam<const char*> {
  protected:
    ScreenPaint() : device_(GetParam()) {}

    // The device must be up before the class is registered and before the client connects to its
    // root. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        WNDCLASSW wc{};
        wc.lpfnWndProc = SolidProc;
        wc.lpszClassName = u"Solid";
        ASSERT_NE(RegisterClassW(&wc), 0);
        std::string error;
        ASSERT_TRUE(client_.Connect(device_.root(), error)) << error;
    }

    HWND Solid(COLORREF colour, int x, int y, int w, int h, HWND parent = nullptr) {
        // The colour itself travels in the pointer-sized creation parameter, so there is nothing
        // to free. With a parent, x and y count from the parent's client area instead of the
        // screen.
        HWND hwnd = CreateWindowExW(0, u"Solid", u"Solid", WS_VISIBLE | (parent ? WS_CHILD : 0), x,
                                    y, w, h, parent, nullptr, nullptr,
                                    reinterpret_cast<void*>(static_cast<uintptr_t>(colour)));
        EXPECT_NE(hwnd, nullptr);
        return hwnd;
    }

    // Paints what waits for painting; a request on the same connection afterwards makes sure
    // the server has read the damage notices before the screen is looked at.
    void Settle() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        IsWindow(GetDesktopWindow());
    }

    // The screen's pixel as a COLORREF.
    COLORREF At(int x, int y) {
        Settle();
        handheld::ScreenMapping screen;
        std::string error;
        EXPECT_TRUE(client_.MapScreen(screen, error)) << error;
        // RGB leaves the top byte zero, so CLR_INVALID equals no colour the tests paint.
        if (!screen.mapped()) return CLR_INVALID;
        // The stride counts bytes, and a pixel takes four, stored blue, green, red. Pixel (20, 60)
        // therefore starts at 60 * stride + 80, and RGB takes its bytes in reverse.
        const uint8_t* p = screen.pixels() + y * screen.stride() + x * 4;
        return RGB(p[2], p[1], p[0]);
    }

    int Scale() const { return std::string(GetParam()) == "vga" ? 2 : 1; }

    handheld::InProcessDevice device_;
    handheld::AutomationClient client_;
};

TEST_P(ScreenPaint, AWindowsPaintShowsAtItsPlace) {
    int s = Scale();
    Solid(kRed, 20 * s, 60 * s, 100 * s, 80 * s);
    // The window covers columns 20 to 119 and rows 60 to 139 in unscaled units, because 20 + 100
    // and 60 + 80 are already outside. The checks below probe just beyond the left, right and
    // bottom edges.
    EXPECT_EQ(At(20 * s, 60 * s), kRed);
    EXPECT_EQ(At(119 * s, 139 * s), kRed);
    EXPECT_NE(At(19 * s, 60 * s), kRed);
    EXPECT_NE(At(120 * s, 100 * s), kRed);
    EXPECT_NE(At(50 * s, 140 * s), kRed);
}

TEST_P(ScreenPaint, TheFrontWindowWinsWhereWindowsOverlap) {
    int s = Scale();
    HWND back = Solid(kRed, 10 * s, 50 * s, 100 * s, 100 * s);
    HWND front = Solid(kGreen, 60 * s, 100 * s, 100 * s, 100 * s);
    // The windows share columns 60 to 109 and rows 100 to 149, so (80, 120) lies in both.
    const int overlapX = 80 * s, overlapY = 120 * s;
    EXPECT_EQ(At(overlapX, overlapY), kGreen);
    EXPECT_EQ(At(20 * s, 60 * s), kRed);      // the back window elsewhere
    EXPECT_EQ(At(150 * s, 190 * s), kGreen);  // the front one outside the overlap

    // Bringing the back window forward changes only the overlap.
    SetForegroundWindow(back);
    EXPECT_EQ(At(overlapX, overlapY), kRed);
    EXPECT_EQ(At(150 * s, 190 * s), kGreen);

    // Hiding the window in front shows what it covered.
    ShowWindow(back, SW_HIDE);
    EXPECT_EQ(At(overlapX, overlapY), kGreen);
    EXPECT_NE(At(20 * s, 60 * s), kRed);

    DestroyWindow(front);
    // The back window is still hidden, so once the front one is destroyed neither window covers
    // this point.
    EXPECT_NE(At(overlapX, overlapY), kGreen);
}

TEST_P(ScreenPaint, TheTaskbarTakesTheTopRowsUnlessTheWindowIsFullScreen) {
    int s = Scale();
    HWND hwnd = Solid(kBlue, 0, 0, 240 * s, 320 * s);
    const int bar = 26 * s;
    // Samples the left edge, the middle and the last column. The bar's last row is 25 on qvga and
    // 51 on vga; the window shows from the next row on.
    for (int x : {0, 120 * s, 240 * s - 1}) {
        EXPECT_NE(At(x, 0), kBlue);
        EXPECT_NE(At(x, bar - 1), kBlue);
        EXPECT_EQ(At(x, bar), kBlue);
    }
    ASSERT_TRUE(SHFullScreen(hwnd, SHFS_HIDETASKBAR));
    EXPECT_EQ(At(0, 0), kBlue);
    EXPECT_EQ(At(120 * s, bar - 1), kBlue);
    ASSERT_TRUE(SHFullScreen(hwnd, SHFS_SHOWTASKBAR));
    EXPECT_NE(At(0, 0), kBlue);
}

TEST_P(ScreenPaint, AChildPaintsIntoItsWindowAtItsOffset) {
    int s = Scale();
    HWND parent = Solid(kRed, 20 * s, 60 * s, 120 * s, 120 * s);
    Solid(kBlue, 10 * s, 20 * s, 30 * s, 30 * s, parent);
    // The child starts at 20 + 10 = 30 and 60 + 20 = 80, and its 30 x 30 area ends at (59, 109).
    // The parent's red must show right beyond that corner and left of the child.
    EXPECT_EQ(At(30 * s, 80 * s), kBlue);
    EXPECT_EQ(At(59 * s, 109 * s), kBlue);
    EXPECT_EQ(At(60 * s, 110 * s), kRed);
    EXPECT_EQ(At(29 * s, 80 * s), kRed);
}

TEST_P(ScreenPaint, AResizedWindowGetsASurfaceOfItsNewSize) {
    int s = Scale();
    HWND hwnd = Solid(kGreen, 10 * s, 40 * s, 50 * s, 50 * s);
    // At first the window ends before column 60 and row 90, so this point is outside it. After the
    // resize it reaches column 159 and row 189.
    EXPECT_NE(At(100 * s, 120 * s), kGreen);
    ASSERT_TRUE(MoveWindow(hwnd, 10 * s, 40 * s, 150 * s, 150 * s, TRUE));
    EXPECT_EQ(At(100 * s, 120 * s), kGreen);
    EXPECT_EQ(At(159 * s, 189 * s), kGreen);
}

TEST_P(ScreenPaint, TheWaitCursorShowsWhileTheForegroundProcessShowsIt) {
    int s = Scale();
    int width = 240 * s, height = 320 * s;
    Solid(kBlue, 0, 26 * s, width, height - 26 * s);
    auto changedPixels = [&] {
        Settle();
        handheld::ScreenMapping screen;
        std::string error;
        EXPECT_TRUE(client_.MapScreen(screen, error)) << error;
        int changed = 0;
        for (int y = height / 2 - 20 * s; y < height / 2 + 20 * s; ++y) {
            for (int x = width / 2 - 20 * s; x < width / 2 + 20 * s; ++x) {
                const uint8_t* p = screen.pixels() + y * screen.stride() + x * 4;
                // Counts whatever is not blue in a 40 x 40 unit square at the screen's centre, so
                // the test does not depend on how the cursor looks.
                if (RGB(p[2], p[1], p[0]) != kBlue) ++changed;
            }
        }
        return changed;
    };
    EXPECT_EQ(changedPixels(), 0);
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_GT(changedPixels(), 0);
    SetCursor(previous);
    EXPECT_EQ(changedPixels(), 0);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ScreenPaint, ::testing::Values("qvga", "vga"));

}  // namespace
