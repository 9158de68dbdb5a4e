// Messages between processes (the child of a fork is a second device process with its own
// connection): mutual sends, a target process that dies while the sender waits, registered
// message numbers, and FindWindowW over windows of another process.
#include "window_fixture.h"

#include "client/kernel/named_object_backend.h"

#include <ce/threads.h>
#include <ce/wstring.h>

using namespace windowtest;

namespace {

class CrossProcess : public WindowTest {};

LRESULT CALLBACK EchoPlusOne(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER) {
        // While the other process waits for this answer, ask it something back.
        HWND back = reinterpret_cast<HWND>(wParam);
        return SendMessageW(back, WM_USER + 1, 0, 0) + 1;
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(CrossProcess, ProcessesSendingToEachOtherAtOnceDoNotDeadlock) {
    auto answer = +[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER + 1) return 10;
        if (m == WM_USER + 2) return 20;
        return DefWindowProcW(h, m, w, l);
    };
    RegisterRecordingClass(u"Parent", answer);
    HWND parent = MakeWindow(u"P", 0, nullptr, u"Parent");
    ASSERT_NE(parent, nullptr);

    pid_t child = Child([] {
        RegisterRecordingClass(u"ChildEcho", EchoPlusOne);
        HWND mine = MakeWindow(u"C", 0, nullptr, u"ChildEcho");
        HWND theirs = FindWindowW(u"Parent", nullptr);
        // Send to the parent while the parent sends to us: each handles the other's request
        // while it waits for its own answer.
        LRESULT got = SendMessageW(theirs, WM_USER + 2, 0, 0);
        RunThreadLoop();
        return got == 20 && mine != nullptr ? 0 : 1;
    });
    HWND childWindow = AwaitWindow(u"ChildEcho");
    EXPECT_EQ(SendMessageW(childWindow, WM_USER, reinterpret_cast<WPARAM>(parent), 0), 11);
    PostMessageW(childWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitCodeWhileHandlingSends(child), 0);
}

TEST_F(CrossProcess, NamedEventMadeBeforeAnyOtherServerCallIsShared) {
    // As in a program whose first server call makes a named event: no backend yet.
    ce_SetNamedObjectBackend(nullptr);
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, u"test/FirstServerCall");
    ASSERT_NE(made, nullptr);
    pid_t child = Child([] {
        HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"test/FirstServerCall");
        return opened != nullptr && SetEvent(opened) ? 0 : 1;
    });
    EXPECT_EQ(ExitCode(child), 0);
    // Set by the other process: only a server event shows it here.
    EXPECT_EQ(WaitForSingleObject(made, 0), WAIT_OBJECT_0);
    CloseHandle(made);
}

TEST_F(CrossProcess, TargetProcessDyingWhileTheSenderWaitsGivesZero) {
    pid_t child = Child([] {
        RegisterRecordingClass(u"Dies", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_USER) _exit(0);  // gone without answering
            return DefWindowProcW(h, m, w, l);
        });
        MakeWindow(u"D", 0, nullptr, u"Dies");
        RunThreadLoop();
        return 1;
    });
    HWND target = AwaitWindow(u"Dies");
    EXPECT_EQ(SendMessageW(target, WM_USER, 0, 0), 0);
    EXPECT_EQ(ExitCode(child), 0);
    // Its windows went with its connection.
    EXPECT_FALSE(IsWindow(target));
    EXPECT_EQ(SendMessageW(target, WM_USER, 0, 0), 0);
}

TEST_F(CrossProcess, RegisteredMessagesAreTheSameInEveryProcessWhateverTheCase) {
    UINT here = RegisterWindowMessageW(u"Sonvane.A2DP.SET");
    EXPECT_GE(here, 0xC000u);
    EXPECT_LE(here, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessageW(u"sonvane.a2dp.set"), here);
    EXPECT_NE(RegisterWindowMessageW(u"Sonvane.MONO.SET"), here);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = Child([&] {
        UINT there = RegisterWindowMessageW(u"SONVANE.A2DP.SET");
        return write(pipeFds[1], &there, sizeof there) == sizeof there ? 0 : 1;
    });
    UINT there = 0;
    ASSERT_EQ(read(pipeFds[0], &there, sizeof there), static_cast<ssize_t>(sizeof there));
    EXPECT_EQ(there, here);
    EXPECT_EQ(ExitCode(child), 0);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST_F(CrossProcess, FindWindowMatchesNullsAsAnyAndIgnoresCase) {
    HWND titled = MakeWindow(u"Sonvane", 0, nullptr, u"Rec");
    HWND child = MakeWindow(u"", WS_CHILD, titled, u"Rec", 0, 0, 1, 1);
    ASSERT_NE(child, nullptr);
    HWND status = MakeWindow(u"Status Window", 0, nullptr, u"Other");
    enum Found { kNone, kTitled, kStatus };
    struct Case {
        const WCHAR* cls;
        const WCHAR* title;
        Found expected;
    };
    const Case cases[] = {
        {u"rec", nullptr, kTitled},  // a null title matches any title
        {u"Rec", u"", kNone},        // an empty title only an empty one (a child never counts)
        {u"Rec", u"Sonvane", kTitled},
        {u"Rec", u"sonvane", kTitled},  // titles compare without case
        {u"REC", u"SONVANE", kTitled},
        {u"Rec", u"Sonvane!", kNone},
        {u"Missing", nullptr, kNone},
        {u"", nullptr, kNone},           // no class has an empty name
        {nullptr, u"Sonvane", kTitled},  // a null class matches any class
        {nullptr, u"status WINDOW", kStatus},
        {nullptr, u"Nothing", kNone},
        {u"Other", u"Sonvane", kNone},
    };
    constexpr size_t kCount = sizeof cases / sizeof cases[0];
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t other = Child([&] {
        // Asked from another process: the answers come from the server's records.
        for (const Case& c : cases) {
            HWND found = FindWindowW(c.cls, c.title);
            if (write(pipeFds[1], &found, sizeof found) != sizeof found) return 1;
        }
        return 0;
    });
    HWND answers[kCount];
    for (HWND& a : answers)
        ASSERT_EQ(read(pipeFds[0], &a, sizeof a), static_cast<ssize_t>(sizeof a));
    EXPECT_EQ(ExitCode(other), 0);
    const HWND expected[] = {nullptr, titled, status};
    for (size_t i = 0; i < kCount; ++i) {
        EXPECT_EQ(answers[i], expected[cases[i].expected])
            << "class " << (cases[i].cls ? ce::ToUtf8(cases[i].cls) : "NULL") << ", title "
            << (cases[i].title ? ce::ToUtf8(cases[i].title) : "NULL");
    }
    HWND empty = MakeWindow(u"", 0, nullptr, u"Rec");
    EXPECT_EQ(FindWindowW(u"Rec", u""), empty);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

}  // namespace
