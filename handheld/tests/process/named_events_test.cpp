// Named events kept by the device server: names, opening, signalling, pulses and waits, seen
// from several threads (each with its own connection) and from another process; and waits that
// mix them with objects of the process (unnamed events, threads).
#include "automation/automation_client.h"
#include "client/kernel/kernel_object.h"
#include "tests/support/in_process_device.h"

#include <ce/threads.h>
#include <ce/window.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Not one of the Bluetooth stack's events, which the device keeps for its whole life.
constexpr const WCHAR* kHardware = u"system/events/test/HardwareChange";

class NamedEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        RegisterWindowMessageW(u"connect");  // the first call opens the device connection
        std::string error;
        ASSERT_TRUE(automation_.Connect(device_.root(), error)) << error;
    }
    // Threads blocked in a wait on the named event, as the server sees them.
    size_t Waiters(const WCHAR* name) {
        size_t count = 0;
        EXPECT_TRUE(automation_.EventWaiters(name, count));
        return count;
    }
    void AwaitWaiters(const WCHAR* name, size_t count) {
        while (Waiters(name) < count) std::this_thread::yield();
    }

    handheld::InProcessDevice device_;
    handheld::AutomationClient automation_;
};

TEST_F(NamedEvents, OpenFindsOnlyExistingEventsByExactName) {
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, kHardware), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    HANDLE created = CreateEventW(nullptr, TRUE, FALSE, kHardware);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE again = CreateEventW(nullptr, FALSE, TRUE, kHardware);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Names are case-sensitive.
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"system/events/test/hardwarechange"), nullptr);
    HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, kHardware);
    ASSERT_NE(opened, nullptr);

    // One event behind all three handles: the second creation kept the first one's settings.
    EXPECT_EQ(WaitForSingleObject(opened, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(SetEvent(created));
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);  // manual reset: still set
    ASSERT_TRUE(ResetEvent(opened));
    EXPECT_EQ(WaitForSingleObject(created, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(created, 5), static_cast<DWORD>(WAIT_TIMEOUT));

    CloseHandle(created);
    CloseHandle(again);
    CloseHandle(opened);
    // The last handle closed: the event is gone.
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, kHardware), nullptr);
}

TEST_F(NamedEvents, PulseWakesOnlyTheThreadsWaitingAtThatMoment) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, kHardware);
    ASSERT_NE(event, nullptr);
    constexpr int kWatchers = 3;
    std::atomic<int> woken{0};
    std::vector<std::thread> watchers;
    for (int i = 0; i < kWatchers; ++i) {
        watchers.emplace_back([&] {
            HANDLE mine = OpenEventW(EVENT_ALL_ACCESS, FALSE, kHardware);
            if (WaitForSingleObject(mine, INFINITE) == WAIT_OBJECT_0) ++woken;
            CloseHandle(mine);
        });
    }
    AwaitWaiters(kHardware, kWatchers);
    ASSERT_TRUE(PulseEvent(event));
    for (auto& t : watchers) t.join();
    EXPECT_EQ(woken.load(), kWatchers);
    // The pulse left the event non-signalled: a later waiter is not woken by it.
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(Waiters(kHardware), 0u);
    CloseHandle(event);
}

TEST_F(NamedEvents, AutoResetSetReleasesOneWaiterAtATime) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"one.at.a.time");
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            HANDLE mine = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"one.at.a.time");
            if (WaitForSingleObject(mine, INFINITE) == WAIT_OBJECT_0) ++woken;
            CloseHandle(mine);
        });
    }
    AwaitWaiters(u"one.at.a.time", 2);
    ASSERT_TRUE(SetEvent(event));
    AwaitWaiters(u"one.at.a.time", 1);  // exactly one left waiting
    EXPECT_EQ(Waiters(u"one.at.a.time"), 1u);
    ASSERT_TRUE(SetEvent(event));
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken.load(), 2);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(event);
}

TEST_F(NamedEvents, WaitForSeveralReportsWhichOne) {
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, u"a");
    HANDLE b = CreateEventW(nullptr, TRUE, FALSE, u"b");
    HANDLE both[] = {a, b};
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    CloseHandle(a);
    CloseHandle(b);
}

TEST_F(NamedEvents, AnotherProcessSignalsTheSameEvent) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, kHardware);
    ASSERT_NE(event, nullptr);
    pid_t child = fork();
    if (child == 0) {
        // The child is a separate device process with its own connection.
        ce::ResetWindowClient();
        HANDLE theirs = OpenEventW(EVENT_ALL_ACCESS, FALSE, kHardware);
        _exit(theirs != nullptr && SetEvent(theirs) ? 0 : 1);
    }
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    CloseHandle(event);
}

// ---- waits that mix named events with objects of the process ---------------------------------

