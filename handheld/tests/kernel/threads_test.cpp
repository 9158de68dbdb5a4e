// Threads, critical sections, interlocked operations and priorities.
#include <ce/threads.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Hands its parameter back as the exit code: a number cast to a pointer, such as 7, comes out as 7
// again.
DWORD WINAPI ReturnParameter(LPVOID parameter) {
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter));
}

DWORD WINAPI LeaveEarly(LPVOID) {
    // Leaves 42 as the exit code; a 1 would show that the call had returned.
    ExitThread(42);
    return 1;  // never reached
}

// Written by the new thread and read by the test once the wait on that thread has ended.
std::atomic<DWORD> g_seenId{0};
DWORD WINAPI RecordId(LPVOID) {
    g_seenId = GetCurrentThreadId();
    return 0;
}

TEST(Threads, HandleIsSignalledWithTheExitCodeWhenTheThreadEnds) {
    HANDLE thread = CreateThread(nullptr, 0, ReturnParameter,
                                 reinterpret_cast<LPVOID>(uintptr_t{7}), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The exit code is read only after this wait; earlier it could still be STILL_ACTIVE.
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), DWORD(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(WaitForSingleObject(thread, 0), DWORD(WAIT_OBJECT_0));  // stays signalled
    EXPECT_TRUE(CloseHandle(thread));

    thread = CreateThread(nullptr, 0, LeaveEarly, nullptr, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), DWORD(WAIT_OBJECT_0));
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    CloseHandle(thread);
}

TEST(Threads, SuspendedThreadsRunAfterResumeWithTheirIdKnown) {
    DWORD id = 0;
    // Cleared so that a value from an earlier run cannot pass for this thread's id.
    g_seenId = 0;
    HANDLE thread = CreateThread(nullptr, 0, RecordId, nullptr, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    // The thread exists but has not run, so it has an id and no exit code yet.
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(thread, 0), DWORD(WAIT_TIMEOUT));
    // Returns the suspend count from before the call: 1 for a thread created suspended, which now
    // runs.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(g_seenId.load(), id);
    CloseHandle(thread);
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

TEST(Threads, ExitProcessEndsTheProcessWithItsOtherThreadsStillWaiting) {
    // ExitProcess would end the test program itself, so it runs in a forked child and the parent
    // reads the result.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE forever = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // Nothing ever sets the event, so this thread cannot finish. If ExitProcess waited for it,
        // the child would hang and so would the parent's waitpid.
        CreateThread(
            nullptr, 0, [](LPVOID event) -> DWORD { return WaitForSingleObject(event, INFINITE); },
            forever, 0, nullptr);
        ExitProcess(7);
        _exit(1);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // True only for a normal exit, not for a child killed by a signal, and needed before the exit
    // status may be read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(Threads, PrioritiesAreRecorded) {
    // Suspended, so the thread cannot end while its priority is read and changed.
    HANDLE thread = CreateThread(nullptr, 0, ReturnParameter, nullptr, CREATE_SUSPENDED, nullptr);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_IDLE));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_IDLE);
    // Windows CE numbers these priorities 0 to 7, so 8 is the first value above the range.
    EXPECT_FALSE(SetThreadPriority(thread, 8));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Without the resume the endless wait below would never return.
    ResumeThread(thread);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);

    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_ABOVE_NORMAL);
    // Puts the test runner's own thread back to normal for the tests that follow.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(GetThreadPriority(reinterpret_cast<HANDLE>(uintptr_t{0x999})),
              THREAD_PRIORITY_ERROR_RETURN);
}

TEST(CriticalSections, AreRecursiveAndExcludeOtherThreads) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);  // the owner enters again
    // Neither TRUE nor FALSE, so the check also shows that the thread ran and stored its result.
    std::atomic<int> otherGot{-1};
    // Needs a thread of its own, because the owner would simply enter again.
    std::thread other([&] {
        otherGot = TryEnterCriticalSection(&section);
        if (otherGot) LeaveCriticalSection(&section);
    });
    other.join();
    EXPECT_EQ(otherGot.load(), FALSE);
    LeaveCriticalSection(&section);
    std::thread stillHeld([&] { otherGot = TryEnterCriticalSection(&section); });
    stillHeld.join();
    EXPECT_EQ(otherGot.load(), FALSE);  // entered twice, left once
    // The second leave matches the second enter and frees the section; without it both threads
    // below would block for good.
    LeaveCriticalSection(&section);

    // A plain LONG: only the section keeps increments from being lost, so 2 threads of 10000
    // rounds give exactly 20000.
    LONG counter = 0;
    auto add = [&] {
        for (int i = 0; i < 10000; ++i) {
            EnterCriticalSection(&section);
            ++counter;
            LeaveCriticalSection(&section);
        }
    };
    std::thread a(add), b(add);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
    DeleteCriticalSection(&section);
}

TEST(Interlocked, OperationsReturnTheDocumentedValues) {
    LONG value = 5;
    // Increment and decrement return the new value; the exchange, compare and add calls below
    // return the old one. The value goes 5, 6, 5, 9, stays 9, then 1 and 11.
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    EXPECT_EQ(value, 9);
    // The new value comes before the one compared with: 9 is not 3, so 1 is not stored.
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 3), 9);  // no match: unchanged
    EXPECT_EQ(value, 9);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 9), 9);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(InterlockedExchangeAdd(&value, 10), 1);
    EXPECT_EQ(value, 11);

    // Volatile alone does not make an increment atomic; the exact total rests on
    // InterlockedIncrement.
    volatile LONG shared = 0;
    auto bump = [&] {
        for (int i = 0; i < 10000; ++i) InterlockedIncrement(&shared);
    };
    std::thread a(bump), b(bump);
    a.join();
    b.join();
    EXPECT_EQ(shared, 20000);
}

}  // namespace
