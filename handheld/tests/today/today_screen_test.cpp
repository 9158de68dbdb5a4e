// The Today screen in the test process: its items loaded by ordinal 240 from the registry in
// their order, bad items left out with the reason logged, the refresh query every 2 seconds, the
// selection passed between the rows, the reload on 0xF2, the watermark under an item, and the
// soft keys with their assignments.
#include "today_screen.h"
#include "today_keys.h"
#include "today_screen_state.h"

#include "tests/support/in_process_device.h"

#include <ce/controls.h>
#include <ce/handheld.h>
#include <ce/module.h>
#include <ce/registry.h>
#include <ce/shell.h>
#include <ce/threads.h>
#include <ce/today.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using namespace handheld::programs;

// Milliseconds the device sees as its tick count. Time stands still unless a test adds to this, so
// a refresh comes due just when a test wants it. SetUp puts it back to 1000, so no test depends on
// how far another one moved it.
DWORD g_now = 1000;
DWORD FakeTicks() {
    return g_now;
}

// Makes the key if it is absent, so values can be written in any order and a later call can change
// one while the screen is running.
void SetDword(HKEY root, const std::u16string& key, const char16_t* name, DWORD value) {
    HKEY handle = nullptr;
    // ASSERT_EQ leaves this helper and not the test that called it: the failure is recorded, and
    // the test goes on without the value.
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));
    RegCloseKey(handle);
}

// An empty name writes the key's unnamed value, which is where a soft key keeps its label.
void SetText(HKEY root, const std::u16string& key, const char16_t* name,
             const std::u16string& text) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and takes in the closing null: u"x" is written as (1 + 1) * 2 = 4
    // bytes.
    RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(handle);
}

std::u16string ItemKey(const std::u16string& name) {
    return std::u16string(kTodayItemsKey) + u"\\" + name;
}

// Which build of the test item an item's "DLL" names.
enum class Library { Good, NoEntry, NoWindow, Missing };

