// Threads: CreateThread, ExitThread, thread handles (signalled when the thread ends), exit
// codes, recorded priorities, thread and process ids, and Sleep.
#include <ce/threads.h>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "kernel/kernel_object.h"
#include "module/library_threads.h"

#include <ce/module.h>

// GCC says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define CE_LEAK_CHECK_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CE_LEAK_CHECK_AT_EXIT 1
#endif
#endif
#ifdef CE_LEAK_CHECK_AT_EXIT
#include <sanitizer/lsan_interface.h>
#endif

namespace ce::kernel {
namespace {

// Runs each CreateThread thread as a detached pthread and mirrors its life in a shared object that
// handles refer to. CreateThread passes a StartRecord to ThreadMain, which publishes its id, waits
// out a suspension, tells the loaded libraries and calls the start function. Return and ExitThread
// both end in FinishOnExit, which stores the exit code and marks the object finished. KernelLock
// guards the object once its thread runs, and g_started carries both the "id known" and the
// "resumed" news. Priorities are only recorded.
class ThreadObject : public Object {
  public:
    // Nothing sets finished back to false, so an ended thread stays signalled for every later
    // wait.
    bool IsSignalled() const override { return finished; }

    // All fields change under KernelLock.
    DWORD id = 0;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    bool suspended = false;
    int priority = THREAD_PRIORITY_NORMAL;
};

// Owned by CreateThread until pthread_create succeeds, then by ThreadMain. Its shared_ptr keeps
// the object alive even if the creator closes the handle at once.
struct StartRecord {
    std::shared_ptr<ThreadObject> thread;
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
};

thread_local ThreadObject* t_self = nullptr;  // the object of a thread made by CreateThread
thread_local DWORD t_exitCode = 0;
thread_local int t_foreignPriority = THREAD_PRIORITY_NORMAL;  // threads not made by CreateThread

// Shared by all threads being created or resumed, so each waiter rechecks its own condition after
// waking.
std::condition_variable g_started;

DWORD OwnThreadId() {
    return static_cast<DWORD>(syscall(SYS_gettid));
}

// Marks the thread finished when it returns or leaves through ExitThread (whose unwinding
// runs this destructor too).
struct FinishOnExit {
    std::shared_ptr<ThreadObject> thread;
    ~FinishOnExit() {
        // Runs before the lock is taken: a DllMain may call functions that take KernelLock, and a
        // std::mutex cannot be locked twice by one thread. Waiters see the thread finished only
        // after these calls.
        ce::module::NotifyLibrariesOfThread(DLL_THREAD_DETACH);
        std::lock_guard<std::mutex> lock(KernelLock());
        thread->finished = true;
        thread->exitCode = t_exitCode;
        Wake();
    }
};

void* ThreadMain(void* raw) {
    std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(raw));
    // Holds its own reference, so t_self stays valid until the thread has finished.
    FinishOnExit finish{record->thread};
    t_self = record->thread.get();
    {
        std::unique_lock<std::mutex> lock(KernelLock());
        // Published before the suspension wait; otherwise CreateThread would block on a thread
        // created suspended.
        t_self->id = OwnThreadId();
        g_started.notify_all();
        // A suspended thread waits for ResumeThread before running its function.
        while (t_self->suspended) g_started.wait(lock);
    }
    ce::module::NotifyLibrariesOfThread(DLL_THREAD_ATTACH);
    // ExitThread never comes back to this assignment, so it stores the code itself.
    t_exitCode = record->start(record->parameter);
    return nullptr;
}

std::shared_ptr<ThreadObject> ThreadOf(HANDLE handle) {
    std::shared_ptr<Object> object = Find(handle);
    auto thread = std::dynamic_pointer_cast<ThreadObject>(object);
    if (object && !thread) SetLastError(ERROR_INVALID_HANDLE);
    return thread;
}

}  // namespace
}  // namespace ce::kernel

using namespace ce::kernel;

