// The test bench of `main`: stand-in grid and monitor windows, the box answerer, device files.
#include "main_fixture.h"

#include "automation/automation_client.h"

#include "messages.h"
#include "registry_values.h"
#include "shell_events.h"
#include "support/device_files.h"

#include <ce/handheld.h>
#include <ce/module.h>
#include <ce/registry.h>
#include <ce/wstring.h>

#include <set>
#include <sstream>

namespace maintest {

// Atomic, so that a read from another thread is well defined while the test sets it.
std::atomic<DWORD> g_FakeTickCount{0};
DWORD FakeTicks() {
    return g_FakeTickCount.load();
}

namespace {

constexpr UINT WM_ANSWER_BOXES = WM_APP + 1;
constexpr UINT WM_PAGE_STEP = WM_APP + 2;

// State of the stand-in grid window, which lives on the test thread.
struct GridStandIn {
    std::vector<WPARAM> refreshes;
    // Keeps the two message chains going; once it is false they end at their next turn.
    bool answering = false;
    // Answers still to be given to Yes/No boxes, first one first.
    std::deque<int> yesNo;
    std::vector<BoxSeen> boxes;
    // Boxes already recorded. One may still be found open on the next turn, and must not be
    // counted twice.
    std::set<HWND> answered;
    // Runs in step with pageReady: both queues are pushed and popped together, so their front
    // entries belong to each other.
    std::deque<std::function<void()>> pageSteps;
    std::deque<std::function<bool()>> pageReady;  // per step; null: PageReady
};
// Global, because the window procedure has no pointer to the fixture. SetUp and TearDown both
// reset it.
GridStandIn g_Grid;

// One turn of the answerer: records and answers a box that is open and new, then posts the next
// turn while answering is on.
void AnswerOpenBox(HWND self) {
    ce::MessageBoxInfo info;
    if (ce::FindOpenMessageBox(info) && g_Grid.answered.insert(info.box).second) {
        g_Grid.boxes.push_back({info.caption, info.text, info.type});
        int answer = IDOK;
        // The low four bits of the type hold the button set, the bits above them the icon:
        // MB_YESNO with MB_ICONQUESTION is 0x24, and 0x24 & 0xF is 4, MB_YESNO.
        if ((info.type & 0xF) == MB_YESNO) {
            // No is the answer once the queue has run out, so an unexpected question is declined.
            answer = IDNO;
            if (!g_Grid.yesNo.empty()) {
                answer = g_Grid.yesNo.front();
                g_Grid.yesNo.pop_front();
            }
        }
        ce::AnswerMessageBox(info.box, answer);
    }
    // Posted again so that every box of the action is met inside its own modal loop.
    if (g_Grid.answering) PostMessageW(self, WM_ANSWER_BOXES, 0, 0);
}

// A page is open when no box is, and the focus is on a control (a window with a parent) or a
// top-level window other than the grid is in front.
bool PageReady(HWND grid) {
    ce::MessageBoxInfo info;
    // A box lies over its page and takes the focus, so the step waits until it has been answered.
    if (ce::FindOpenMessageBox(info)) return false;
    HWND focus = GetFocus();
    if (focus != nullptr && GetParent(focus) != nullptr) return true;
    HWND front = GetForegroundWindow();
    // Covers a page none of whose controls has the focus.
    return front != nullptr && front != grid && GetParent(front) == nullptr;
}

// One turn of the page steps. It runs the front step if its page is ready and otherwise leaves it
// queued, and the message posted at the end tries again.
void RunPageStep(HWND self) {
    if (!g_Grid.answering || g_Grid.pageSteps.empty()) return;
    const std::function<bool()>& ready = g_Grid.pageReady.front();
    if (ready ? ready() : PageReady(self)) {
        // Taken off both queues before it runs: a step can enter another modal loop that
        // dispatches this message again, and would otherwise be started twice. The test for
        // readiness comes before the pop, as `ready` refers to the queue's front entry.
        std::function<void()> step = std::move(g_Grid.pageSteps.front());
        g_Grid.pageSteps.pop_front();
        g_Grid.pageReady.pop_front();
        step();
    }
    // Posted also when the page was not ready, which makes this a poll until one opens.
    if (!g_Grid.pageSteps.empty()) PostMessageW(self, WM_PAGE_STEP, 0, 0);
}

LRESULT CALLBACK GridProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SHELL_REFRESH:
            g_Grid.refreshes.push_back(wParam);
            return 0;
        case CE_WNDEXTERNAL: {
            // The grid library hands the monitor's notice to the host as callback code 23.
            INT value = static_cast<INT>(wParam);
            OnShellEvent(23, &value, sizeof(value));
            return 0;
        }
        case WM_ANSWER_BOXES:
            AnswerOpenBox(hwnd);
            return 0;
        case WM_PAGE_STEP:
            RunPageStep(hwnd);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// Empties the thread's queue. It ends only if no handler keeps posting, so answering must be off
// before the call.
void Drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The quit message has been removed by now, so it cannot end the message loop of a later
        // page.
        if (msg.message == WM_QUIT) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

// ---- boxes
// ----------------------------------------------------------------------------------------

static std::u16string TextOf(const std::u16string& key) {
    // Turns a key into the text the strings file of the bench gives it, so that expected boxes can
    // be written with keys.
    return sonvanetest::KeyNamedText(key);
}

BoxSeen Info(const std::u16string& caption, const std::u16string& key) {
    // The whole type is compared, icon bits included, so an error box with the right text does not
    // pass for an information box.
    return {caption, TextOf(key), MB_OK | MB_ICONINFORMATION};
}

BoxSeen Error(const std::u16string& key, const std::u16string& caption) {
    return {caption, TextOf(key), MB_OK | MB_ICONHAND};
}

BoxSeen Question(const std::u16string& caption, const std::u16string& key) {
    return {caption, TextOf(key), MB_YESNO | MB_ICONQUESTION};
}

// ---- fixture
// -------------------------------------------------------------------------------------

void MainTest::SetUp() {
    // The registry and file calls below work on this device.
    ASSERT_TRUE(device_.ok()) << device_.error();
    ResetMainState();
    g_Grid = GridStandIn{};
    // Comes before the paths are built, since MakeInstallPath is given the same key. The size is
    // in bytes and includes the terminating zero.
    ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"InstallPath", REG_SZ,
                              INSTALL_FOLDER, sizeof(INSTALL_FOLDER)));
    // Every text names its key, so a box shows which key it was made from.
    sonvanetest::WriteKeyNamedStrings(device_, INSTALL_FOLDER);

