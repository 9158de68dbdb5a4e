// Paint bookkeeping: the update rectangle is a union clipped to the window, BeginPaint erases
// first when asked and validates, GetUpdateRect reports what is left, WM_PAINT comes only for
// visible windows, and another thread's invalidation reaches the owner.
#include "window_fixture.h"

#include <atomic>
#include <thread>

using namespace windowtest;

namespace {

class Paint : public WindowTest {
  protected:
    // A shown window that has already painted itself once.
    HWND CleanWindow() {
        HWND hwnd = MakeWindow(u"P", WS_VISIBLE, nullptr, u"Rec", 0, 26, 100, 50);
        ValidateRect(hwnd, nullptr);
        Recorded().Take();
        return hwnd;
    }
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Paint, UpdateRectangleIsTheClippedUnion) {
    HWND hwnd = CleanWindow();
    RECT rect{};
    EXPECT_FALSE(GetUpdateRect(hwnd, &rect, FALSE));
    EXPECT_TRUE(SameRect(rect, RECT{0, 0, 0, 0}));

    struct Step {
        RECT invalid;
        RECT expected;  // the update rectangle afterwards
    } steps[] = {
        {{10, 10, 20, 20}, {10, 10, 20, 20}},
        {{30, 5, 40, 15}, {10, 5, 40, 20}},
        {{-10, 40, 500, 500}, {0, 5, 100, 50}},  // clipped to the 100 x 50 client area
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(InvalidateRect(hwnd, &s.invalid, FALSE));
        ASSERT_TRUE(GetUpdateRect(hwnd, &rect, FALSE));
        EXPECT_TRUE(SameRect(rect, s.expected))
            << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    }
    // A rectangle that does not cover the whole update area leaves it as it is.
    RECT part{0, 0, 10, 10};
    ValidateRect(hwnd, &part);
    EXPECT_TRUE(GetUpdateRect(hwnd, nullptr, FALSE));
    RECT all{0, 0, 100, 50};
    ValidateRect(hwnd, &all);
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
}

TEST_F(Paint, BeginPaintErasesOnlyWhenAskedAndValidates) {
    HWND hwnd = CleanWindow();
    for (BOOL erase : {FALSE, TRUE}) {
        RECT r{5, 5, 15, 15};
        InvalidateRect(hwnd, &r, erase);
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EXPECT_TRUE(SameRect(ps.rcPaint, r));
        // The recording procedure erases (the default answer 1), so fErase stays FALSE.
        EXPECT_FALSE(ps.fErase);
        EndPaint(hwnd, &ps);
        EXPECT_EQ(Recorded().Take({WM_ERASEBKGND}).size(), erase ? 1u : 0u) << erase;
        EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
    }
}

TEST_F(Paint, HiddenWindowsGetNoPaintUntilShown) {
    HWND hwnd = MakeWindow(u"Hidden", 0);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    ShowWindow(hwnd, SW_SHOW);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, hwnd);
    DispatchMessageW(&msg);  // the default procedure paints and validates
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    // UpdateWindow paints at once, without the queue.
    InvalidateRect(hwnd, nullptr, FALSE);
    Recorded().Take();
    UpdateWindow(hwnd);
    EXPECT_EQ(Recorded().Take({WM_PAINT}).size(), 1u);
}

TEST_F(Paint, AnotherThreadInvalidatesThroughTheOwner) {
    HWND hwnd = CleanWindow();
    std::thread other([&] {
        RECT r{1, 2, 3, 4};
        InvalidateRect(hwnd, &r, TRUE);
        IsWindow(hwnd);  // answered only after the invalidation was passed on
    });
    other.join();
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    RECT rect{};
    ASSERT_TRUE(GetUpdateRect(hwnd, &rect, FALSE));
    EXPECT_TRUE(SameRect(rect, RECT{1, 2, 3, 4}));
}

}  // namespace
