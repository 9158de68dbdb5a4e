// The thread's queue: retrieval order, sends handled while waiting, broadcasts, foreground
// and focus notices, timers on the injectable clock.
#include "automation/automation_client.h"
#include "window_fixture.h"

#include <ce/handheld.h>

#include <atomic>
#include <set>
#include <thread>

using namespace windowtest;

namespace {

// Atomic because the tests run threads of their own beside the main one. It is not set back
// between tests, so a test should add to it and not rely on its value.
std::atomic<DWORD> g_ticks{1000};
DWORD FakeTicks() {
    return g_ticks.load();
}

class MessageOrder : public WindowTest {
  protected:
    // The base class comes first, because the connection needs the root of the running device.
    void SetUp() override {
        WindowTest::SetUp();
        ce::SetTickSource(FakeTicks);
        std::string error;
        ASSERT_TRUE(automation_.Connect(device_.root(), error)) << error;
    }
    void TearDown() override {
        // The fake clock is taken out before the base class ends the device.
        ce::SetTickSource(nullptr);
        WindowTest::TearDown();
    }
    // A connection of its own, through which tests play the stylus, the keyboard and focus changes
    // from outside the thread under test.
    handheld::AutomationClient automation_;
};

// Take() with this list drops other messages, such as those of window creation, so the exact
// comparison does not depend on them.
const std::initializer_list<UINT> kInteresting = {
    WM_SETFOCUS, WM_KILLFOCUS, WM_APP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_QUIT, WM_PAINT, WM_TIMER};

// The messages are produced in a different order from the one expected, so the result shows the
// queue's ranking: sent, posted, input, quit, paint, timer.
TEST_F(MessageOrder, SentPostedInputQuitPaintTimer) {
    HWND top = MakeWindow(u"Top", WS_VISIBLE, nullptr, u"Rec", 0, 26, 100, 100);
    HWND child = MakeWindow(u"Child", WS_CHILD | WS_VISIBLE, top, u"Rec", 50, 50, 20, 20);
    ASSERT_NE(child, nullptr);
    SetTimer(top, 9, 10, nullptr);
    Recorded().Take();

    // A post from another thread; its next request returns only after the post was routed.
    std::thread poster([&] {
        PostMessageW(top, WM_APP, 1, 2);
        IsWindow(top);
    });
    poster.join();
    // Input is given in screen coordinates. The window starts at row 26, so (10, 36) arrives as
    // (10, 10).
    ASSERT_TRUE(automation_.SendInput(proto::kStylusDown, 10, 36, 0));
    ASSERT_TRUE(automation_.SendInput(proto::kStylusUp, 10, 36, 0));
    // Requested after the post and the input, yet its two notices come first, since they are sent
    // messages.
    ASSERT_TRUE(automation_.SetFocus(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(child))));
    // Posted before the queue is read, but held back until the posted messages and the input are
    // gone.
    PostQuitMessage(3);
    // Takes the clock past the 10 ms of the timer, so it is due from the start and still has to
    // come last.
    g_ticks += 20;

    MSG msg;
    // Seven messages are retrieved: one posted, two input, quit, two paints and the timer. The
    // focus notices are handled inside GetMessageW and use up no pass. The limit of 8 keeps a
    // wrong order from looping for ever.
    for (int i = 0; i < 8; ++i) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            // GetMessageW returns 0 for WM_QUIT and it belongs to no window, so it is recorded by
            // hand to keep its place in the list.
            Recorded().Add(Seen{nullptr, WM_QUIT, msg.wParam, 0});
            continue;
        }
        DispatchMessageW(&msg);
        if (msg.message == WM_TIMER) break;
    }
    std::vector<Seen> expected{
        {top, WM_KILLFOCUS, reinterpret_cast<WPARAM>(child), 0},
        {child, WM_SETFOCUS, reinterpret_cast<WPARAM>(top), 0},
        {top, WM_APP, 1, 2},
        {top, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)},
        {top, WM_LBUTTONUP, 0, MAKELPARAM(10, 10)},
        {nullptr, WM_QUIT, 3, 0},
        {top, WM_PAINT, 0, 0},
        {child, WM_PAINT, 0, 0},
        {top, WM_TIMER, 9, 0},
    };
    EXPECT_EQ(Recorded().Take(kInteresting), expected);
    // The position stays that of the last input, in screen coordinates, although paint and timer
    // messages were retrieved after it.
    EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELONG(10, 36)));
}

