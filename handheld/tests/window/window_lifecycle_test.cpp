// Creating and destroying windows: WM_CREATE with its parameter, WM_SIZE, default geometry,
// failure from WM_CREATE, destruction of children, window values, text and rectangles.
#include "window_fixture.h"

#include <ce/handheld.h>

using namespace windowtest;

namespace {

// Checks how windows are created, sized, moved and destroyed by calling the window API and
// comparing handles, rectangles and recorded messages with expected values. RecordingProc feeds a
// record that Recorded().Take reads, limited to the message numbers passed to it. A bare Take just
// before the step under test clears out what the set-up left there, so the order of these calls
// matters. g_createParam is shared between CreateParamProc and the creation test. The default size
// cases stand apart from the WindowTest fixture: they start their own device for each profile.
LPVOID g_createParam = nullptr;
// Answers WM_CREATE itself without passing it on, so that message does not reach the record. The
// creation parameter goes both to g_createParam and into the window's user data, and a null
// parameter is answered with -1, which refuses the window.
LRESULT CALLBACK CreateParamProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        g_createParam = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
        SetWindowLongW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(g_createParam));
        return g_createParam == nullptr ? -1 : 0;
    }
    return RecordingProc(hwnd, msg, wParam, lParam);
}

class WindowLifecycle : public WindowTest {};

TEST_F(WindowLifecycle, CreateSendsCreateThenSizeWithTheCreationParameter) {
    RegisterRecordingClass(u"Param", CreateParamProc);
    int state = 7;
    // The class was registered as "Param" and is asked for as "param", so this also depends on
    // class names matching without regard to case.
    HWND hwnd =
        CreateWindowExW(0, u"param", u"T", 0, 10, 40, 50, 60, nullptr, nullptr, nullptr, &state);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(g_createParam, &state);
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_USERDATA), reinterpret_cast<LONG_PTR>(&state));
    // Only WM_SIZE is expected, although WM_CREATE is asked for too, because CreateParamProc keeps
    // WM_CREATE out of the record. The low word carries the width and the high word the height, so
    // 50 by 60 arrives as 0x003C0032.
    std::vector<Seen> expected{{hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(50, 60)}};
    EXPECT_EQ(Recorded().Take({WM_CREATE, WM_SIZE}), expected);
}