extern "C" HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE start,
                               LPVOID parameter, DWORD flags, LPDWORD threadId) {
    if (start == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<ThreadObject>();
    // Needs no lock: no other thread knows the object yet.
    thread->suspended = (flags & CREATE_SUSPENDED) != 0;
    auto* record = new StartRecord{thread, start, parameter};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Nothing joins these threads; their end is observed through the object.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t native;
    int err = pthread_create(&native, &attributes, ThreadMain, record);
    pthread_attr_destroy(&attributes);
    if (err != 0) {
        // ThreadMain never ran, so the record still belongs to this function.
        delete record;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    {
        // The id is the thread's own kernel id, known once it has started.
        std::unique_lock<std::mutex> lock(KernelLock());
        // The thread may already be running its function, or have ended, when this returns; the
        // object keeps the id and exit code either way.
        g_started.wait(lock, [&] { return thread->id != 0; });
        if (threadId != nullptr) *threadId = thread->id;
    }
    SetLastError(ERROR_SUCCESS);
    return Insert(thread);
}

extern "C" void ExitProcess(UINT exitCode) {
    // _Exit skips stdio flushing, exit handlers and static destructors, so buffered output must be
    // written here. The parent sees only the low 8 bits of the code: 256 arrives as 0.
    std::fflush(nullptr);
#ifdef CE_LEAK_CHECK_AT_EXIT
    // The leak check of the address sanitizer runs at a normal exit only; an end without one
    // keeps it.
    __lsan_do_leak_check();
#endif
    std::_Exit(static_cast<int>(exitCode));
}

extern "C" void ExitThread(DWORD exitCode) {
    // Must come before pthread_exit, whose unwinding makes FinishOnExit copy this value.
    t_exitCode = exitCode;
    pthread_exit(nullptr);
}

// Suspension is a flag, not a count: the result is 1 if the thread was waiting to start and 0 if
// not, and one call is enough.
extern "C" DWORD ResumeThread(HANDLE handle) {
    auto thread = ThreadOf(handle);
    if (!thread) return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> lock(KernelLock());
    DWORD previous = thread->suspended ? 1 : 0;
    thread->suspended = false;
    g_started.notify_all();
    return previous;
}

// A thread that ends with the value of STILL_ACTIVE cannot be told from a running one here.
extern "C" BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    auto thread = ThreadOf(handle);
    if (!thread || exitCode == nullptr) {
        if (thread) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(KernelLock());
    *exitCode = thread->finished ? thread->exitCode : STILL_ACTIVE;
    return TRUE;
}

extern "C" HANDLE GetCurrentThread(void) {
    // A fixed pseudo handle, compared by the priority functions before any table lookup.
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
}

extern "C" DWORD GetCurrentThreadId(void) {
    return OwnThreadId();
}

extern "C" DWORD GetCurrentProcessId(void) {
    return static_cast<DWORD>(getpid());
}

extern "C" BOOL SetThreadPriority(HANDLE handle, int priority) {
    // Lower numbers are more urgent, so TIME_CRITICAL is the lower bound and IDLE the upper.
    if (priority < THREAD_PRIORITY_TIME_CRITICAL || priority > THREAD_PRIORITY_IDLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (handle == GetCurrentThread()) {
        if (t_self == nullptr) {
            // Thread-local, so it needs no lock; no other thread can read it through a handle.
            t_foreignPriority = priority;
            return TRUE;
        }
        std::lock_guard<std::mutex> lock(KernelLock());
        t_self->priority = priority;
        return TRUE;
    }
    auto thread = ThreadOf(handle);
    if (!thread) return FALSE;
    std::lock_guard<std::mutex> lock(KernelLock());
    thread->priority = priority;
    return TRUE;
}

extern "C" int GetThreadPriority(HANDLE handle) {
    if (handle == GetCurrentThread()) {
        if (t_self == nullptr) return t_foreignPriority;
        std::lock_guard<std::mutex> lock(KernelLock());
        return t_self->priority;
    }
    auto thread = ThreadOf(handle);
    if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
    std::lock_guard<std::mutex> lock(KernelLock());
    return thread->priority;
}

extern "C" void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
    } else if (milliseconds == INFINITE) {
        // INFINITE taken as a number would end after about 49.7 days.
        for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}
