// Events and waits: manual and automatic reset, the pulse rule, waiting for several objects,
// named events inside the process and through a device backend.
#include <ce/threads.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "client/kernel/kernel_object.h"

namespace {

// Blocks until `count` threads are waiting on the event, by looking at its waiters: the test
// then knows the pulse reaches them and need not sleep.
void AwaitWaiters(HANDLE event, size_t count) {
    // The shared pointer keeps the object alive for the whole loop, whatever becomes of the handle
    // meanwhile.
    std::shared_ptr<ce::kernel::Object> object = ce::kernel::Find(event);
    ASSERT_TRUE(object);
    for (;;) {
        {
            // The lock guards the waiter list. It is held only inside this block, so that a thread
            // needing it to start or end a wait can get in between two looks.
            std::lock_guard<std::mutex> lock(ce::kernel::KernelLock());
            // The count is a minimum, and there is no time limit: if too few threads ever wait,
            // this loops for good.
            if (object->waiters.size() >= count) return;
        }
        std::this_thread::yield();
    }
}

TEST(Events, ManualResetStaysSignalledUntilReset) {
    // The second argument chooses manual reset (TRUE) or automatic (FALSE), the third the initial
    // state; this event starts non-signalled.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    // A timeout of 0 only polls: it reports the present state without blocking.
    EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_OBJECT_0));
    // The wait before this one must leave the signal in place; had it reset the event, this
    // endless wait would hang.
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), DWORD(WAIT_OBJECT_0));
    EXPECT_TRUE(ResetEvent(event));
    // Ten milliseconds make this a real timed wait that has to run out, not a poll.
    EXPECT_EQ(WaitForSingleObject(event, 10), DWORD(WAIT_TIMEOUT));
    EXPECT_TRUE(CloseHandle(event));
}

TEST(Events, AutoResetReleasesOneWaitAtATime) {
    // Created signalled, so the first poll succeeds without SetEvent and takes the signal with it;
    // the second finds nothing.
    HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT));
    SetEvent(event);
    SetEvent(event);  // setting twice still releases one wait
    EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT));
    CloseHandle(event);
}

TEST(Events, PulseWithoutWaitersLeavesTheEventNonSignalled) {
    for (BOOL manual : {TRUE, FALSE}) {
        // Both kinds start signalled, which gives the pulse a state to clear. If it left the event
        // alone, the poll below would return WAIT_OBJECT_0.
        HANDLE event = CreateEventW(nullptr, manual, TRUE, nullptr);
        EXPECT_TRUE(PulseEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT)) << "manual=" << manual;
        CloseHandle(event);
    }
}

// Starts `n` threads that each wait on event (forever) and count their release.
struct Waiters {
    // The threads keep a pointer to this object, so it must stay in place until they end. Call
    // Join before it is destroyed: destroying a std::thread that is still joinable terminates the
    // program.
    Waiters(HANDLE event, int n) {
        for (int i = 0; i < n; ++i) {
            threads.emplace_back([this, event] {
                // A wait that fails ends its thread too but is not counted, so the total shows
                // real releases only.
                if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) ++released;
            });
        }
    }
    // Returns only when each wait has ended, so the event must first have been set or pulsed often
    // enough to let all the threads go.
    void Join() {
        for (auto& t : threads) t.join();
    }
    std::vector<std::thread> threads;
    // Set to 0 before the constructor body starts the first thread, and atomic because the threads
    // increment it at the same time.
    std::atomic<int> released{0};
};

TEST(Events, ManualPulseReleasesEveryCurrentWaiterOnly) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Waiters waiters(event, 3);
    // A pulse is not remembered. Sent before all three threads wait, it would miss the late ones
    // and Join would never return.
    AwaitWaiters(event, 3);
    EXPECT_TRUE(PulseEvent(event));
    // Joining first makes the count final: 3 threads, 3 releases.
    waiters.Join();
    EXPECT_EQ(waiters.released.load(), 3);
    // A thread that starts waiting after the pulse is not released by it.
    EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT));
    CloseHandle(event);
}

TEST(Events, AutoPulseReleasesExactlyOneWaiter) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Waiters waiters(event, 2);
    AwaitWaiters(event, 2);
    EXPECT_TRUE(PulseEvent(event));
    // One waiter leaves; the other is still waiting and the event is not signalled.
    while (waiters.released.load() < 1) std::this_thread::yield();
    // With one of two waiters released, one must still be in the list. Had the pulse let both go,
    // this would not return.
    AwaitWaiters(event, 1);
    // The pulse was used up by the released waiter, so this poll finds no signal left over.
    EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(waiters.released.load(), 1);
    SetEvent(event);  // lets the second one go
    waiters.Join();
    EXPECT_EQ(waiters.released.load(), 2);
    CloseHandle(event);
}