// The first peek must leave the message for the second, and the second must take it, so that the
// third finds nothing.
TEST_F(MessageOrder, PeekWithoutRemoveLeavesTheMessage) {
    HWND hwnd = MakeWindow(u"W", 0);
    PostMessageW(hwnd, WM_APP, 5, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
}

TEST_F(MessageOrder, TimersFollowTheInjectedClock) {
    HWND hwnd = MakeWindow(u"W", 0);
    ASSERT_EQ(SetTimer(hwnd, 4, 100, nullptr), 4u);
    MSG msg;
    // One millisecond short of the period of 100; the next step makes it due.
    g_ticks += 99;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    g_ticks += 1;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 4);
    // The period starts again at retrieval; nothing piles up in the queue.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    // Two and a half periods pass and still a single message comes: missed periods are not made
    // up.
    g_ticks += 250;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    ASSERT_TRUE(KillTimer(hwnd, 4));
    g_ticks += 1000;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    // The timer is already gone, so a second KillTimer fails.
    EXPECT_FALSE(KillTimer(hwnd, 4));
}

TEST_F(MessageOrder, TranslateMakesCharactersOfPrintableKeysOnly) {
    HWND hwnd = MakeWindow(u"W", WS_VISIBLE);
    struct Case {
        // 'A' gives a small 'a' because no shift key is down. The arrow and function keys make no
        // character.
        UINT key;
        WPARAM ch;  // 0: no character
    } cases[] = {{'A', 'a'}, {'7', '7'}, {VK_SPACE, ' '}, {VK_LEFT, 0}, {VK_F1, 0}};
    for (const Case& c : cases) {
        MSG down{hwnd, WM_KEYDOWN, c.key, 1, 0, {}};
        // The return value must agree with the queue: true just when a WM_CHAR was posted.
        EXPECT_EQ(TranslateMessage(&down), c.ch != 0) << c.key;
        MSG msg;
        bool got = PeekMessageW(&msg, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE);
        EXPECT_EQ(got, c.ch != 0) << c.key;
        // Without a message msg was not filled in, so it is read on success alone.
        if (got) {
            EXPECT_EQ(msg.wParam, c.ch);
        }
    }
}

TEST_F(MessageOrder, SenderHandlesSentMessagesButNotPostedOnesWhileItWaits) {
    HWND mine = MakeWindow(u"Mine", 0);
    std::atomic<HWND> theirs{nullptr};
    std::thread other([&] {
        HWND w = MakeWindow(u"Theirs", 0);
        // Replaced from the thread that owns the window, before the handle is handed over below.
        SetWindowLongW(w, GWL_WNDPROC,
                       reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) {
                           if (m == WM_DESTROY) PostQuitMessage(0);
                           if (m == WM_USER) {
                               HWND back = reinterpret_cast<HWND>(wp);
                               // Posted before the send on the next line, so the post would be
                               // seen first if a waiting sender handled posted messages.
                               PostMessageW(back, WM_APP, 0, 0);
                               return SendMessageW(back, WM_USER + 1, 0, 0) + 1;
                           }
                           return DefWindowProcW(h, m, wp, lp);
                       }));
        // Stored once the new procedure is in place; the main thread spins on this value, so its
        // send cannot meet the old procedure.
        theirs = w;
        RunThreadLoop();
    });
    while (theirs.load() == nullptr) std::this_thread::yield();
    Recorded().Take();

    // Records like the usual procedure, then answers 41. The other thread adds 1, so the outer
    // send returns 42, which proves that the inner send was answered during the wait.
    auto answerFromMine = +[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        RecordingProc(h, m, wp, lp);
        return m == WM_USER + 1 ? 41 : 0;
    };
    SetWindowLongW(mine, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(answerFromMine));
    EXPECT_EQ(SendMessageW(theirs, WM_USER, reinterpret_cast<WPARAM>(mine), 0), 42);
    std::vector<Seen> during{{mine, WM_USER + 1, 0, 0}};
    EXPECT_EQ(Recorded().Take(), during);
    Drain();  // the posted message waited for the loop
    std::vector<Seen> after{{mine, WM_APP, 0, 0}};
    EXPECT_EQ(Recorded().Take(), after);

    // Closing destroys the window, WM_DESTROY posts the quit message and the loop ends; without
    // this the join would not return.
    PostMessageW(theirs, WM_CLOSE, 0, 0);
    other.join();
}