// A thread waiting for any of handles without a time-out; result() is its answer once joined.
class MixedWait {
  public:
    explicit MixedWait(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        thread_ = std::thread([this] {
            result_ = WaitForMultipleObjects(static_cast<DWORD>(handles_.size()), handles_.data(),
                                             FALSE, INFINITE);
        });
    }
    DWORD result() {
        thread_.join();
        return result_;
    }

  private:
    std::vector<HANDLE> handles_;
    std::thread thread_;
    DWORD result_ = WAIT_FAILED;
};

TEST_F(NamedEvents, AMixedWaitSeesAPulseOfTheNamedEvent) {
    for (bool namedFirst : {true, false}) {
        HANDLE named = CreateEventW(nullptr, TRUE, FALSE, kHardware);
        HANDLE local = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        MixedWait wait(namedFirst ? std::vector{named, local} : std::vector{local, named});
        AwaitWaiters(kHardware, 1);
        ASSERT_TRUE(PulseEvent(named));
        EXPECT_EQ(wait.result(), WAIT_OBJECT_0 + (namedFirst ? 0 : 1)) << namedFirst;
        EXPECT_EQ(WaitForSingleObject(named, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        CloseHandle(local);
        CloseHandle(named);
    }
}

TEST_F(NamedEvents, AMixedWaitTakesTheLowestSignalledIndexAndOnlyThatObject) {
    // Objects of a wait by kind: 'L' an auto-reset event of the process, 'N' an auto-reset named
    // event; upper case signalled before the wait, lower case not.
    struct Case {
        const char* objects;
        DWORD expected;
    };
    const Case cases[] = {
        {"LN", 0}, {"NL", 0}, {"lN", 1}, {"nL", 1}, {"nLN", 1}, {"lNL", 1}, {"nlN", 2},
    };
    for (const Case& c : cases) {
        std::vector<HANDLE> handles;
        std::vector<bool> signalled;
        for (const char* kind = c.objects; *kind != 0; ++kind) {
            bool named = *kind == 'N' || *kind == 'n';
            std::u16string name = u"mixed." + std::u16string(1, u'0' + handles.size());
            HANDLE h = CreateEventW(nullptr, FALSE, FALSE, named ? name.c_str() : nullptr);
            signalled.push_back(*kind == 'N' || *kind == 'L');
            if (signalled.back()) SetEvent(h);
            handles.push_back(h);
        }
        EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                         INFINITE),
                  WAIT_OBJECT_0 + c.expected)
            << c.objects;
        // Only the object answered was taken.
        for (size_t i = 0; i < handles.size(); ++i) {
            bool still = signalled[i] && i != c.expected;
            EXPECT_EQ(WaitForSingleObject(handles[i], 0), still ? WAIT_OBJECT_0 : WAIT_TIMEOUT)
                << c.objects << " object " << i;
            CloseHandle(handles[i]);
        }
    }
}

DWORD WINAPI EndWhenSet(LPVOID event) {
    return WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
}

TEST_F(NamedEvents, AChangeOfALocalObjectEndsAMixedWaitBlockedOnTheServer) {
    enum Change { kSet, kPulse, kThreadEnds };
    for (Change change : {kSet, kPulse, kThreadEnds}) {
        HANDLE named = CreateEventW(nullptr, FALSE, FALSE, kHardware);
        HANDLE local = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE thread = CreateThread(nullptr, 0, EndWhenSet, local, 0, nullptr);
        MixedWait wait({named, change == kThreadEnds ? thread : local});
        AwaitWaiters(kHardware, 1);
        if (change == kPulse) {
            // The pulse must reach the waiting thread, as it reaches any waiter of the event.
            std::shared_ptr<ce::kernel::Object> object = ce::kernel::Find(local);
            for (;;) {
                std::lock_guard<std::mutex> lock(ce::kernel::KernelLock());
                if (object->waiters.size() == 2) break;  // the thread and the mixed wait
                std::this_thread::yield();
            }
            PulseEvent(local);
        } else {
            SetEvent(local);
        }
        EXPECT_EQ(wait.result(), WAIT_OBJECT_0 + 1) << change;
        // The server's wait was given up, and the named event not taken.
        EXPECT_EQ(Waiters(kHardware), 0u) << change;
        SetEvent(named);
        EXPECT_EQ(WaitForSingleObject(named, 0), WAIT_OBJECT_0) << change;
        SetEvent(local);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        CloseHandle(local);
        CloseHandle(named);
    }
}

TEST_F(NamedEvents, AMixedWaitRunsOutOfTime) {
    HANDLE named = CreateEventW(nullptr, FALSE, FALSE, kHardware);
    HANDLE local = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE both[] = {local, named};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(Waiters(kHardware), 0u);
    CloseHandle(local);
    CloseHandle(named);
}

}  // namespace
