// Soft-key menu bars made from this program's resource table, the resource lookups behind them,
// the wait cursor and the full-screen state.
#include "automation/automation_client.h"
#include "tests/support/in_process_device.h"

#include <ce/controls.h>
#include <ce/gdi.h>
#include <ce/module.h>
#include <ce/resource.h>
#include <ce/shell.h>
#include <ce/window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

const CE_MENU_ITEM kOkCancel[] = {{u"OK", 17744}, {u"Cancel", 17745}};
const CE_MENU_ITEM kTodayExit[] = {{u"Today", 5004}, {u"Exit", 5005}};
const CE_MENU_RESOURCE kMenus[] = {{99, kOkCancel, CE_COUNTOF(kOkCancel)},
                                   {5001, kTodayExit, CE_COUNTOF(kTodayExit)}};
const DWORD kRed[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
const CE_ICON_IMAGE kIconImages[] = {{2, kRed}};
const CE_ICON_RESOURCE kIcons[] = {{101, kIconImages, 1}};
const CE_STRING_RESOURCE kStrings[] = {{1, u"Primset"}};
const WORD kHiResAware = 1;
const CE_DATA_RESOURCE kData[] = {{u"CEUX", u"HI_RES_AWARE", &kHiResAware, sizeof(kHiResAware)}};
const CE_RESOURCE_TABLE kResources = {kMenus, CE_COUNTOF(kMenus), kIcons, 1, kStrings, 1, kData, 1};
CE_RESOURCE_TABLE_REGISTER(kResources);

std::vector<WPARAM> g_commands;
// The last command that reached the other program's window (its own thread).
std::atomic<WPARAM> g_otherCommand{0};

LRESULT CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) g_commands.push_back(wParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK OtherProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) g_otherCommand = wParam;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A full-screen page that makes its bar of menu 99 while it is created, before it is shown:
// the page comes to the front after its bar, as main's pages do.
LRESULT CALLBACK FullScreenPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        SHMENUBARINFO info{};
        info.cbSize = 36;
        info.hwndParent = hwnd;
        info.dwFlags = SHCMBF_HMENU;
        info.nToolBarId = 99;
        info.hInstRes = GetModuleHandleW(nullptr);
        SHCreateMenuBar(&info);
        return 0;
    }
    return PageProc(hwnd, msg, wParam, lParam);
}

class ShellTest : public ::testing::Test {
  protected:
    explicit ShellTest(const char* profile = "qvga") : device_(profile) {}
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        WNDCLASSW wc{};
        wc.lpfnWndProc = PageProc;
        wc.lpszClassName = u"Page";
        RegisterClassW(&wc);
        page_ = CreateWindowExW(0, u"Page", u"Page", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(page_, nullptr);
        g_commands.clear();
    }
    SHMENUBARINFO BarInfo(UINT menu) {
        SHMENUBARINFO info{};
        info.cbSize = 36;
        info.hwndParent = page_;
        info.dwFlags = SHCMBF_HMENU;
        info.nToolBarId = menu;
        info.hInstRes = GetModuleHandleW(nullptr);
        return info;
    }
    // Handles what is queued for this thread without waiting for more.
    void Drain() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    // A tap of the stylus through the device's input, as a person's finger gives it.
    void Tap(int x, int y) {
        if (!visitor_.connected()) {
            std::string error;
            ASSERT_TRUE(visitor_.Connect(device_.root(), error)) << error;
        }
        ASSERT_TRUE(visitor_.SendInput(proto::kStylusDown, x, y, 0));
        ASSERT_TRUE(visitor_.SendInput(proto::kStylusUp, x, y, 0));
    }
    // Handles this thread's messages until `done` holds (a bounded wait for another thread).
    template <typename Condition>
    bool PumpUntil(Condition done) {
        for (int round = 0; round < 2000 && !done(); ++round) {
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    handheld::AutomationClient visitor_;
    handheld::InProcessDevice device_;
    HWND page_ = nullptr;
};

TEST_F(ShellTest, BarSitsAtTheBottomAndItsKeysSendTheirCommandIds) {
    SHMENUBARINFO info = BarInfo(99);
    ASSERT_TRUE(SHCreateMenuBar(&info));
    ASSERT_NE(info.hwndMB, nullptr);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(info.hwndMB, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 320 - 26);
    EXPECT_EQ(rect.right, 240);
    EXPECT_EQ(rect.bottom, 320);
    EXPECT_EQ(ce::SoftKeyLabels(info.hwndMB), (std::vector<std::u16string>{u"OK", u"Cancel"}));

    ASSERT_TRUE(ce::PressSoftKey(info.hwndMB, 1));
    ASSERT_TRUE(ce::PressSoftKey(info.hwndMB, 0));
    // A tap on the bar itself, at its right end, is the right key.
    SendMessageW(info.hwndMB, WM_LBUTTONUP, 0, MAKELPARAM(239, 5));
    Drain();
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{17745, 17744, 17745}));
    EXPECT_FALSE(ce::PressSoftKey(info.hwndMB, 2));