// Covers a destroyed window, a null handle and a number that belongs to no window. A send answers
// 0 and a post reports failure, and neither blocks.
TEST_F(MessageOrder, SendToAMissingWindowGivesZero) {
    HWND hwnd = MakeWindow(u"Gone", 0);
    DestroyWindow(hwnd);
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
    EXPECT_EQ(SendMessageW(nullptr, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
    EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(uintptr_t{0x7FFFFFF0}), WM_USER, 0, 0));
}

TEST_F(MessageOrder, BroadcastReachesTopLevelWindowsOnly) {
    HWND a = MakeWindow(u"A", 0);
    HWND b = MakeWindow(u"B", WS_VISIBLE);
    HWND child = MakeWindow(u"C", WS_CHILD, a, u"Rec", 0, 0, 5, 5);
    ASSERT_NE(child, nullptr);
    std::atomic<HWND> other{nullptr};
    std::thread thread([&] {
        // A top-level window of a second thread, to show that a broadcast is not limited to the
        // caller's windows.
        other = MakeWindow(u"Other", 0, nullptr, u"RecQuit");
        RunThreadLoop();
    });
    while (other.load() == nullptr) std::this_thread::yield();
    Recorded().Take();

    SendMessageW(HWND_BROADCAST, WM_APP + 7, 1, 2);
    auto sent = Recorded().Take({WM_APP + 7});
    std::set<HWND> reached;
    for (const Seen& s : sent) reached.insert(s.hwnd);
    EXPECT_EQ(reached, (std::set<HWND>{a, b, other.load()}));
    // The set shows which windows were reached, the count that each was reached once. The sent
    // broadcast is complete on return, so no drain is needed, even for the other thread's window.
    EXPECT_EQ(sent.size(), 3u);

    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, WM_APP + 8, 0, 0));
    // A request the server answers: the broadcast it routed before has arrived by then (own
    // windows answer IsWindow locally, so that would not wait for anything).
    FindWindowW(u"RecQuit", nullptr);
    Drain();
    auto posted = Recorded().Take({WM_APP + 8});
    std::set<HWND> mine;
    for (const Seen& s : posted) {
        if (s.hwnd != other.load()) mine.insert(s.hwnd);  // the other thread runs its own copy
    }
    EXPECT_EQ(mine, (std::set<HWND>{a, b}));

    PostMessageW(other, WM_CLOSE, 0, 0);
    thread.join();
}

TEST_F(MessageOrder, ForegroundIgnoresBitZeroAndNotifiesOnlyOnChange) {
    HWND first = MakeWindow(u"First", WS_VISIBLE);
    HWND second = MakeWindow(u"Second", WS_VISIBLE);
    // The visible window made last has both the foreground and the focus.
    EXPECT_EQ(GetForegroundWindow(), second);
    EXPECT_EQ(GetFocus(), second);
    Recorded().Take();

    // A handle with its lowest bit set must be taken for the window itself.
    HWND withBit = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(first) | 1);
    ASSERT_TRUE(SetForegroundWindow(withBit));
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_EQ(GetFocus(), first);
    std::vector<Seen> expected{
        {second, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(first)},
        {first, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(second)},
        {second, WM_KILLFOCUS, reinterpret_cast<WPARAM>(first), 0},
        {first, WM_SETFOCUS, reinterpret_cast<WPARAM>(second), 0},
    };
    // The old window hears first in each pair, activation comes before focus, and each message
    // names the window on the other side.
    EXPECT_EQ(Recorded().Take({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}), expected);

    ASSERT_TRUE(SetForegroundWindow(first));
    EXPECT_TRUE(Recorded().Take({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}).empty());

    // Destroying the active window activates the next one in z-order.
    DestroyWindow(first);
    EXPECT_EQ(GetForegroundWindow(), second);
}

// The point (130, 30) lies inside the right window throughout, so capture alone decides who gets
// the stylus.
TEST_F(MessageOrder, CaptureTakesTheStylusOutsideTheWindow) {
    HWND left = MakeWindow(u"L", WS_VISIBLE, nullptr, u"Rec", 0, 26, 100, 100);
    HWND right = MakeWindow(u"R", WS_VISIBLE, nullptr, u"Rec", 120, 26, 100, 100);
    Recorded().Take();
    EXPECT_EQ(SetCapture(left), nullptr);
    EXPECT_EQ(GetCapture(), left);
    ASSERT_TRUE(automation_.SendInput(proto::kStylusMove, 130, 30, 0));
    // Released before the queue is read, yet the move still belongs to the left window: the target
    // is settled when the input arrives and not when it is retrieved.
    ASSERT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_TRUE(automation_.SendInput(proto::kStylusDown, 130, 30, 0));
    Drain();
    // Client coordinates may lie outside the window: 130 - 0 and 30 - 26 give (130, 4) for the
    // left one, 100 pixels wide. For the right one, 130 - 120 gives (10, 4).
    std::vector<Seen> expected{{left, WM_MOUSEMOVE, 0, MAKELPARAM(130, 4)},
                               {right, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 4)}};
    EXPECT_EQ(Recorded().Take({WM_MOUSEMOVE, WM_LBUTTONDOWN}), expected);
}

