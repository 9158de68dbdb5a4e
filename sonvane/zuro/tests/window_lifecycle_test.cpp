// The grid window's creation, second start, refresh, the monitor's notice, focus and the
// exported setters, driven as the host drives them.
#include "zuro_fixture.h"

#include "automation/automation_client.h"

#include "grid_window.h"

#include <debug_log.h>
#include <messages.h>

#include <ce/window.h>

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace zurotest {
namespace {

// The calls without the focus notices, which depend on when the platform moves the focus.
std::vector<Call> WithoutFocus(std::vector<Call> calls) {
    // Works on its own copy of the list and keeps the order of the remaining calls, which the
    // comparisons in the tests depend on.
    std::erase_if(calls,
                  [](const Call& c) { return c.code == CE_SETFOCUS || c.code == CE_KILLFOCUS; });
    return calls;
}

using WindowLifecycle = ZuroTest;

TEST_F(WindowLifecycle, CreationAsksTheHostBeforeAndAfter) {
    ASSERT_NE(CreateGrid(), nullptr);
    EXPECT_EQ(WithoutFocus(TakeCalls()), (std::vector<Call>{{CE_CREATE}, {CE_CREATED}}));
    EXPECT_EQ(FindWindowW(u"Sonvane.mainWND", u"Sonvane"), grid_);
    EXPECT_EQ(Bars(), std::vector<int>{5001});
    // Client area under the taskbar, ending two pixels into the soft-key bar: 240 x 270.
    EXPECT_EQ(g_Zuro.state.m_uItemWidth, 80u);
    // The cells are a third of the client area each way: 240 / 3 = 80 and 270 / 3 = 90. That makes
    // nine cells to a page, and the initial selection 4 is the middle one.
    EXPECT_EQ(g_Zuro.state.m_uItemHeight, 90u);
    EXPECT_EQ(g_Zuro.state.b_gPortrait, 1);
    EXPECT_EQ(g_Zuro.state.selection, 4);
}

TEST_F(WindowLifecycle, HostRefusingCreationGetsNoWindow) {
    TheHost().answers[CE_CREATE] = 0;
    EXPECT_EQ(CreateGrid(), nullptr);
    // The refusal ends the creation at once: CE_CREATED is not sent, and no window of the class is
    // left behind.
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{CE_CREATE}}));
    EXPECT_EQ(FindWindowW(u"Sonvane.mainWND", nullptr), nullptr);
}

TEST_F(WindowLifecycle, HostRefusingCreatedGetsZeroButTheWindowStays) {
    TheHost().answers[CE_CREATED] = 0;
    EXPECT_EQ(CreateGrid(), nullptr);
    // CreateGrid has stored the null result in grid_, so the window is looked up again. Without
    // this, TearDown would have no handle to destroy it by.
    grid_ = FindWindowW(u"Sonvane.mainWND", u"Sonvane");
    EXPECT_NE(grid_, nullptr);
}

TEST_F(WindowLifecycle, SecondCreationBringsTheFirstWindowForward) {
    ASSERT_NE(CreateGrid(), nullptr);
    HWND first = grid_;
    // Drops the calls of the first creation, so that the list compared below holds only those of
    // the second.
    TakeCalls();
    // The second start returns null even though a window exists, so a caller can't take null as
    // proof that there is none. The host is asked with CE_CREATE again but gets no CE_CREATED.
    EXPECT_EQ(Zuro_CreateWND(GetModuleHandleW(nullptr), u"Sonvane.mainWND", u"Sonvane"), nullptr);
    EXPECT_EQ(WithoutFocus(TakeCalls()), (std::vector<Call>{{CE_CREATE}}));
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_TRUE(IsWindowVisible(first));
    grid_ = first;
}

TEST_F(WindowLifecycle, ClassOfSomebodyElseIsNotTaken) {
    WNDCLASSW wc{};
    // A window made from this class would send its messages to DefWindowProcW and not to the
    // grid's own procedure, so creation has to fail when the name is already taken.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"Sonvane.mainWND";
    ASSERT_NE(RegisterClassW(&wc), 0);
    EXPECT_EQ(CreateGrid(), nullptr);
}

TEST_F(WindowLifecycle, FailedComInitialisationCreatesNothing) {
    handheld::AutomationClient automation;
    std::string error;
    ASSERT_TRUE(automation.Connect(device_.root(), error)) << error;
    // The fault is set with a count of 1, so the first creation meets it and the second does not.
    // The failed attempt must leave nothing behind that would block the retry.
    ASSERT_EQ(automation.SetFault("com", "CoInitializeEx", ERROR_NOT_READY, 1), 0u);
    EXPECT_EQ(CreateGrid(), nullptr);
    EXPECT_EQ(FindWindowW(u"Sonvane.mainWND", nullptr), nullptr);
    // The platform's next answer is a success, and the window comes.
    EXPECT_NE(CreateGrid(), nullptr);
}

