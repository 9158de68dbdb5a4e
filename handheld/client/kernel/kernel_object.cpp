// The handle table of kernel objects, CloseHandle, and the waits: WaitForSingleObject and
// WaitForMultipleObjects. Every local object changes state under one lock and wakes all
// waiters through one condition (and the wake descriptors of threads blocked on the server);
// each waiter then looks at its own objects again. The process has few objects and few
// threads, so this stays simple and fair enough.
#include "kernel/kernel_object.h"

#include <ce/threads.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <unordered_map>

namespace ce::kernel {
namespace {

std::mutex g_kernelLock;
std::condition_variable g_changed;

std::mutex g_tableLock;
std::unordered_map<uintptr_t, std::shared_ptr<Object>> g_table;
// Handle values are small multiples of 4 from 0x10000, far from heap pointers and from the
// pseudo handles near -1, and never reused during the life of the process.
uintptr_t g_nextHandle = 0x10000;

// Under the kernel lock: grants the waiter when its objects allow it now.
bool TrySatisfy(Waiter& waiter) {
    if (waiter.waitAll) {
        for (Object* o : waiter.objects) {
            if (!o->IsSignalled()) return false;
        }
        for (Object* o : waiter.objects) o->Acquire();
        waiter.result = 0;
        return true;
    }
    for (size_t i = 0; i < waiter.objects.size(); ++i) {
        if (waiter.objects[i]->IsSignalled()) {
            waiter.objects[i]->Acquire();
            waiter.result = static_cast<long>(i);
            return true;
        }
    }
    return false;
}

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineAfter(DWORD milliseconds) {
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

DWORD WaitLocal(const std::vector<std::shared_ptr<Object>>& objects, bool waitAll,
                DWORD milliseconds) {
    Waiter waiter;
    waiter.waitAll = waitAll;
    for (const auto& o : objects) waiter.objects.push_back(o.get());
    Clock::time_point deadline = DeadlineAfter(milliseconds);

    std::unique_lock<std::mutex> lock(g_kernelLock);
    for (Object* o : waiter.objects) o->waiters.push_back(&waiter);
    DWORD outcome = WAIT_TIMEOUT;
    for (;;) {
        if (waiter.result >= 0 || TrySatisfy(waiter)) {
            outcome = WAIT_OBJECT_0 + static_cast<DWORD>(waiter.result);
            break;
        }
        if (milliseconds == 0) break;
        if (milliseconds == INFINITE) {
            g_changed.wait(lock);
        } else if (g_changed.wait_until(lock, deadline) == std::cv_status::timeout &&
                   waiter.result < 0 && !TrySatisfy(waiter)) {
            break;
        }
    }
    for (Object* o : waiter.objects) {
        auto& list = o->waiters;
        list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
    }
    return outcome;
}

// The calling thread's wake descriptor: an eventfd made on first use (again in a forked child,
// which must not share its parent's), closed when the thread ends.
struct WakeDescriptor {
    int fd = -1;
    pid_t owner = 0;
    ~WakeDescriptor() {
        if (fd >= 0) close(fd);
    }
};
thread_local WakeDescriptor t_wake;

int ThreadWakeFd() {
    if (t_wake.fd >= 0 && t_wake.owner == getpid()) return t_wake.fd;
    t_wake.fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    t_wake.owner = getpid();
    return t_wake.fd;
}

// Threads blocked on their connection in a mixed wait (under the kernel lock).
std::vector<Waiter*> g_fdWaiters;

DWORD Remaining(DWORD milliseconds, Clock::time_point deadline) {
    if (milliseconds == INFINITE) return INFINITE;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<DWORD>(left);
}

// Under the kernel lock: the lowest index of a signalled local object, or -1.
long LowestSignalledLocal(const std::vector<std::shared_ptr<Object>>& objects) {
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->Backend() == nullptr && objects[i]->IsSignalled()) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// A wait for any of objects some of which live in the device server. Each round asks the
// server, without waiting, for its objects that come before the lowest signalled local one
// (the server takes only the one it answers); failing those, that local object is taken. When
// nothing is signalled the thread blocks in the server's wait, which a change of a local object
// withdraws through the thread's wake descriptor; then it looks again. A pulse of a local
// object reaches the blocked thread as it reaches any waiter; should the server grant one of
// its objects at the same moment, that grant is the answer (the object is already taken).
DWORD WaitMixed(const std::vector<std::shared_ptr<Object>>& objects, DWORD milliseconds) {
    const NamedObjectBackend* backend = nullptr;
    std::vector<uint32_t> remote;
    std::vector<size_t> remoteIndex;
    Waiter waiter;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (const NamedObjectBackend* b = objects[i]->Backend()) {
            backend = b;
            remote.push_back(objects[i]->RemoteHandle());
            remoteIndex.push_back(i);
        } else {
            waiter.objects.push_back(objects[i].get());
        }
    }
    auto localIndex = [&](long result) {
        Object* granted = waiter.objects[static_cast<size_t>(result)];
        for (size_t i = 0; i < objects.size(); ++i) {
            if (objects[i].get() == granted) return static_cast<DWORD>(i);
        }
        return DWORD{0};
    };
    Clock::time_point deadline = DeadlineAfter(milliseconds);
    for (;;) {
        long local = -1;
        {
            std::lock_guard<std::mutex> lock(g_kernelLock);
            local = LowestSignalledLocal(objects);
        }
        size_t before = remote.size();
        if (local >= 0) {
            before = static_cast<size_t>(
                std::lower_bound(remoteIndex.begin(), remoteIndex.end(), local) -
                remoteIndex.begin());
        }
        if (before > 0) {
            DWORD r = backend->wait(remote.data(), static_cast<DWORD>(before), FALSE, 0, -1);
            if (r == WAIT_FAILED) return WAIT_FAILED;
            if (r < before) return WAIT_OBJECT_0 + static_cast<DWORD>(remoteIndex[r]);
        }
        if (local >= 0) {
            std::lock_guard<std::mutex> lock(g_kernelLock);
            // Taken meanwhile by another thread: the lower server objects were not asked yet.
            if (LowestSignalledLocal(objects) == local) {
                objects[static_cast<size_t>(local)]->Acquire();
                return WAIT_OBJECT_0 + static_cast<DWORD>(local);
            }
            continue;
        }
        DWORD left = Remaining(milliseconds, deadline);
        if (left == 0) return WAIT_TIMEOUT;

        waiter.result = -1;
        waiter.wakeFd = ThreadWakeFd();
        if (waiter.wakeFd < 0) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return WAIT_FAILED;
        }
        {
            std::lock_guard<std::mutex> lock(g_kernelLock);
            uint64_t stale;
            while (read(waiter.wakeFd, &stale, sizeof stale) > 0) {
            }
            if (LowestSignalledLocal(objects) >= 0) continue;
            for (Object* o : waiter.objects) o->waiters.push_back(&waiter);
            g_fdWaiters.push_back(&waiter);
        }
        DWORD r = backend->wait(remote.data(), static_cast<DWORD>(remote.size()), FALSE, left,
                                waiter.wakeFd);
        long granted = -1;
        {
            std::lock_guard<std::mutex> lock(g_kernelLock);
            for (Object* o : waiter.objects) std::erase(o->waiters, &waiter);
            std::erase(g_fdWaiters, &waiter);
            granted = waiter.result;
        }
        if (r < remote.size()) return WAIT_OBJECT_0 + static_cast<DWORD>(remoteIndex[r]);
        if (r == WAIT_FAILED) return WAIT_FAILED;
        if (granted >= 0) return WAIT_OBJECT_0 + localIndex(granted);
        if (r == WAIT_TIMEOUT) return WAIT_TIMEOUT;
        // Woken by a change of a local object: look again.
    }
}

DWORD Wait(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<Object>> objects;
    for (DWORD i = 0; i < count; ++i) {
        std::shared_ptr<Object> o = Find(handles[i]);
        if (!o) return WAIT_FAILED;
        // Waiting for all of a list that names one object twice is refused, as on the handheld.
        if (waitAll && std::find(objects.begin(), objects.end(), o) != objects.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(o));
    }
    const NamedObjectBackend* backend = objects[0]->Backend();
    bool allRemote = true, anyRemote = false;
    for (const auto& o : objects) {
        allRemote = allRemote && o->Backend() == backend && backend != nullptr;
        anyRemote = anyRemote || o->Backend() != nullptr;
    }
    if (allRemote) {
        std::vector<uint32_t> remote;
        for (const auto& o : objects) remote.push_back(o->RemoteHandle());
        DWORD r = backend->wait(remote.data(), count, waitAll ? TRUE : FALSE, milliseconds, -1);
        if (r == WAIT_FAILED) SetLastError(ERROR_INVALID_HANDLE);
        return r;
    }
    if (anyRemote) {
        if (waitAll) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return WAIT_FAILED;
        }
        return WaitMixed(objects, milliseconds);
    }
    return WaitLocal(objects, waitAll, milliseconds);
}

}  // namespace