TEST_F(MessageOrder, KeysGoToTheFocusWindow) {
    HWND top = MakeWindow(u"Top", WS_VISIBLE);
    HWND edit = MakeWindow(u"Edit", WS_CHILD | WS_VISIBLE, top, u"Rec", 0, 0, 10, 10);
    SetFocus(edit);
    Recorded().Take();
    ASSERT_TRUE(automation_.SendInput(proto::kKeyDown, 0, 0, 'Q'));
    ASSERT_TRUE(automation_.SendInput(proto::kKeyUp, 0, 0, 'Q'));
    // A character without a key, so no key down or key up may appear around it.
    ASSERT_TRUE(automation_.SendInput(proto::kChar, 0, 0, u'!'));
    Drain();
    // The 'q' made from the key press comes before the key up, although both key inputs were sent
    // before the queue was read. In 0xC0000001 the two top bits mark a key that was down and is
    // being released; the 1 is the repeat count.
    std::vector<Seen> expected{{edit, WM_KEYDOWN, 'Q', 1},
                               {edit, WM_CHAR, 'q', 1},
                               {edit, WM_KEYUP, 'Q', static_cast<LPARAM>(0xC0000001)},
                               {edit, WM_CHAR, '!', 1}};
    EXPECT_EQ(Recorded().Take({WM_KEYDOWN, WM_KEYUP, WM_CHAR}), expected);
}

TEST_F(MessageOrder, DestroyingAnotherThreadsWindowFails) {
    std::atomic<HWND> theirs{nullptr};
    std::thread other([&] {
        theirs = MakeWindow(u"Theirs", 0, nullptr, u"RecQuit");
        RunThreadLoop();
    });
    while (theirs.load() == nullptr) std::this_thread::yield();
    // A window can be destroyed by its own thread alone; the failed call must leave it as it was.
    EXPECT_FALSE(DestroyWindow(theirs));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(theirs));
    // The way to end it is to ask its thread.
    PostMessageW(theirs, WM_CLOSE, 0, 0);
    other.join();
    EXPECT_FALSE(IsWindow(theirs));
}

}  // namespace

namespace {

// The list holds hidden and child windows too, with the parent ahead of its child.
TEST_F(MessageOrder, AutomationListsWindowsFromTheServerRecords) {
    HWND top = MakeWindow(u"Grid", WS_VISIBLE, nullptr, u"Rec", 0, 26, 240, 294);
    HWND child = MakeWindow(u"Cell", WS_CHILD, top, u"Rec", 10, 10, 20, 20);
    auto windows = automation_.Windows();
    ASSERT_EQ(windows.size(), 2u);
    const handheld::WindowSummary& t = windows[0];
    EXPECT_EQ(t.hwnd, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(top)));
    EXPECT_EQ(t.className, u"Rec");
    EXPECT_EQ(t.title, u"Grid");
    EXPECT_EQ(t.pid, getpid());
    EXPECT_EQ(t.rect.top, 26);
    // 26 + 294 = 320: bottom is the edge position, not the height.
    EXPECT_EQ(t.rect.bottom, 320);
    EXPECT_TRUE(t.visible);
    const handheld::WindowSummary& c = windows[1];
    EXPECT_EQ(c.parent, t.hwnd);
    EXPECT_EQ(c.rect.left, 10);
    // Rectangles are in screen coordinates even for a child: 26 + 10 = 36.
    EXPECT_EQ(c.rect.top, 36);
    EXPECT_FALSE(c.visible);
    EXPECT_EQ(automation_.FindWindow(u"REC", nullptr), t.hwnd);
    DestroyWindow(child);
    // The record must be gone as soon as DestroyWindow has returned.
    EXPECT_EQ(automation_.Windows().size(), 1u);
}

}  // namespace