TEST_F(WindowLifecycle, RefreshWithResetGoesBackToTheTopLevel) {
    // Twelve items fill one page of nine and put three on a second, so Next has a page to go to.
    auto doc = MakeDocument(5, 12);
    ASSERT_NE(CreateGrid(), nullptr);
    Zuro_CreateShell(doc.get());
    // With cells of 80 x 90, the point (120, 45) is in column 120 / 80 = 1 and row 45 / 90 = 0,
    // the middle of the top row. Pressing and releasing on the same point counts as a tap and
    // opens the group there.
    Send(WM_LBUTTONDOWN, 0, MAKELPARAM(120, 45));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(120, 45));
    ASSERT_EQ(g_Zuro.state.level, GRID_LEVEL_GROUP);
    Send(WM_COMMAND, ZURO_CMD_NEXT);
    ASSERT_EQ(g_Zuro.state.page, 1);

    // Without reset the open group and page stay.
    Send(WM_SHELL_REFRESH, 0);
    EXPECT_EQ(g_Zuro.state.level, GRID_LEVEL_GROUP);
    EXPECT_EQ(g_Zuro.state.page, 1);
    // The selection counts across pages: page 1 x 9 + cell 4 = 13. The last item is number 11, so
    // the selection may rest on an empty cell.
    EXPECT_EQ(g_Zuro.state.selection, 13);
    // Page 1 is the last page, so the bar is the one that offers Back without Next.
    EXPECT_EQ(Bars(), std::vector<int>{5003});

    // A wParam of 1 asks for the reset; the refresh above passed 0.
    Send(WM_SHELL_REFRESH, 1);
    EXPECT_EQ(g_Zuro.state.level, GRID_LEVEL_TOP);
    EXPECT_EQ(g_Zuro.state.page, 0);
    EXPECT_EQ(g_Zuro.state.selection, 4);
    EXPECT_EQ(Bars(), std::vector<int>{5001});
    EXPECT_EQ(FindWindowW(u"menu_worker", nullptr) != nullptr, true);
}

TEST_F(WindowLifecycle, MonitorNoticeReachesTheHostWithItsValue) {
    ASSERT_NE(CreateGrid(), nullptr);
    TakeCalls();
    Send(CE_WNDEXTERNAL, 7);
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{ZuroCode::CE_WNDEXTERNAL, 7}}));
}

TEST_F(WindowLifecycle, FocusChangesAreReported) {
    ASSERT_NE(CreateGrid(), nullptr);
    TakeCalls();
    // The messages are sent directly, so their order is fixed and the focus calls can be compared
    // here without the filter.
    Send(WM_KILLFOCUS);
    Send(WM_SETFOCUS);
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{CE_KILLFOCUS}, {CE_SETFOCUS}}));
}

TEST_F(WindowLifecycle, NullCallbackAndNullDocumentKeepTheEarlierOnes) {
    auto doc = MakeDocument(3, 0);
    EXPECT_EQ(Zuro_RegisterCallback(RecordingCallback), RecordingCallback);
    // The function returns its argument, so the null result does not mean that no callback is
    // registered; the earlier one is still in place.
    EXPECT_EQ(Zuro_RegisterCallback(nullptr), nullptr);
    EXPECT_EQ(g_Zuro.callback, RecordingCallback);
    Zuro_CreateShell(doc.get());
    EXPECT_EQ(Zuro_CreateShell(nullptr), nullptr);
    // The library keeps the caller's pointer and not a copy, so a document has to live for as long
    // as the grid uses it.
    EXPECT_EQ(g_Zuro.document, doc.get());
}