TEST(Waits, AnyReturnsTheFirstSignalledIndex) {
    HANDLE events[3] = {CreateEventW(nullptr, TRUE, FALSE, nullptr),
                        CreateEventW(nullptr, FALSE, FALSE, nullptr),
                        CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), DWORD(WAIT_TIMEOUT));
    // Set in the reverse order, 2 before 1, so that the result below shows the lowest index
    // winning and not the event signalled first.
    SetEvent(events[2]);
    SetEvent(events[1]);
    // Returns index 1 and resets only that automatic event; index 2 keeps its signal for the next
    // call, and the third call finds both used up.
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), DWORD(WAIT_OBJECT_0 + 1));
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), DWORD(WAIT_OBJECT_0 + 2));
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), DWORD(WAIT_TIMEOUT));
    for (HANDLE e : events) CloseHandle(e);
}

TEST(Waits, AllNeedsEveryObjectAndTakesThemTogether) {
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE both[2] = {manual, automatic};
    // Only the automatic event is signalled here, so the wait for both must time out.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), DWORD(WAIT_TIMEOUT));
    // A wait for all that times out must not have taken the automatic event.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), DWORD(WAIT_OBJECT_0));
    // The poll just above took the signal, so it is given back before the next wait for both.
    SetEvent(automatic);

    // The set may come before or after the main thread starts to wait. Either way the wait ends,
    // since a manual event stays signalled.
    std::thread setter([manual] { SetEvent(manual); });
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), DWORD(WAIT_OBJECT_0));
    setter.join();
    EXPECT_EQ(WaitForSingleObject(automatic, 0), DWORD(WAIT_TIMEOUT));  // taken by the wait
    EXPECT_EQ(WaitForSingleObject(manual, 0), DWORD(WAIT_OBJECT_0));

    // The manual event is signalled at this point, so the failure comes from the repeated handle
    // and not from the state.
    HANDLE twice[2] = {manual, manual};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    CloseHandle(manual);
    CloseHandle(automatic);
}

TEST(Waits, PulseGrantsAWaitForAllOnlyWhenTheOthersAreSignalled) {
    HANDLE pulsed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE other = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE both[2] = {pulsed, other};
    // A marker that differs from WAIT_OBJECT_0: while it is still there, the waiter has not
    // returned.
    std::atomic<DWORD> result{0xDEAD};
    std::thread waiter([&] { result = WaitForMultipleObjects(2, both, TRUE, INFINITE); });
    AwaitWaiters(pulsed, 1);
    PulseEvent(pulsed);  // "other" is not signalled: the waiter stays
    // Pulsed is already non-signalled again, so this alone does not complete the wait. As a manual
    // event, other stays signalled until the second pulse.
    SetEvent(other);
    // The waiter must be in the list of pulsed before the next pulse, or that pulse would be lost
    // and the join would hang.
    AwaitWaiters(pulsed, 1);
    EXPECT_EQ(result.load(), 0xDEADu);
    PulseEvent(pulsed);  // now everything else is signalled
    waiter.join();
    EXPECT_EQ(result.load(), DWORD(WAIT_OBJECT_0));
    CloseHandle(pulsed);
    CloseHandle(other);
}

TEST(Waits, BadHandlesAndArgumentsFail) {
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x12345678));
    EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(SetEvent(bogus));
    EXPECT_FALSE(CloseHandle(bogus));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // The handle is valid and signalled, so the count of 0 is the only reason to fail.
    EXPECT_EQ(WaitForMultipleObjects(0, &event, FALSE, 0), WAIT_FAILED);
    EXPECT_TRUE(CloseHandle(event));
    // No handle is made between the two closes, so the old value cannot have been given to a new
    // object.
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
}

TEST(NamedEvents, AreSharedByNameWithinTheProcess) {
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"BTStackChange");
    ASSERT_NE(first, nullptr);
    // The last error is read straight after each create, before another call can change it. It is
    // what tells a new event from an existing one, as both calls return a usable handle.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    HANDLE second = CreateEventW(nullptr, TRUE, FALSE, u"BTStackChange");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"BTStackChange");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"btstackchange"), nullptr);  // names keep case
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    // Set through one handle and seen through another: the handles share one state.
    SetEvent(second);
    EXPECT_EQ(WaitForSingleObject(opened, 0), DWORD(WAIT_OBJECT_0));
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
    // Once every handle is closed the event is gone.
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"BTStackChange"), nullptr);
}