    InitMainStatics();
    g_Main.instance = GetModuleHandleW(nullptr);
    wcscpy(g_Main.settingsPath,
           MakeInstallPath(&g_InstallFolder, SONVANE_REGISTRY_KEY, u"", u"config.dat"));
    wcscpy(g_Main.shellPath,
           MakeInstallPath(&g_InstallFolder, SONVANE_REGISTRY_KEY, u"", u"shell.dat"));
    ResetToDefaults(&g_Main.settings);

    WNDCLASSW wc{};
    wc.lpfnWndProc = GridProc;
    wc.lpszClassName = gridClass_;
    RegisterClassW(&wc);
    grid_ = CreateWindowExW(0, gridClass_, MAIN_WND_TITLE, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    // Also catches a failed class registration, whose result is not looked at above.
    ASSERT_NE(grid_, nullptr);
    g_Main.mainWindow = grid_;
    g_Main.appActive = true;
}

// The order matters: a class cannot be unregistered while a window of it exists, so the window
// goes first. Messages still queued are then cleared away for the next test.
void MainTest::TearDown() {
    ce::SetTickSource(nullptr);
    if (grid_ != nullptr) DestroyWindow(grid_);
    Drain();
    UnregisterClassW(gridClass_, nullptr);
    // Drops steps that were not run; they may refer to local variables of the finished test.
    g_Grid = GridStandIn{};
}

// Starts both message chains and then runs the action on the same thread. The posted messages are
// handled by whatever modal loop the action enters, so an action without one has them handled in
// Drain, with answering off.
std::vector<BoxSeen> MainTest::WithBoxes(const std::function<void()>& action,
                                         std::deque<int> yesNo) {
    g_Grid.boxes.clear();
    g_Grid.answered.clear();
    g_Grid.yesNo = std::move(yesNo);
    g_Grid.answering = true;
    PostMessageW(grid_, WM_ANSWER_BOXES, 0, 0);
    // Queued steps must exist by now, as the chain is started just here.
    if (!g_Grid.pageSteps.empty()) PostMessageW(grid_, WM_PAGE_STEP, 0, 0);
    action();
    // Before Drain, which would otherwise keep meeting the answerer's next message.
    g_Grid.answering = false;
    Drain();
    return std::exchange(g_Grid.boxes, {});
}

void MainTest::OnPage(std::function<void()> step, std::function<bool()> ready) {
    // Both queues grow together, also when `ready` is null, which selects PageReady.
    g_Grid.pageSteps.push_back(std::move(step));
    g_Grid.pageReady.push_back(std::move(ready));
}

void MainTest::StopAnswering() {
    // Holds until the next WithBoxes turns answering on again.
    g_Grid.answering = false;
}

size_t MainTest::PendingPageSteps() const {
    return g_Grid.pageSteps.size();
}

std::string RectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

std::vector<ControlSeen> MainTest::PageControls(HWND page) const {
    std::vector<ControlSeen> controls;
    handheld::AutomationClient visitor;
    std::string error;
    if (!visitor.Connect(device_.root(), error)) {
        // Not fatal, as gtest's fatal checks need a function returning void; the caller sees an
        // empty list.
        ADD_FAILURE() << error;
        return controls;
    }
    for (const handheld::WindowSummary& w : visitor.Windows()) {
        // The device lists handles as 32-bit numbers, so the page's handle is narrowed for the
        // comparison.
        if (w.parent != static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page))) continue;
        HWND control = reinterpret_cast<HWND>(static_cast<uintptr_t>(w.hwnd));
        ControlSeen seen{};
        seen.className = w.className;
        seen.onScreen = RECT{w.rect.left, w.rect.top, w.rect.right, w.rect.bottom};
        // Moves the screen rectangle to the origin: 0,300,240,320 becomes 0,0,240,20, which can be
        // compared with the update rectangle.
        seen.size = RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
        // FALSE keeps the call from erasing the background, and the area still waits for painting
        // afterwards.
        seen.painting = GetUpdateRect(control, &seen.toPaint, FALSE) != 0;
        controls.push_back(seen);
    }
    return controls;
}