TEST_F(WindowLifecycle, WithoutCallbackEveryStepIsAllowed) {
    auto doc = MakeDocument(5, 3);
    // CreateGrid is not used here because it would register the recording callback.
    Zuro_SetRegistryPath(SONVANE_REGISTRY_KEY);
    grid_ = Zuro_CreateWND(GetModuleHandleW(nullptr), u"Sonvane.mainWND", u"Sonvane");
    ASSERT_NE(grid_, nullptr);
    Zuro_CreateShell(doc.get());
    // Enter opens the group under the initial selection, cell 4, which is the last of the five
    // groups.
    Send(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(g_Zuro.state.level, GRID_LEVEL_GROUP);
    EXPECT_EQ(g_Zuro.state.openGroup, 4);
}

TEST_F(WindowLifecycle, RegistryPathIsCutAt259Characters) {
    std::u16string longPath(400, u'k');
    Zuro_SetRegistryPath(longPath.c_str());
    // The 259 characters kept and the terminating zero make 260.
    EXPECT_EQ(std::u16string(g_Zuro.registryPath), longPath.substr(0, 259));
}

TEST_F(WindowLifecycle, ScaleFactorsOutsideOneAndTwoAreBounded) {
    // Each axis is bounded separately: 0 rises to 1 and 7 falls to 2. The call returns 0 and still
    // stores the bounded pair.
    EXPECT_EQ(Zuro_SetScaleFactor(0, 7), 0);
    EXPECT_EQ(g_Zuro.SFx, 1);
    EXPECT_EQ(g_Zuro.SFy, 2);
}

TEST_F(WindowLifecycle, DestroyEndsTheLoop) {
    ASSERT_NE(CreateGrid(), nullptr);
    EXPECT_EQ(Zuro_Destroy(), 1);
    EXPECT_FALSE(IsWindow(grid_));
    // The order matters: with the quit message already posted, the loop returns, whereas without
    // it the loop would wait for messages.
    EXPECT_EQ(Zuro_Loop(), 0);  // WM_DESTROY posted the quit message
    grid_ = nullptr;
}

// A refresh asks for a paint of the whole window, and the paint leaves nothing to update.
TEST_F(WindowLifecycle, RefreshRepaintsTheWholeWindow) {
    auto doc = MakeDocument(9, 0);
    ASSERT_NE(CreateGrid(), nullptr);
    Zuro_CreateShell(doc.get());
    // Paints whatever is still pending, so that the update area measured below comes from the
    // refresh alone.
    UpdateWindow(grid_);
    Send(WM_SHELL_REFRESH, 0);
    RECT update{};
    RECT client{};
    GetClientRect(grid_, &client);
    ASSERT_TRUE(GetUpdateRect(grid_, &update, FALSE));
    EXPECT_EQ(update.right - update.left, client.right);
    EXPECT_EQ(update.bottom - update.top, client.bottom);
    UpdateWindow(grid_);
    EXPECT_FALSE(GetUpdateRect(grid_, &update, FALSE));
}

TEST_F(WindowLifecycle, NoLogFileWhileTheSwitchIsOff) {
    // The switch is written before the window is created, so the creation and the refresh both run
    // with logging off.
    WriteRegistryDword(u"EnableDebug", 0);
    ASSERT_NE(CreateGrid(), nullptr);
    Send(WM_SHELL_REFRESH, 1);
    EXPECT_FALSE(std::filesystem::exists(device_.HostPath("SV_Zuro.txt")));
}

TEST_F(WindowLifecycle, LogGoesToItsOwnFileWhenSwitchedOn) {
    const std::string logFile = device_.HostPath("SV_Zuro.txt");
    WriteRegistryDword(u"EnableDebug", 1);
    ASSERT_NE(CreateGrid(), nullptr);
    Send(WM_SHELL_REFRESH, 1);
    // Switches logging off before the file is read, so nothing more is added to it meanwhile.
    SetDebugSwitch(0);
    SetDebugLogFileBuilder(nullptr);
    std::ifstream in(logFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The searches use only fixed pieces of text and stop before the parts that vary, such as
    // handles and colours.
    EXPECT_NE(text.find("] Zuro_Create ["), std::string::npos) << text;
    EXPECT_NE(text.find("] [Sonvane.mainWND] [Sonvane]"), std::string::npos);
    EXPECT_NE(text.find("Registry parameters:\nBase Background:0x"), std::string::npos);
    EXPECT_NE(text.find("Zuro:OnCreate(0x"), std::string::npos);
    EXPECT_NE(text.find("Platform: [PocketPC]"), std::string::npos);
    EXPECT_NE(text.find("] WM_SHELL_REFRESH [1]"), std::string::npos);
    EXPECT_NE(text.find("] Refreshing"), std::string::npos);
}

// The functions the library file defines for others to call: exactly the seven entry points.
// The library's own copies of the log, registry and path helpers and its internals stay hidden,
// so they never mix with the host's copies of the same code.
TEST(ZuroLibraryFile, ExportsTheSevenEntryPointsOnly) {
    const std::string command = std::string("nm -D --defined-only ") + ZURO_DLL;
    FILE* listing = popen(command.c_str(), "r");
    ASSERT_NE(listing, nullptr);
    std::set<std::string> functions;
    char line[512];
    while (fgets(line, sizeof(line), listing)) {
        char type = 0;
        char name[400] = {};
        // A line of the listing holds an address, a type letter and a name. The address is
        // skipped, and the width 399 leaves room for the terminating zero in name. T, D and B are
        // global code, data and zero-filled data; weak symbols have other letters and are not
        // counted.
        if (sscanf(line, "%*s %c %399s", &type, name) == 2 &&
            (type == 'T' || type == 'D' || type == 'B')) {
            functions.insert(name);
        }
    }
    // A nonzero status means the listing command failed, and its output could then be incomplete.
    ASSERT_EQ(pclose(listing), 0);
    EXPECT_EQ(functions,
              (std::set<std::string>{"Zuro_CreateShell", "Zuro_CreateWND", "Zuro_Destroy",
                                     "Zuro_Loop", "Zuro_RegisterCallback", "Zuro_SetRegistryPath",
                                     "Zuro_SetScaleFactor"}));

    // RTLD_NOW resolves every function reference during the load, so a missing dependency fails
    // here and not at a later call. RTLD_LOCAL keeps the library's symbols out of the global scope
    // of the test program.
    void* library = dlopen(ZURO_DLL, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "Zuro_CreateWND"), nullptr);
    dlclose(library);
}

}  // namespace
}  // namespace zurotest
