// Posted messages: thread messages (PostMessageW with no window, PostThreadMessageW to a thread
// of this process or of another one), unknown thread ids, posts dropped with their window, a
// post followed by a send, and full queues.
#include "window_fixture.h"

#include <ce/threads.h>

#include <atomic>
#include <cstddef>
#include <future>
#include <string>
#include <thread>

using namespace windowtest;

namespace {

class PostedMessages : public WindowTest {};

constexpr UINT kThreadMessage = WM_APP;
constexpr UINT kWindowMessage = WM_APP + 1;
constexpr size_t kQueueLimit = 10000;  // posted messages a thread's queue holds

// What a thread that owns window `mine` finds once a thread message and then a message for
// `mine` were posted to it, in that order: 0 when every rule held, else the number of the
// first broken one.
int CheckThreadMessageRetrieval(HWND mine) {
    MSG msg{};
    // A window filter skips the thread message that came first.
    if (GetMessageW(&msg, mine, 0, 0) <= 0 || msg.message != kWindowMessage) return 1;
    if (PeekMessageW(&msg, mine, 0, 0, PM_REMOVE)) return 2;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return 3;
    if (msg.hwnd != nullptr || msg.message != kThreadMessage || msg.wParam != 5 ||
        msg.lParam != 6) {
        return 4;
    }
    Recorded().Take();
    // No window procedure runs for it.
    if (DispatchMessageW(&msg) != 0 || !Recorded().Take().empty()) return 5;
    return 0;
}

TEST_F(PostedMessages, PostMessageWithNoWindowGoesToTheCallingThreadsQueue) {
    HWND mine = MakeWindow(u"Mine", 0);
    ASSERT_TRUE(PostMessageW(nullptr, kThreadMessage, 5, 6));
    ASSERT_TRUE(PostMessageW(mine, kWindowMessage, 0, 0));
    EXPECT_EQ(CheckThreadMessageRetrieval(mine), 0);
}

TEST_F(PostedMessages, PostThreadMessageReachesAnotherThreadOfThisProcess) {
    std::promise<std::pair<DWORD, HWND>> ready;
    std::atomic<int> broken{-1};
    std::thread target([&] {
        HWND mine = MakeWindow(u"Target", 0);  // the thread has a queue from here on
        ready.set_value({GetCurrentThreadId(), mine});
        broken = CheckThreadMessageRetrieval(mine);
    });
    auto [threadId, window] = ready.get_future().get();
    EXPECT_TRUE(PostThreadMessageW(threadId, kThreadMessage, 5, 6));
    EXPECT_TRUE(PostMessageW(window, kWindowMessage, 0, 0));
    target.join();
    EXPECT_EQ(broken, 0);
}

TEST_F(PostedMessages, PostThreadMessageReachesAThreadOfAnotherProcess) {
    pid_t child = Child([] {
        RegisterRecordingClass(u"ThreadTarget");
        HWND mine = MakeWindow(u"T", 0, nullptr, u"ThreadTarget");
        return CheckThreadMessageRetrieval(mine);
    });
    HWND window = AwaitWindow(u"ThreadTarget");
    DWORD threadId = GetWindowThreadProcessId(window, nullptr);
    ASSERT_NE(threadId, 0u);
    // A pointer reaches no other process.
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageW(threadId, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
    EXPECT_TRUE(PostThreadMessageW(threadId, kThreadMessage, 5, 6));
    EXPECT_TRUE(PostMessageW(window, kWindowMessage, 0, 0));
    EXPECT_EQ(ExitCode(child), 0);
}

TEST_F(PostedMessages, AnUnknownThreadOrOneWithoutAQueueIsRefused) {
    std::promise<DWORD> started;
    std::promise<void> release;
    std::thread queueless([&] {
        started.set_value(GetCurrentThreadId());  // calls no window or message function
        release.get_future().wait();
    });
    DWORD withoutQueue = started.get_future().get();

    for (DWORD threadId : {DWORD{0}, withoutQueue, DWORD{0xFFFFFFF0u}}) {
        SetLastError(0);
        EXPECT_FALSE(PostThreadMessageW(threadId, kThreadMessage, 0, 0)) << threadId;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID)) << threadId;
    }
    release.set_value();
    queueless.join();
}

// Who posts to a window of this thread before it is destroyed.
enum class Poster { kThisThread, kAnotherThread, kAnotherProcess };

class PostsOfADestroyedWindow : public PostedMessages,
                                public ::testing::WithParamInterface<Poster> {};

TEST_P(PostsOfADestroyedWindow, AreNeverRetrieved) {
    HWND doomed = MakeWindow(u"Doomed", 0);
    HWND kept = MakeWindow(u"Kept", 0);
    // Each poster makes a request after its post: by its answer the post has been routed.
    auto post = [doomed] {
        PostMessageW(doomed, kWindowMessage, 1, 0);
        return IsWindow(doomed) ? 0 : 1;
    };
    switch (GetParam()) {
        case Poster::kThisThread:
            post();
            break;
        case Poster::kAnotherThread:
            std::thread(post).join();
            break;
        case Poster::kAnotherProcess:
            ASSERT_EQ(ExitCode(Child(post)), 0);
            break;
    }
    PostMessageW(kept, kWindowMessage, 2, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, doomed, 0, 0, PM_NOREMOVE));  // it is in the queue now

    ASSERT_TRUE(DestroyWindow(doomed));
    std::vector<Seen> retrieved;
    while (PeekMessageW(&msg, nullptr, kWindowMessage, kWindowMessage, PM_REMOVE)) {
        retrieved.push_back(Seen{msg.hwnd, msg.message, msg.wParam, msg.lParam});
    }
    EXPECT_EQ(retrieved, (std::vector<Seen>{{kept, kWindowMessage, 2, 0}}));
}