TEST_F(WindowLifecycle, CreateFailsWhenCreateAnswersMinusOne) {
    RegisterRecordingClass(u"Param", CreateParamProc);
    HWND hwnd = CreateWindowExW(0, u"Param", u"Refused", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
    EXPECT_EQ(hwnd, nullptr);
    // A refused window must also be gone from the window list, not just missing from the return
    // value.
    EXPECT_EQ(FindWindowW(u"Param", nullptr), nullptr);
}

TEST_F(WindowLifecycle, UnknownClassFails) {
    EXPECT_EQ(MakeWindow(u"x", 0, nullptr, u"NoSuchClass"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(WindowLifecycle, ClassesRegisterOnceAndCompareWithoutCase) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = u"REC";
    // The name differs from the "Rec" class of the other tests only in case, so registering it has
    // to collide and return 0.
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    WNDCLASSW info{};
    ASSERT_TRUE(GetClassInfoW(nullptr, u"rec", &info));
    EXPECT_EQ(info.lpfnWndProc, &RecordingProc);
    // No window of the class exists in this test, which is what lets the class be removed.
    EXPECT_TRUE(UnregisterClassW(u"Rec", nullptr));
    EXPECT_FALSE(GetClassInfoW(nullptr, u"Rec", &info));
}

struct DefaultGeometry {
    const char* profile;
    RECT expected;
};

class DefaultSize : public ::testing::TestWithParam<DefaultGeometry> {};

TEST_P(DefaultSize, CoversTheScreenBelowTheTaskbar) {
    // The device has to be running before the class is registered, and as a local it lasts until
    // the test ends.
    handheld::InProcessDevice device(GetParam().profile);
    ASSERT_TRUE(device.ok()) << device.error();
    RegisterRecordingClass();
    HWND hwnd = CreateWindowExW(0, u"Rec", u"", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(hwnd, &rect));
    const RECT& e = GetParam().expected;
    EXPECT_EQ(rect.left, e.left);
    EXPECT_EQ(rect.top, e.top);
    EXPECT_EQ(rect.right, e.right);
    EXPECT_EQ(rect.bottom, e.bottom);
}

// Each rectangle is left, top, right, bottom. Going from qvga to vga doubles every value, so the
// top edge moves from 26 to 52, while landscape swaps width and height and keeps the top at 26.
INSTANTIATE_TEST_SUITE_P(Profiles, DefaultSize,
                         ::testing::Values(DefaultGeometry{"qvga", {0, 26, 240, 320}},
                                           DefaultGeometry{"vga", {0, 52, 480, 640}},
                                           DefaultGeometry{"landscape", {0, 26, 320, 240}}));

TEST_F(WindowLifecycle, DestroyReachesTheWindowThenItsChildren) {
    HWND parent = MakeWindow(u"P", WS_VISIBLE);
    HWND child = MakeWindow(u"C", WS_CHILD | WS_VISIBLE, parent, u"Rec", 5, 5, 10, 10);
    HWND grandchild = MakeWindow(u"G", WS_CHILD | WS_VISIBLE, child, u"Rec", 1, 1, 2, 2);
    ASSERT_NE(grandchild, nullptr);
    Recorded().Take();
    ASSERT_TRUE(DestroyWindow(parent));
    // The order is part of the check: the parent hears WM_DESTROY first, then the child, then the
    // grandchild.
    std::vector<Seen> expected{
        {parent, WM_DESTROY, 0, 0}, {child, WM_DESTROY, 0, 0}, {grandchild, WM_DESTROY, 0, 0}};
    EXPECT_EQ(Recorded().Take({WM_DESTROY}), expected);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    // The handle no longer names a window, so a second destruction must report failure.
    EXPECT_FALSE(DestroyWindow(parent));
}

TEST_F(WindowLifecycle, CloseDestroysThroughTheDefaultProcedure) {
    HWND hwnd = MakeWindow(u"Closing");
    // SendMessageW returns only after the procedure has finished, so the window can be checked at
    // once without running a message loop.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowLifecycle, ValuesTextAndRectangles) {
    HWND parent = MakeWindow(u"Parent", WS_VISIBLE, nullptr, u"Rec", 10, 30, 200, 100);
    HWND child = MakeWindow(u"Child", WS_CHILD | WS_VISIBLE, parent, u"Rec", 5, 6, 20, 10);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetParent(parent), nullptr);

    WCHAR text[8];
    // The count leaves out the terminator: "Parent" gives 6 and uses 7 of the 8 characters.
    EXPECT_EQ(GetWindowTextW(parent, text, 8), 6);
    EXPECT_EQ(std::u16string(text), u"Parent");
    EXPECT_EQ(GetWindowTextW(parent, text, 4), 3);  // truncated and terminated
    EXPECT_EQ(std::u16string(text), u"Par");
    ASSERT_TRUE(SetWindowTextW(parent, u"Renamed!"));
    EXPECT_EQ(GetWindowTextLengthW(parent), 8);

    RECT rect{};
    ASSERT_TRUE(GetWindowRect(child, &rect));
    // A child's position is relative to its parent: 10 + 5 = 15 for the left edge, 30 + 6 = 36 for
    // the top, and 15 + 20 = 35 for the right.
    EXPECT_EQ(rect.left, 15);
    EXPECT_EQ(rect.top, 36);
    EXPECT_EQ(rect.right, 35);
    ASSERT_TRUE(GetClientRect(child, &rect));
    EXPECT_EQ(rect.right, 20);
    EXPECT_EQ(rect.bottom, 10);
    // One pixel right of and below the child's corner at (15, 36), so the client position is (1,
    // 1).
    POINT p{16, 37};
    ASSERT_TRUE(ScreenToClient(child, &p));
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 1);
    ASSERT_TRUE(ClientToScreen(child, &p));
    EXPECT_EQ(p.x, 16);

    Recorded().Take();
    ASSERT_TRUE(MoveWindow(parent, 0, 26, 120, 80, FALSE));
    std::vector<Seen> expected{{parent, WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 80)}};
    EXPECT_EQ(Recorded().Take({WM_SIZE}), expected);
    ASSERT_TRUE(GetWindowRect(child, &rect));
    EXPECT_EQ(rect.left, 5);  // children move with their parent
    // The parent's top is now 26 and the child keeps its offset of 6.
    EXPECT_EQ(rect.top, 32);

    EXPECT_TRUE(GetWindowLongW(parent, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(child));
    // ShowWindow answers whether the window was visible before the call, hence true while hiding
    // it.
    EXPECT_TRUE(ShowWindow(parent, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(child));  // a hidden parent hides its children
    EXPECT_FALSE(GetWindowLongW(parent, GWL_STYLE) & WS_VISIBLE);

    DWORD pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(parent, &pid), 0u);
    EXPECT_EQ(pid, static_cast<DWORD>(getpid()));
}

TEST_F(WindowLifecycle, WindowProcedureCanBeReplaced) {
    HWND hwnd = MakeWindow(u"W");
    static int calls = 0;
    // The lambda captures nothing, which lets it convert to a plain procedure pointer; the counter
    // is static so it can be reached without a capture.
    WNDPROC counting = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        ++calls;
        return DefWindowProcW(h, m, w, l);
    };
    auto old = SetWindowLongW(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(counting));
    EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(&RecordingProc));
    SendMessageW(hwnd, WM_USER, 0, 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(WindowLifecycle, DesktopIsTheTodayScreenWindowWhileItRuns) {
    // Without the Today screen the desktop is the screen's stand-in, which takes no messages.
    HWND standIn = GetDesktopWindow();
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(SendMessageW(standIn, WM_USER, 113, 0), 0);

    RegisterRecordingClass(CE_DESKTOP_CLASS);
    HWND desktop = MakeWindow(u"Desktop", WS_VISIBLE, nullptr, CE_DESKTOP_CLASS);
    EXPECT_EQ(GetDesktopWindow(), desktop);
    Recorded().Take();
    // Posting only queues the message, so nothing is recorded until Drain has run.
    EXPECT_TRUE(PostMessageW(GetDesktopWindow(), WM_APP + 0x43, 113, 0));
    Drain();
    EXPECT_EQ(Recorded().Take({WM_APP + 0x43}),
              (std::vector<Seen>{{desktop, WM_APP + 0x43, 113, 0}}));

    DestroyWindow(desktop);
    EXPECT_EQ(GetDesktopWindow(), standIn);
}

}  // namespace