// An empty name makes an unnamed event: each call a new one, never shared, never sent to the
// device.
TEST(NamedEvents, AnEmptyNameMakesAnUnnamedEvent) {
    // Puts in the value that an existing name would leave, so the check below shows that the
    // create itself resets it.
    SetLastError(ERROR_ALREADY_EXISTS);
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    HANDLE second = CreateEventW(nullptr, TRUE, FALSE, u"");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    SetEvent(first);
    // Setting the first event leaves the second non-signalled, so the two have separate states.
    EXPECT_EQ(WaitForSingleObject(first, 0), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(second, 0), DWORD(WAIT_TIMEOUT));
    // Both events are still open here, yet an empty name finds neither.
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u""), nullptr);
    CloseHandle(first);
    CloseHandle(second);
}

// A device backend that records what libce asks of it.
struct FakeServer {
    // Static, because the backend is a table of plain functions that get no object to record into.
    // The list outlives a test, so the test clears it first.
    static inline std::vector<std::string> calls;
    // What Wait answers next; the test changes it between calls.
    static inline DWORD nextWait = WAIT_TIMEOUT;
    // Reports each name as already existing and hands out 77, the number that the later calls are
    // expected to carry.
    static uint32_t Create(const WCHAR*, BOOL, BOOL, BOOL* existed, DWORD*) {
        calls.push_back("create");
        *existed = TRUE;
        return 77;
    }
    static uint32_t Open(const WCHAR*, DWORD* error) {
        calls.push_back("open");
        *error = ERROR_FILE_NOT_FOUND;
        return 0;
    }
    // The comma operator records the call and then yields TRUE as the result.
    static BOOL Set(uint32_t h) { return calls.push_back("set " + std::to_string(h)), TRUE; }
    static BOOL Reset(uint32_t h) { return calls.push_back("reset " + std::to_string(h)), TRUE; }
    static BOOL Pulse(uint32_t h) { return calls.push_back("pulse " + std::to_string(h)), TRUE; }
    // Records the first handle and the count, which together show whether a local object was
    // passed along.
    static DWORD Wait(const uint32_t* handles, DWORD count, BOOL all, DWORD ms, int) {
        calls.push_back("wait " + std::to_string(handles[0]) + " n=" + std::to_string(count) +
                        " all=" + std::to_string(all) + " ms=" + std::to_string(ms));
        return nextWait;
    }
    static void Close(uint32_t h) { calls.push_back("close " + std::to_string(h)); }
};

TEST(NamedEvents, GoThroughTheDeviceBackendWhenInstalled) {
    // Static, so the table stays valid while its pointer is installed. The functions are matched
    // by position and must keep the order of the struct's members.
    static const NamedObjectBackend backend = {
        FakeServer::Create, FakeServer::Open, FakeServer::Set,  FakeServer::Reset,
        FakeServer::Pulse,  FakeServer::Wait, FakeServer::Close};
    FakeServer::calls.clear();
    ce_SetNamedObjectBackend(&backend);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"HWStatus");
    ASSERT_NE(event, nullptr);
    // Comes from the fake, which sets existed to TRUE, although this process has not used the name
    // before.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    HANDLE unnamed = CreateEventW(nullptr, TRUE, FALSE, u"");  // stays in the process
    ASSERT_NE(unnamed, nullptr);
    CloseHandle(unnamed);
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Missing"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    SetEvent(event);
    ResetEvent(event);
    PulseEvent(event);
    FakeServer::nextWait = WAIT_OBJECT_0;
    // A wait on the device event alone passes its timeout on whole, recorded as ms=500.
    EXPECT_EQ(WaitForSingleObject(event, 500), DWORD(WAIT_OBJECT_0));

    // A wait that mixes a device event with a local one polls the device.
    HANDLE local = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    HANDLE mixed[2] = {event, local};
    FakeServer::nextWait = WAIT_TIMEOUT;
    // The device answers WAIT_TIMEOUT to one poll with ms=0; the local event is already signalled,
    // so the endless wait returns index 1.
    EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, INFINITE), DWORD(WAIT_OBJECT_0 + 1));
    // Refused before the device is asked: the record holds no further wait.
    EXPECT_EQ(WaitForMultipleObjects(2, mixed, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    CloseHandle(local);
    CloseHandle(event);
    // Taken out only after the close, which still has to reach the fake, and so that named events
    // in later tests do not go to it.
    ce_SetNamedObjectBackend(nullptr);

    const std::vector<std::string> expected = {
        "create",
        "open",
        "set 77",
        "reset 77",
        "pulse 77",
        "wait 77 n=1 all=0 ms=500",
        "wait 77 n=1 all=0 ms=0",
        "close 77",
    };
    // Compares the whole record in order, so an extra call for the unnamed event, the local event
    // or the refused wait would fail too.
    EXPECT_EQ(FakeServer::calls, expected);
}

}  // namespace