std::string PosterName(const ::testing::TestParamInfo<Poster>& info) {
    switch (info.param) {
        case Poster::kThisThread:
            return "ThisThread";
        case Poster::kAnotherThread:
            return "AnotherThread";
        case Poster::kAnotherProcess:
            return "AnotherProcess";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Posters, PostsOfADestroyedWindow,
                         ::testing::Values(Poster::kThisThread, Poster::kAnotherThread,
                                           Poster::kAnotherProcess),
                         PosterName);

TEST_F(PostedMessages, APostFollowedByASendArrivesFirst) {
    // The send's handler takes what is queued: the last post must be there already.
    RegisterRecordingClass(u"Ordered", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != WM_USER) return DefWindowProcW(h, m, w, l);
        MSG queued;
        LRESULT found = FALSE;
        while (PeekMessageW(&queued, h, kWindowMessage, kWindowMessage, PM_REMOVE)) {
            found = queued.wParam == w;
        }
        return found;
    });
    HWND target = MakeWindow(u"O", 0, nullptr, u"Ordered");
    pid_t child = Child([target] {
        int outOfOrder = 0;
        for (WPARAM i = 0; i < 50; ++i) {
            PostMessageW(target, kWindowMessage, i, 0);
            if (SendMessageW(target, WM_USER, i, 0) != TRUE) ++outOfOrder;
        }
        return outOfOrder;
    });
    EXPECT_EQ(ExitCodeWhileHandlingSends(child), 0);
}

// The server sends a burst of posts for one thread as batches: every post arrives, in the order
// posted, with its window and its parameters.
TEST_F(PostedMessages, ABurstOfPostsFromAnotherProcessArrivesWholeAndInOrder) {
    HWND first = MakeWindow(u"First", 0);
    HWND second = MakeWindow(u"Second", 0);
    constexpr int kPosts = 1000;
    auto postOf = [&](int i) {
        return Seen{i % 3 == 0 ? second : first, kWindowMessage, static_cast<WPARAM>(i),
                    static_cast<LPARAM>(-3 * i)};
    };
    pid_t child = Child([&] {
        int failed = 0;
        for (int i = 0; i < kPosts; ++i) {
            Seen post = postOf(i);
            failed += PostMessageW(post.hwnd, post.msg, post.wParam, post.lParam) ? 0 : 1;
        }
        // Answered only once this thread has read every post before it.
        SendMessageW(first, WM_USER, 0, 0);
        return failed;
    });
    ASSERT_EQ(ExitCodeWhileHandlingSends(child), 0);

    std::vector<Seen> expected;
    for (int i = 0; i < kPosts; ++i) expected.push_back(postOf(i));
    std::vector<Seen> retrieved;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, kWindowMessage, kWindowMessage, PM_REMOVE)) {
        retrieved.push_back(Seen{msg.hwnd, msg.message, msg.wParam, msg.lParam});
    }
    EXPECT_EQ(retrieved, expected);
}

TEST_F(PostedMessages, TheCallingThreadsFullQueueIsReported) {
    HWND mine = MakeWindow(u"Mine", 0);
    for (size_t i = 0; i < kQueueLimit; ++i) {
        ASSERT_TRUE(PostMessageW(i % 2 ? mine : nullptr, kWindowMessage, i, 0)) << i;
    }
    for (HWND hwnd : {mine, static_cast<HWND>(nullptr)}) {
        SetLastError(0);
        EXPECT_FALSE(PostMessageW(hwnd, kWindowMessage, 0, 0));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    }
    EXPECT_FALSE(PostThreadMessageW(GetCurrentThreadId(), kWindowMessage, 0, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PostMessageW(mine, kWindowMessage, 0, 0));  // room for one again
}

// A thread that stops reading its queue: posts to its window are taken up to the queue's
// limit, then refused with ERROR_NOT_ENOUGH_QUOTA; every post that was taken arrives.
TEST_F(PostedMessages, AnotherThreadsFullQueueIsReportedAndNothingTakenIsLost) {
    RegisterRecordingClass(u"Busy", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER) PostQuitMessage(0);  // sent after the last post
        return DefWindowProcW(h, m, w, l);
    });
    std::promise<HWND> made;
    std::promise<void> resume;
    size_t received = 0;
    std::thread busy([&] {
        made.set_value(MakeWindow(u"B", 0, nullptr, u"Busy"));
        resume.get_future().wait();  // reads nothing meanwhile
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) received += msg.message == WM_APP;
    });
    HWND target = made.get_future().get();

    size_t taken = 0;
    DWORD refusal = 0;
    for (size_t i = 0; i < 3 * kQueueLimit && refusal == 0; ++i) {
        if (PostMessageW(target, WM_APP, i, 0)) {
            ++taken;
        } else {
            refusal = GetLastError();
        }
    }
    EXPECT_EQ(refusal, static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    EXPECT_GE(taken, kQueueLimit);

    resume.set_value();
    SendMessageW(target, WM_USER, 0, 0);
    busy.join();
    EXPECT_EQ(received, taken);
}

}  // namespace