std::mutex& KernelLock() {
    return g_kernelLock;
}

void Wake() {
    g_changed.notify_all();
    uint64_t one = 1;
    for (Waiter* waiter : g_fdWaiters) {
        [[maybe_unused]] ssize_t written = write(waiter->wakeFd, &one, sizeof one);
    }
}

HANDLE Insert(std::shared_ptr<Object> object) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    uintptr_t value = g_nextHandle;
    g_nextHandle += 4;
    g_table.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<Object> Find(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    auto it = g_table.find(reinterpret_cast<uintptr_t>(handle));
    if (it == g_table.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

bool GrantIfPossible(Waiter& waiter, Object* object) {
    if (waiter.result >= 0) return false;
    if (!waiter.waitAll) {
        auto it = std::find(waiter.objects.begin(), waiter.objects.end(), object);
        if (it == waiter.objects.end()) return false;
        waiter.result = it - waiter.objects.begin();
        return true;
    }
    for (Object* o : waiter.objects) {
        if (o != object && !o->IsSignalled()) return false;
    }
    for (Object* o : waiter.objects) {
        if (o != object) o->Acquire();
    }
    waiter.result = 0;
    return true;
}

}  // namespace ce::kernel

extern "C" BOOL CloseHandle(HANDLE object) {
    std::shared_ptr<ce::kernel::Object> released;  // destroyed after the table lock is let go
    {
        std::lock_guard<std::mutex> lock(ce::kernel::g_tableLock);
        auto it = ce::kernel::g_table.find(reinterpret_cast<uintptr_t>(object));
        if (it == ce::kernel::g_table.end()) {
            if (object == GetCurrentThread()) return TRUE;  // pseudo handles need no closing
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        released = std::move(it->second);
        ce::kernel::g_table.erase(it);
    }
    released->Closed();
    return TRUE;
}

extern "C" DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    return ce::kernel::Wait(1, &object, false, milliseconds);
}

extern "C" DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll,
                                        DWORD milliseconds) {
    return ce::kernel::Wait(count, objects, waitAll != FALSE, milliseconds);
}