std::vector<WPARAM> MainTest::TakeGridRefreshes() {
    // Empties the record, so the next call returns only what has come since.
    return std::exchange(g_Grid.refreshes, {});
}

std::filesystem::path MainTest::Host(const std::u16string& devicePath) const {
    return sonvanetest::HostPathOf(device_, devicePath);
}

std::string MainTest::ReadHostFile(const std::u16string& devicePath) const {
    return sonvanetest::ReadDeviceFile(device_, devicePath);
}

void MainTest::WriteHostFile(const std::u16string& devicePath, const std::string& bytes) const {
    sonvanetest::WriteDeviceFile(device_, devicePath, bytes);
}

std::string MainTest::ConfigBytes() const {
    return ReadHostFile(std::u16string(INSTALL_FOLDER) + u"\\config.dat");
}

std::string MainTest::RecordBytes(const SettingsRecord& record) {
    // The record's memory as it stands, padding included, for comparison with a file image.
    return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

std::string MainTest::DescribeSwitches(const std::string& bytes) {
    std::ostringstream out;
    out << bytes.size() << " bytes, switches";
    // Stops at the end of a short image, so a truncated file can be described too.
    for (size_t i = 0; i < SETTINGS_COUNT && i < bytes.size(); ++i) {
        // Through unsigned char first, so that a byte of 0xFF prints as 255 and not as -1. The
        // bytes 1 and 0 alone give "2 bytes, switches 1 0".
        out << ' ' << static_cast<int>(static_cast<unsigned char>(bytes[i]));
    }
    return out.str();
}

std::optional<DWORD> MainTest::RegDword(HKEY root, const WCHAR* key, const WCHAR* name) {
    return sonvanetest::ReadRegDword(root, key, name);
}

std::optional<std::u16string> MainTest::RegText(HKEY root, const WCHAR* key, const WCHAR* name) {
    return sonvanetest::ReadRegText(root, key, name);
}

std::unique_ptr<StandInMonitor> MainTest::StartMonitor() {
    return std::make_unique<StandInMonitor>();
}

}  // namespace maintest