    EXPECT_TRUE(DestroyWindow(info.hwndMB));
    EXPECT_FALSE(IsWindow(info.hwndMB));
}

TEST_F(ShellTest, BadRequestsGiveNoBar) {
    struct Case {
        const char* what;
        SHMENUBARINFO info;
    };
    SHMENUBARINFO unknownMenu = BarInfo(4242);
    SHMENUBARINFO otherModule = BarInfo(99);
    otherModule.hInstRes = reinterpret_cast<HINSTANCE>(0x1000);
    SHMENUBARINFO shortStruct = BarInfo(99);
    shortStruct.cbSize = 20;
    SHMENUBARINFO noParent = BarInfo(99);
    noParent.hwndParent = nullptr;
    for (Case c : {Case{"unknown menu id", unknownMenu},
                   Case{"module without a table", otherModule}, Case{"no parent", noParent}}) {
        c.info.hwndMB = reinterpret_cast<HWND>(0x77);
        EXPECT_FALSE(SHCreateMenuBar(&c.info)) << c.what;
        EXPECT_EQ(c.info.hwndMB, nullptr) << c.what;
    }
    // A structure shorter than the handheld's is refused without writing past what it declares.
    shortStruct.hwndMB = reinterpret_cast<HWND>(0x77);
    EXPECT_FALSE(SHCreateMenuBar(&shortStruct));
    EXPECT_EQ(shortStruct.hwndMB, reinterpret_cast<HWND>(0x77));
    EXPECT_FALSE(SHCreateMenuBar(nullptr));
}

TEST_F(ShellTest, OnlyTheNewestBarIsShown) {
    SHMENUBARINFO grid = BarInfo(5001);
    ASSERT_TRUE(SHCreateMenuBar(&grid));
    SHMENUBARINFO page = BarInfo(99);
    ASSERT_TRUE(SHCreateMenuBar(&page));
    EXPECT_TRUE(IsWindowVisible(page.hwndMB));
    EXPECT_FALSE(IsWindowVisible(grid.hwndMB));
    DestroyWindow(page.hwndMB);
    EXPECT_TRUE(IsWindowVisible(grid.hwndMB));
}

// Another program's window with its own bar, run by a thread of its own (its own connection to
// the device, as a second process would have) until the test lets it go.
class OtherProgram {
  public:
    explicit OtherProgram(UINT menu) {
        thread_ = std::thread([this, menu] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = OtherProc;
            wc.lpszClassName = u"OtherPage";
            RegisterClassW(&wc);
            HWND page =
                CreateWindowExW(0, u"OtherPage", u"Other", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
            SHMENUBARINFO info{};
            info.cbSize = 36;
            info.hwndParent = page;
            info.dwFlags = SHCMBF_HMENU;
            info.nToolBarId = menu;
            info.hInstRes = GetModuleHandleW(nullptr);
            SHCreateMenuBar(&info);
            window_ = page;
            bar_ = info.hwndMB;
            ready_ = true;
            MSG msg;
            while (!done_) {
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
                std::this_thread::yield();
            }
            DestroyWindow(page);
        });
        while (!ready_) std::this_thread::yield();
    }
    ~OtherProgram() { Close(); }
    void Close() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    HWND window() const { return window_; }
    HWND bar() const { return bar_; }

  private:
    std::thread thread_;
    std::atomic<bool> ready_{false}, done_{false};
    HWND window_ = nullptr, bar_ = nullptr;
};