// gtest builds a new fixture, and with it a new device_, for each test. A test first writes its
// item keys, then calls Start, since the items are read while the screen is created; later changes
// need the reload message.
class TodayScreenTest : public ::testing::Test {
  protected:
    // The clock and the two key assignments have to be in place before Start, because the screen
    // reads its soft key labels while it comes up.
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        g_now = 1000;
        ce::SetTickSource(FakeTicks);
        // 112 is VK_F1 and 113 is VK_F1 + 1. The unnamed value is the label on the bar, and "Open"
        // is what a press starts.
        SetText(HKEY_CURRENT_USER, u"Software\\Microsoft\\Today\\Keys\\112", u"", u"Calendar");
        SetText(HKEY_CURRENT_USER, u"Software\\Microsoft\\Today\\Keys\\112", u"Open",
                u":MSCALENDAR");
        SetText(HKEY_CURRENT_USER, u"Software\\Microsoft\\Today\\Keys\\113", u"", u"Contacts");
        SetText(HKEY_CURRENT_USER, u"Software\\Microsoft\\Today\\Keys\\113", u"Open",
                u":MSCONTACTS");
    }
    // The messages left over from closing are drained while the fake clock is still in place.
    // device_ is a member, so it goes after this has run.
    void TearDown() override {
        CloseTodayScreen();
        Drain();
        ce::SetTickSource(nullptr);
    }

    std::filesystem::path Host(const std::string& relative) const {
        return device_.HostPath(relative);
    }

    // An item key, and its own copy of the library it names (each copy keeps its own record).
    void AddItem(const std::u16string& name, DWORD order, DWORD flags = 0,
                 Library library = Library::Good, DWORD enabled = 1) {
        // The file name and the "DLL" value below must name the same place, once as a path below
        // the host directory and once as a device path: "Windows/Items/Alpha.dll" and
        // "\Windows\Items\Alpha.dll".
        const std::string file = "Windows/Items/" + ce::ToUtf8(name) + ".dll";
        std::filesystem::create_directories(Host("Windows/Items"));
        const char* source = library == Library::Good       ? TEST_ITEM_LIBRARY
                             : library == Library::NoEntry  ? TEST_ITEM_NO_ENTRY_LIBRARY
                             : library == Library::NoWindow ? TEST_ITEM_NO_WINDOW_LIBRARY
                                                            : nullptr;
        // Library::Missing has no source: the registry names a file that was not copied, so the
        // load itself fails.
        if (source != nullptr) {
            std::filesystem::copy_file(source, Host(file),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        SetText(HKEY_LOCAL_MACHINE, ItemKey(name), u"DLL", u"\\Windows\\Items\\" + name + u".dll");
        SetDword(HKEY_LOCAL_MACHINE, ItemKey(name), u"Enabled", enabled);
        SetDword(HKEY_LOCAL_MACHINE, ItemKey(name), u"Order", order);
        // The tests steer the item through this value. 25 comes back as a height of 25 pixels,
        // 0x100 goes with an item that refuses the selection, and 0x200 with one that keeps its
        // first navigation key.
        SetDword(HKEY_LOCAL_MACHINE, ItemKey(name), u"Flags", flags);
    }

    // Draining here lets the first refresh query run, so the items already have their heights and
    // places when a test gets the window.
    HWND Start() {
        HWND screen = CreateTodayScreen(GetModuleHandleW(nullptr));
        Drain();
        return screen;
    }

    // Goes through DispatchTodayMessage and not the plain dispatch, because that is where keys
    // aimed at an item's window are turned over to the screen. A refresh that has come due by
    // g_now also runs from here, so a test moves the clock first and drains after.
    static void Drain() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            DispatchTodayMessage(msg);
        }
    }

    // A key as the device delivers it: to the window with the focus.
    static void Key(WPARAM key) {
        MSG msg{};
        // With no focus window the key goes to the screen itself, so a test can press keys
        // straight after Start.
        msg.hwnd = GetFocus() != nullptr ? GetFocus() : TodayScreen().window;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        // The key is dispatched directly and does not pass through the queue; the drain after it
        // handles whatever the key caused to be posted.
        DispatchTodayMessage(msg);
        Drain();
    }

    // The pointer is borrowed from the screen's own list. Look the item up again after a reload
    // instead of keeping it.
    static const TodayItem* Find(const std::u16string& name) {
        for (const auto& item : TodayScreenItems()) {
            if (name == item->record.szName) return item.get();
        }
        return nullptr;
    }

    // Copies the names in the order of the screen's list, so one comparison checks both which
    // items are there and how they are sorted.
    static std::vector<std::u16string> Shown() {
        std::vector<std::u16string> names;
        for (const auto& item : TodayScreenItems()) names.emplace_back(item->record.szName);
        return names;
    }

    // The messages an item recorded since it was last asked, as "name message wParam" lines.
    static std::vector<std::string> TakeLog(const std::u16string& name) {
        const TodayItem* item = Find(name);
        // An item that is not shown gives the same empty list as one that recorded nothing.
        if (item == nullptr) return {};
        // The function is looked up in this item's own library copy, so the lines of two items do
        // not mix. Reading empties the record, which is why tests call this once beforehand to
        // drop what they do not want to compare.
        auto take = reinterpret_cast<const char* (*)()>(
            GetProcAddressW(item->library, u"TestItem_TakeLog"));
        std::vector<std::string> lines;
        std::istringstream text(take());
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }

    // Reads the whole file anew at each call, so it holds everything logged so far and tests
    // search it for a phrase. If there is no file yet, the result is an empty string.
    std::string ScreenLog() const {
        std::ifstream in(Host("today.log"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    handheld::InProcessDevice device_;
};

TEST_F(TodayScreenTest, IsTheDesktopWindowWithItsSoftKeys) {
    HWND screen = Start();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDesktopWindow(), screen);
    RECT rect{};
    GetWindowRect(screen, &rect);
    // The screen begins where the taskbar ends and reaches down to the edge of the display.
    EXPECT_EQ(rect.top, ce::TaskbarHeight());
    EXPECT_EQ(rect.bottom, ce::Profile().screenHeight);
    // The labels come from the unnamed values SetUp wrote, key 112 on the left and 113 on the
    // right.
    EXPECT_EQ(ce::SoftKeyLabels(TodayScreen().bar),
              (std::vector<std::u16string>{u"Calendar", u"Contacts"}));
    EXPECT_TRUE(Shown().empty());
}

// The items are added against their order, so the sequence must come from "Order". Gamma has the
// lowest number and would stand first if "Enabled" were ignored.
TEST_F(TodayScreenTest, LoadsEnabledItemsByOrdinalInOrderAndLaysThemOut) {
    AddItem(u"Beta", 2, 30);
    AddItem(u"Alpha", 1, 25);
    AddItem(u"Gamma", 0, 10, Library::Good, 0);  // switched off
    HWND screen = Start();
    ASSERT_EQ(Shown(), (std::vector<std::u16string>{u"Alpha", u"Beta"}));
    const TodayItem* alpha = Find(u"Alpha");
    const TodayItem* beta = Find(u"Beta");
    EXPECT_EQ(GetParent(alpha->window), screen);
    // The screen fills in the library, the window and the registry values of the record, so code
    // that has just the record can reach all of them.
    EXPECT_EQ(alpha->record.hinstDLL, alpha->library);
    EXPECT_EQ(alpha->record.hwndCustom, alpha->window);
    EXPECT_EQ(alpha->record.dwOrder, 1u);
    EXPECT_EQ(alpha->record.grfFlags, 25u);
    EXPECT_EQ(std::u16string(alpha->record.szDLLPath), u"\\Windows\\Items\\Alpha.dll");

    // The first refresh query gave the heights: one below the other under the date row.
    EXPECT_EQ(TakeLog(u"Alpha"), std::vector<std::string>{"Alpha refresh 0"});
    RECT a{}, b{}, s{};
    GetWindowRect(screen, &s);
    GetWindowRect(alpha->window, &a);
    GetWindowRect(beta->window, &b);
    // The date row is scaled, the item heights are not. At scale 1 it takes rows 0 to 19, Alpha 20
    // to 44 and Beta 45 to 74.
    const int date = 20 * ce::ScreenScale();
    EXPECT_EQ(a.top - s.top, date);
    EXPECT_EQ(a.bottom - a.top, 25);
    EXPECT_EQ(b.top - s.top, date + 25);
    EXPECT_EQ(b.bottom - b.top, 30);
    // An item gets the full width of the screen whatever its height.
    EXPECT_EQ(b.right - b.left, s.right - s.left);
}

// Good has the highest order number of the items that have one, so it is shown after the others
// failed: a bad item must not end the loading.
TEST_F(TodayScreenTest, BadItemsAreLeftOutWithTheReasonLogged) {
    AddItem(u"Good", 5);
    AddItem(u"Missing", 1, 0, Library::Missing);
    AddItem(u"NoEntry", 2, 0, Library::NoEntry);
    AddItem(u"NoWindow", 3, 0, Library::NoWindow);
    AddItem(u"Builtin", 4);
    // The library of this item would load; its type alone keeps it out.
    SetDword(HKEY_LOCAL_MACHINE, ItemKey(u"Builtin"), u"Type", 1);
    // Writing an unrelated value makes the key exist without a "DLL" value.
    SetText(HKEY_LOCAL_MACHINE, ItemKey(u"Pathless"), u"Other", u"x");
    SetDword(HKEY_LOCAL_MACHINE, ItemKey(u"Pathless"), u"Enabled", 1);
    // A "DLL" that is a number counts as no path, so it is logged with the same reason as a
    // missing one.
    SetDword(HKEY_LOCAL_MACHINE, ItemKey(u"Wrongly typed"), u"DLL", 7);
    SetDword(HKEY_LOCAL_MACHINE, ItemKey(u"Wrongly typed"), u"Enabled", 1);
    Start();
    EXPECT_EQ(Shown(), std::vector<std::u16string>{u"Good"});
    const std::string log = ScreenLog();
    // Error 126 is ERROR_MOD_NOT_FOUND. The last entry checks that an item that was shown is
    // logged too.
    for (const char* reason :
         {"item Missing: cannot load \\Windows\\Items\\Missing.dll (error 126); left out",
          "item NoEntry: \\Windows\\Items\\NoEntry.dll has no entry point at ordinal 240; left out",
          "item NoWindow: its entry point made no window; left out",
          "item Builtin: type 1 is not a library item; left out",
          "item Pathless: no library path (\"DLL\"); left out",
          "item Wrongly typed: no library path (\"DLL\"); left out",
          "item Good: shown from \\Windows\\Items\\Good.dll"}) {
        EXPECT_NE(log.find(reason), std::string::npos) << reason << "\nin:\n" << log;
    }
    // The libraries that were left out are unloaded again.
    EXPECT_EQ(GetModuleHandleW(u"NoEntry.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"NoWindow.dll"), nullptr);
}

TEST_F(TodayScreenTest, AsksTheItemsEveryTwoSecondsAndFollowsTheirHeight) {
    AddItem(u"Alpha", 1, 25);
    AddItem(u"Beta", 2, 30);
    Start();
    // Drops the query made during Start, so the checks below see later ones alone.
    TakeLog(u"Alpha");
    // With the period of 2000 ms the clock now stands at 1000 + 1999 = 2999, one short of due. The
    // next step to 3000 must bring exactly one query.
    g_now += kTodayRefreshMs - 1;
    Drain();
    EXPECT_TRUE(TakeLog(u"Alpha").empty());
    g_now += 1;
    Drain();
    EXPECT_EQ(TakeLog(u"Alpha"), std::vector<std::string>{"Alpha refresh 0"});

    // Alpha grows: Beta moves down.
    auto resize = reinterpret_cast<void (*)(DWORD)>(
        GetProcAddressW(Find(u"Alpha")->library, u"TestItem_Resize"));
    // This changes what the item will answer. The screen takes up the new height with the next
    // refresh query, so the clock has to move a full period before the layout is checked.
    resize(40);
    g_now += kTodayRefreshMs;
    Drain();
    RECT s{}, b{};
    GetWindowRect(TodayScreen().window, &s);
    GetWindowRect(Find(u"Beta")->window, &b);
    // At scale 1 Beta's top goes from 20 + 25 = 45 to 20 + 40 = 60.
    EXPECT_EQ(b.top - s.top, 20 * ce::ScreenScale() + 40);
}

// Row 0 is the date row, then come Alpha as 1, Refuses as 2 and Keeps as 3. The numbers in the log
// lines are key codes: 40 is VK_DOWN, 38 VK_UP and 13 VK_RETURN.
TEST_F(TodayScreenTest, NavigationKeysPassTheSelectionBetweenTheRows) {
    AddItem(u"Alpha", 1, 25, Library::Good);
    AddItem(u"Refuses", 2, 25 | 0x100);
    AddItem(u"Keeps", 3, 25 | 0x200);
    Start();
    // Empties the records of the first refresh query. The clock stays put in this test, so no
    // other query gets between the lines compared below.
    for (const char16_t* name : {u"Alpha", u"Refuses", u"Keeps"}) TakeLog(name);

    Key(VK_DOWN);  // the date row
    EXPECT_EQ(TodayScreenSelection(), 0);
    Key(VK_DOWN);
    EXPECT_EQ(TodayScreenSelection(), 1);
    EXPECT_EQ(TakeLog(u"Alpha"), std::vector<std::string>{"Alpha received 40"});
    // Alpha passes the key on; the next item refuses, so the one after takes the selection.
    Key(VK_DOWN);
    EXPECT_EQ(TodayScreenSelection(), 3);
    // The selected item is asked about the key first and told of its loss second. The refusing
    // item is still offered the selection, which its "received" line shows.
    EXPECT_EQ(TakeLog(u"Alpha"), (std::vector<std::string>{"Alpha navigation 40", "Alpha lost 0"}));
    EXPECT_EQ(TakeLog(u"Refuses"), std::vector<std::string>{"Refuses received 40"});
    EXPECT_EQ(TakeLog(u"Keeps"), std::vector<std::string>{"Keeps received 40"});
    // The last item keeps its first key; the second one finds no row below.
    Key(VK_DOWN);
    Key(VK_DOWN);
    // Both keys reach the item, but with no row below there is no "lost" message and the selection
    // stays instead of wrapping round.
    EXPECT_EQ(TodayScreenSelection(), 3);
    EXPECT_EQ(TakeLog(u"Keeps"),
              (std::vector<std::string>{"Keeps navigation 40", "Keeps navigation 40"}));
    Key(VK_RETURN);
    EXPECT_EQ(TakeLog(u"Keeps"), std::vector<std::string>{"Keeps action 13"});
    // Up again: past the refusing item back to Alpha.
    Key(VK_UP);
    // Keeps held back one key and no more, so a single press is enough to go from row 3 over row 2
    // to row 1.
    EXPECT_EQ(TodayScreenSelection(), 1);
    EXPECT_EQ(TakeLog(u"Keeps"), (std::vector<std::string>{"Keeps navigation 38", "Keeps lost 0"}));
    EXPECT_EQ(TakeLog(u"Alpha"), std::vector<std::string>{"Alpha received 38"});
}

// Two presses of Down go over the date row to Alpha, so that the tap has a selection to take away.
TEST_F(TodayScreenTest, TappedItemThatTakesTheSelectionIsSelected) {
    AddItem(u"Alpha", 1, 25);
    AddItem(u"Beta", 2, 30);
    Start();
    Key(VK_DOWN);
    Key(VK_DOWN);
    ASSERT_EQ(TodayScreenSelection(), 1);
    TakeLog(u"Alpha");
    TakeLog(u"Beta");

    MSG tap{};
    // The tap is addressed to the item's own window, so the item sees it first and the screen
    // learns of the selection through the item.
    tap.hwnd = Find(u"Beta")->window;
    tap.message = WM_LBUTTONDOWN;
    tap.lParam = MAKELPARAM(5, 5);
    DispatchTodayMessage(tap);
    Drain();
    EXPECT_EQ(TodayScreenSelection(), 2);
    // The 0 stands where a key press would have put 40 or 38: no key brought the selection here.
    EXPECT_EQ(TakeLog(u"Beta"), std::vector<std::string>{"Beta received 0"});
    EXPECT_EQ(TakeLog(u"Alpha"), std::vector<std::string>{"Alpha lost 0"});
    // Keys meant for the item's window are the screen's.
    MSG key{};
    // Key() would pick the focus window, so the message is built by hand to be sure that it names
    // the item's window.
    key.hwnd = Find(u"Beta")->window;
    key.message = WM_KEYDOWN;
    key.wParam = VK_UP;
    DispatchTodayMessage(key);
    EXPECT_EQ(TakeLog(u"Beta"), (std::vector<std::string>{"Beta navigation 38", "Beta lost 0"}));
    EXPECT_EQ(TodayScreenSelection(), 1);
}

TEST_F(TodayScreenTest, SettingChangeF2LoadsTheItemsAgain) {
    AddItem(u"Alpha", 1, 25);
    AddItem(u"Beta", 2, 30);
    HWND screen = Start();
    // The window handle is kept and not the item, since the reload replaces the items.
    HWND oldAlpha = Find(u"Alpha")->window;

    // Another value of the broadcast changes nothing.
    SendMessageW(HWND_BROADCAST, WM_WININICHANGE, 0x12, 0);
    Drain();
    EXPECT_EQ(Find(u"Alpha")->window, oldAlpha);

    // The registry change alone does nothing; the screen reads the items again when the message
    // arrives.
    SetDword(HKEY_LOCAL_MACHINE, ItemKey(u"Alpha"), u"Enabled", 0);
    SendMessageW(HWND_BROADCAST, WM_WININICHANGE, TODAY_SETTINGCHANGE_ITEMS, 0);
    Drain();
    EXPECT_EQ(Shown(), std::vector<std::u16string>{u"Beta"});
    // A reload tears the old items down fully: the window is destroyed and the library unloaded,
    // even for an item that does not come back.
    EXPECT_FALSE(IsWindow(oldAlpha));
    EXPECT_EQ(GetModuleHandleW(u"Alpha.dll"), nullptr);
    RECT s{}, b{};
    GetWindowRect(screen, &s);
    GetWindowRect(Find(u"Beta")->window, &b);
    // Beta closes the gap and now starts right under the date row.
    EXPECT_EQ(b.top - s.top, 20 * ce::ScreenScale());

    SetDword(HKEY_LOCAL_MACHINE, ItemKey(u"Alpha"), u"Enabled", 1);
    // Sent straight to the screen this time, which must work just like the broadcast.
    SendMessageW(screen, WM_WININICHANGE, TODAY_SETTINGCHANGE_ITEMS, 0);
    Drain();
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Alpha", u"Beta"}));
    EXPECT_NE(ScreenLog().find("items loaded again"), std::string::npos);
}

TEST_F(TodayScreenTest, ItemsGetTheBackgroundUnderThemselves) {
    AddItem(u"Alpha", 1, 40);
    AddItem(u"Beta", 2, 40);
    Start();
    // The background under Beta's first row is the one under Alpha's row 40 (Beta starts 40
    // pixels lower), and it darkens from top to bottom.
    auto underRow = [](const TodayItem* item, int row) {
        HDC screenDc = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screenDc);
        HBITMAP bitmap = CreateCompatibleBitmap(screenDc, 8, 64);
        ReleaseDC(nullptr, screenDc);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // The rectangle is in the item window's own coordinates and one row high. The screen has
        // to add the item's position to find the matching part of its background, and draws at the
        // same coordinates in the given DC.
        TODAYDRAWWATERMARKINFO info{dc, {0, row, 8, row + 1}, item->window};
        EXPECT_EQ(SendMessageW(TodayScreen().window, TODAYM_DRAWWATERMARK, 0,
                               reinterpret_cast<LPARAM>(&info)),
                  TRUE);
        // The bitmap is 64 rows high, so row must stay below 64 for this to read a drawn pixel.
        COLORREF colour = GetPixel(dc, 3, row);
        // The bitmap must be out of the DC before it is deleted, as GDI does not delete a bitmap
        // that is still selected.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return colour;
    };
    const COLORREF alphaTop = underRow(Find(u"Alpha"), 0);
    const COLORREF alphaBelow = underRow(Find(u"Alpha"), 39);
    const COLORREF betaTop = underRow(Find(u"Beta"), 0);
    EXPECT_LT(GetRValue(alphaBelow), GetRValue(alphaTop));
    EXPECT_LE(GetRValue(betaTop), GetRValue(alphaBelow));
    // The two rows are neighbours on the screen, at scale 1 rows 59 and 60, so the red value may
    // fall by 2 at most. With 200 above, 198 to 200 passes.
    EXPECT_GE(GetRValue(betaTop) + 2, GetRValue(alphaBelow));
    EXPECT_EQ(SendMessageW(TodayScreen().window, TODAYM_GETCOLOR, TODAYCOLOR_TEXT, 0),
              LRESULT{RGB(0, 0, 0)});
    EXPECT_EQ(SendMessageW(TodayScreen().window, TODAYM_GETCOLOR, TODAYCOLOR_HIGHLIGHT, 0),
              LRESULT{GetSysColor(COLOR_HIGHLIGHT)});
}

// A device program that appends its device path to "\started.txt" and ends.
void PlaceRecordingProgram(const std::filesystem::path& host) {
    std::filesystem::create_directories(host.parent_path());
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before it is made executable and started.
    std::ofstream(host) << "#!/bin/sh\n"
                        << "echo \"$HANDHELD_PROGRAM\" >> \"$HANDHELD_ROOT/fs/started.txt\"\n";
    std::filesystem::permissions(host, std::filesystem::perms::owner_all);
}

// Polls up to 5000 times with a sleep of 1 ms between tries. When time runs out it returns what is
// there, so the caller's comparison fails instead of the test hanging. It may also return more
// lines than asked for.
std::vector<std::string> WaitForLines(const std::filesystem::path& file, size_t count) {
    std::vector<std::string> lines;
    for (int attempt = 0; attempt < 5000 && lines.size() < count; ++attempt) {
        lines.clear();
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (lines.size() < count) Sleep(1);  // the program runs on its own
    }
    return lines;
}

TEST_F(TodayScreenTest, KeyAssignmentsStartTheirProgramAndAreTakenUpWhenChanged) {
    HWND screen = Start();
    // Shell names start nothing on this device, and say so.
    Key(VK_F1 + 1);
    EXPECT_NE(ScreenLog().find("key 113: :MSCONTACTS is a part of the shell this device does "
                               "not have; nothing started"),
              std::string::npos);

    // A program assigns key 113 and tells the desktop window.
    PlaceRecordingProgram(Host("Program Files/Sonvane/main.exe"));
    SetText(HKEY_CURRENT_USER, u"Software\\Microsoft\\Today\\Keys\\113", u"", u"Sonvane");
    SetText(HKEY_CURRENT_USER, u"Software\\Microsoft\\Today\\Keys\\113", u"Open",
            u"\\Program Files\\Sonvane\\main.exe");
    // Posted and not sent, so the new label shows up after the drain. Key 112 was not touched and
    // must keep its label.
    PostMessageW(GetDesktopWindow(), TODAY_KEYS_CHANGED, 113, 0);
    Drain();
    EXPECT_EQ(GetDesktopWindow(), screen);
    EXPECT_EQ(ce::SoftKeyLabels(TodayScreen().bar),
              (std::vector<std::u16string>{u"Calendar", u"Sonvane"}));
    Key(VK_F1 + 1);
    EXPECT_EQ(WaitForLines(Host("started.txt"), 1),
              std::vector<std::string>{"\\Program Files\\Sonvane\\main.exe"});
    // Its soft key does the same.
    EXPECT_TRUE(ce::PressSoftKey(TodayScreen().bar, 1));
    Drain();
    // The program appends to the file, so the second start is seen as a second line.
    EXPECT_EQ(WaitForLines(Host("started.txt"), 2).size(), 2u);
    // A program that is not there is logged.
    SetText(HKEY_CURRENT_USER, u"Software\\Microsoft\\Today\\Keys\\112", u"Open",
            u"\\Windows\\calendar.exe");
    Key(VK_F1);
    // No change message was posted for key 112, yet the log names the new path: "Open" is read
    // when the key is pressed. Error 2 is ERROR_FILE_NOT_FOUND.
    EXPECT_NE(ScreenLog().find("key 112: cannot start \\Windows\\calendar.exe (error 2)"),
              std::string::npos)
        << ScreenLog();
}

}  // namespace
