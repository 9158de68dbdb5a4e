// The host window and clock of the control tests.
#include "controls_fixture.h"

namespace controlstest {
namespace {

// Stands in for the application around a control under test: a parent window that notes what its
// controls send, and a clock that moves only when a test sets it. The notes, the handler and the
// tick count are shared by the whole process, so SetUp resets them for each test, and TearDown
// takes the fake clock out again.
DWORD g_ticks = 0;
DWORD FakeTicks() {
    return g_ticks;
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        Notice notice{header->code, 0, nullptr};
        if (header->code == TVN_SELCHANGINGW || header->code == TVN_SELCHANGEDW ||
            header->code == TVN_ITEMEXPANDINGW || header->code == TVN_ITEMEXPANDEDW) {
            const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            notice.action = change->action;
            notice.item = change->itemNew.hItem;
        }
        Notices().push_back(notice);
        // The notice is already recorded when the handler runs, so a handler finds its own call
        // last in Notices(). Without a handler the host answers 0.
        return NotifyHandler() ? NotifyHandler()(*header) : 0;
    }
    if (msg == WM_COMMAND) {
        Commands().push_back(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

std::vector<Notice>& Notices() {
    static std::vector<Notice> notices;
    return notices;
}
std::vector<WPARAM>& Commands() {
    static std::vector<WPARAM> commands;
    return commands;
}
std::function<LRESULT(const NMHDR&)>& NotifyHandler() {
    static std::function<LRESULT(const NMHDR&)> handler;
    return handler;
}

void SetTicks(DWORD ticks) {
    g_ticks = ticks;
}

void ControlTest::SetUp() {
    ASSERT_TRUE(device_.ok()) << device_.error();
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = u"ControlHost";
    RegisterClassW(&wc);
    host_ = CreateWindowExW(0, u"ControlHost", u"Host", WS_VISIBLE, 0, 0, 240, 320, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    Notices().clear();
    Commands().clear();
    NotifyHandler() = nullptr;
    g_ticks = 10000;
    ce::SetTickSource(FakeTicks);
}

void ControlTest::TearDown() {
    ce::SetTickSource(nullptr);
    NotifyHandler() = nullptr;
    // TearDown also runs after a SetUp that failed, when there may be no window.
    if (host_ != nullptr) DestroyWindow(host_);
}

}  // namespace controlstest