TEST_F(ShellTest, TheForegroundWindowsBarIsTheOneShown) {
    SHMENUBARINFO mine = BarInfo(5001);
    ASSERT_TRUE(SHCreateMenuBar(&mine));
    EXPECT_TRUE(IsWindowVisible(mine.hwndMB));

    OtherProgram other(99);
    ASSERT_NE(other.bar(), nullptr);
    // The other program's window came to the front with its bar.
    struct Step {
        const char* what;
        HWND foreground;
        bool mineShown;
    } steps[] = {
        {"the other window opened in front", nullptr, false},
        {"this window brought back", page_, true},
        {"the other window brought back", other.window(), false},
        {"this window again", page_, true},
    };
    for (const Step& step : steps) {
        if (step.foreground != nullptr) SetForegroundWindow(step.foreground);
        EXPECT_EQ(IsWindowVisible(mine.hwndMB) != 0, step.mineShown) << step.what;
        EXPECT_EQ(IsWindowVisible(other.bar()) != 0, !step.mineShown) << step.what;
    }
    // Both bars sit in the same place at the bottom.
    RECT a{}, b{};
    GetWindowRect(mine.hwndMB, &a);
    GetWindowRect(other.bar(), &b);
    EXPECT_EQ(a.top, b.top);

    SetForegroundWindow(other.window());
    other.Close();  // its window goes: this window is in front again, with its bar
    EXPECT_EQ(GetForegroundWindow(), page_);
    EXPECT_TRUE(IsWindowVisible(mine.hwndMB));
}

TEST_F(ShellTest, ATapOnTheBottomRowReachesTheBarOfTheWindowInFront) {
    SHMENUBARINFO mine = BarInfo(5001);  // Today | Exit
    ASSERT_TRUE(SHCreateMenuBar(&mine));
    OtherProgram other(99);  // OK | Cancel, in front of this window
    ASSERT_NE(other.bar(), nullptr);
    g_otherCommand = 0;

    // The other program's bar is the one in front: its left key answers.
    ASSERT_NO_FATAL_FAILURE(Tap(20, 310));
    EXPECT_TRUE(PumpUntil([] { return g_otherCommand == 17744; })) << g_otherCommand;

    // This window brought back brings its bar in front of the other program's window.
    SetForegroundWindow(page_);
    ASSERT_NO_FATAL_FAILURE(Tap(220, 310));
    EXPECT_TRUE(PumpUntil([] { return !g_commands.empty(); }));
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{5005}));

    // And with bit 0 set, as a second start of a program asks for it.
    g_commands.clear();
    SetForegroundWindow(other.window());
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(page_) | 1));
    ASSERT_NO_FATAL_FAILURE(Tap(20, 310));
    EXPECT_TRUE(PumpUntil([] { return !g_commands.empty(); }));
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{5004}));
}

// The handheld's soft-key buttons (VK_F1, VK_F2) press the keys of the bar shown, whoever has
// the focus, when they are let go; other keys are not the bar's.
TEST_F(ShellTest, TheSoftKeyButtonsPressTheKeysOfTheBarShown) {
    SHMENUBARINFO info = BarInfo(5001);  // Today | Exit
    ASSERT_TRUE(SHCreateMenuBar(&info));
    SetFocus(page_);
    if (!visitor_.connected()) {
        std::string error;
        ASSERT_TRUE(visitor_.Connect(device_.root(), error)) << error;
    }
    auto press = [this](uint32_t key) {
        ASSERT_TRUE(visitor_.SendInput(proto::kKeyDown, 0, 0, key));
        ASSERT_TRUE(visitor_.SendInput(proto::kKeyUp, 0, 0, key));
    };
    struct Case {
        std::vector<uint32_t> keys;
        std::vector<WPARAM> commands;
    };
    // Enter first, then a soft key: only the soft key's command comes.
    const Case cases[] = {{{VK_F1}, {5004}}, {{VK_F2}, {5005}}, {{VK_RETURN, VK_F1}, {5004}}};
    for (const Case& c : cases) {
        g_commands.clear();
        for (uint32_t key : c.keys) ASSERT_NO_FATAL_FAILURE(press(key));
        PumpUntil([] { return !g_commands.empty(); });
        Drain();
        EXPECT_EQ(g_commands, c.commands) << c.keys.front();
    }
    // Held down, a button has not acted yet.
    g_commands.clear();
    ASSERT_TRUE(visitor_.SendInput(proto::kKeyDown, 0, 0, VK_F2));
    ASSERT_NO_FATAL_FAILURE(press(VK_F1));
    PumpUntil([] { return !g_commands.empty(); });
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{5004}));
}

TEST_F(ShellTest, AFullScreenPagesOwnBarLiesAboveThePage) {
    SHMENUBARINFO grid = BarInfo(5001);
    ASSERT_TRUE(SHCreateMenuBar(&grid));
    WNDCLASSW wc{};
    wc.lpfnWndProc = FullScreenPageProc;
    wc.lpszClassName = u"FullScreenPage";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND page = CreateWindowExW(0, u"FullScreenPage", u"TextInput", WS_VISIBLE, 0, 0, 240, 320,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(IsWindowVisible(grid.hwndMB));

    ASSERT_NO_FATAL_FAILURE(Tap(220, 310));  // the right key: Cancel
    EXPECT_TRUE(PumpUntil([] { return !g_commands.empty(); }));
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{17745}));

    // The page goes with its bar: the grid is active again, never the page's leftover bar.
    DestroyWindow(page);
    EXPECT_EQ(GetForegroundWindow(), page_);
    EXPECT_TRUE(IsWindowVisible(grid.hwndMB));
}

TEST_F(ShellTest, AHiddenBarStaysHiddenUntilItsProgramShowsIt) {
    SHMENUBARINFO info = BarInfo(99);
    info.dwFlags |= SHCMBF_HIDDEN;
    ASSERT_TRUE(SHCreateMenuBar(&info));
    EXPECT_FALSE(IsWindowVisible(info.hwndMB));
    ShowWindow(info.hwndMB, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(info.hwndMB));
    // Showing a bar does not take the front from its window.
    EXPECT_EQ(GetForegroundWindow(), page_);
    ShowWindow(info.hwndMB, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(info.hwndMB));
}

TEST_F(ShellTest, OnlyABarsOwnProgramCanSayWhoseBarItIs) {
    SHMENUBARINFO info = BarInfo(99);
    ASSERT_TRUE(SHCreateMenuBar(&info));
    handheld::AutomationClient visitor;
    std::string error;
    ASSERT_TRUE(visitor.Connect(device_.root(), error)) << error;
    struct Case {
        const char* what;
        uint32_t bar;
        uint32_t owner;
    } cases[] = {
        {"another connection's bar",
         static_cast<uint32_t>(reinterpret_cast<uintptr_t>(info.hwndMB)),
         static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page_))},
        {"no such bar", 0x7FFFFF, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page_))},
        {"no window at all", 0, 0},
    };
    for (const Case& c : cases) {
        proto::Result result{};
        ASSERT_TRUE(visitor.SetMenuBarOwner(c.bar, c.owner, false, result)) << c.what;
        EXPECT_EQ(result.value, 0) << c.what;
        EXPECT_EQ(result.error, static_cast<uint32_t>(ERROR_INVALID_WINDOW_HANDLE)) << c.what;
    }
    // The bar is still shown with its window.
    EXPECT_TRUE(IsWindowVisible(info.hwndMB));
}

class VgaShellTest : public ShellTest {
  protected:
    VgaShellTest() : ShellTest("vga") {}
};

// Rows of the bar that hold some of its labels' light ink, once it has painted.
int LabelInkRows(HWND bar) {
    InvalidateRect(bar, nullptr, TRUE);
    SendMessageW(bar, WM_PAINT, 0, 0);
    RECT client{};
    GetClientRect(bar, &client);
    HDC dc = GetDC(bar);
    int rows = 0;
    for (int y = 0; y < client.bottom; ++y) {
        bool ink = false;
        for (int x = 0; x < client.right && !ink; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            ink = GetRValue(c) >= 0xC0 && GetGValue(c) >= 0xC0 && GetBValue(c) >= 0xC0;
        }
        rows += ink;
    }
    ReleaseDC(bar, dc);
    return rows;
}

TEST_F(ShellTest, LabelsAreDrawnAtTheSystemFontsSize) {
    SHMENUBARINFO info = BarInfo(5001);  // "Today", "Exit": capitals and a descender
    ASSERT_TRUE(SHCreateMenuBar(&info));
    const int rows = LabelInkRows(info.hwndMB);
    EXPECT_GE(rows, 8) << rows;
    EXPECT_LE(rows, 14) << rows;
}

TEST_F(VgaShellTest, LabelsGrowWithTheScreen) {
    SHMENUBARINFO info = BarInfo(5001);
    ASSERT_TRUE(SHCreateMenuBar(&info));
    const int rows = LabelInkRows(info.hwndMB);
    EXPECT_GE(rows, 16) << rows;
    EXPECT_LE(rows, 28) << rows;
}

TEST_F(VgaShellTest, BarIsTwiceAsHighOnAWideScreen) {
    SHMENUBARINFO info = BarInfo(5001);
    ASSERT_TRUE(SHCreateMenuBar(&info));
    RECT rect{};
    GetWindowRect(info.hwndMB, &rect);
    EXPECT_EQ(rect.bottom - rect.top, 52);
    EXPECT_EQ(rect.bottom, 640);
    EXPECT_EQ(rect.right, 480);
}

TEST_F(ShellTest, ResourcesAreFoundThroughTheProgramInstance) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    WCHAR text[16];
    EXPECT_EQ(LoadStringW(self, 1, text, 16), 7);
    EXPECT_EQ(std::u16string(text), u"Primset");
    EXPECT_EQ(LoadStringW(self, 1, text, 4), 3);  // cut to the buffer
    EXPECT_EQ(std::u16string(text), u"Pri");
    EXPECT_EQ(LoadStringW(self, 2, text, 16), 0);

    HICON icon = LoadIconW(self, MAKEINTRESOURCE(101));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(self, MAKEINTRESOURCE(101)), icon);
    EXPECT_EQ(CeGetIconSize(icon), 2);
    DWORD pixels[16];
    ASSERT_TRUE(CeGetIconPixels(icon, 4, pixels));
    EXPECT_EQ(pixels[15], 0xFFFF0000u);
    EXPECT_EQ(LoadIconW(self, MAKEINTRESOURCE(102)), nullptr);
    EXPECT_NE(LoadIconW(nullptr, IDI_APPLICATION), nullptr);

    const CE_DATA_RESOURCE* hiRes = CeFindDataResource(self, u"ceux", u"hi_res_aware");
    ASSERT_NE(hiRes, nullptr);
    EXPECT_EQ(*static_cast<const WORD*>(hiRes->data), 1);
    EXPECT_EQ(CeFindDataResource(self, u"CEUX", u"OTHER"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(CeFindDataResource(self, u"RCDATA", u"HI_RES_AWARE"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(CeGetResourceTable(reinterpret_cast<HINSTANCE>(0x1000)), nullptr);
}

TEST_F(ShellTest, WaitCursorIsShownUntilItIsTakenAway) {
    HCURSOR wait = LoadCursorW(GetModuleHandleW(nullptr), IDC_WAIT);
    ASSERT_NE(wait, nullptr);
    SetCursor(wait);
    ShowCursor(TRUE);
    EXPECT_TRUE(ce::GetCursorState().visible);
    EXPECT_TRUE(ce::GetCursorState().wait);
    // Turning the wait cursor on twice and off once hides it: off sets no cursor.
    SetCursor(wait);
    ShowCursor(TRUE);
    SetCursor(nullptr);
    ShowCursor(FALSE);
    EXPECT_FALSE(ce::GetCursorState().visible);
    ShowCursor(FALSE);
    EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(0x99)), nullptr);  // not a cursor
    EXPECT_FALSE(ce::GetCursorState().wait);
}

TEST_F(ShellTest, FullScreenStateIsRecordedPerWindow) {
    EXPECT_EQ(ce::FullScreenState(page_), 0u);
    EXPECT_TRUE(SHFullScreen(page_, SHFS_HIDETASKBAR));
    EXPECT_EQ(ce::FullScreenState(page_), static_cast<DWORD>(SHFS_HIDETASKBAR));
    EXPECT_TRUE(SHFullScreen(page_, SHFS_SHOWTASKBAR));
    EXPECT_EQ(ce::FullScreenState(page_), static_cast<DWORD>(SHFS_SHOWTASKBAR));
    EXPECT_FALSE(SHFullScreen(nullptr, SHFS_HIDETASKBAR));
    SHACTIVATEINFO activation{};
    activation.cbSize = 12;
    EXPECT_TRUE(SHHandleWMActivate(page_, WA_ACTIVE, 0, &activation, 0));
    EXPECT_EQ(SHHandleWMSettingChange(page_, 0, 0, &activation), 0);
}

}  // namespace
