// The handle table of kernel objects, CloseHandle, and the waits: WaitForSingleObject and
// WaitForMultipleObjects. Every local object changes state under one lock and wakes all
// waiters through one condition; each waiter then looks at its own objects again. The process
// has few objects and few threads, so this stays simple and fair enough.
#include "kernel/kernel_object.h"

#include <ce/threads.h>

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

// A wait for any of objects some of which live in the device server: the server objects are
// polled between short waits on the local ones.
DWORD WaitMixed(const std::vector<std::shared_ptr<Object>>& objects, DWORD milliseconds) {
    constexpr DWORD kSliceMs = 10;
    std::vector<std::shared_ptr<Object>> local;
    std::vector<size_t> localIndex;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->Backend() == nullptr) {
            local.push_back(objects[i]);
            localIndex.push_back(i);
        }
    }
    Clock::time_point deadline = DeadlineAfter(milliseconds);
    for (;;) {
        for (size_t i = 0; i < objects.size(); ++i) {
            const NamedObjectBackend* backend = objects[i]->Backend();
            if (backend == nullptr) continue;
            uint32_t handle = objects[i]->RemoteHandle();
            DWORD r = backend->wait(&handle, 1, FALSE, 0);
            if (r == WAIT_OBJECT_0) return WAIT_OBJECT_0 + static_cast<DWORD>(i);
            if (r == WAIT_FAILED) return WAIT_FAILED;
        }
        DWORD slice = kSliceMs;
        if (milliseconds != INFINITE) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0)
                slice = 0;
            else if (left < slice)
                slice = static_cast<DWORD>(left);
        }
        DWORD r = local.empty() ? WAIT_TIMEOUT : WaitLocal(local, false, slice);
        if (r != WAIT_TIMEOUT)
            return WAIT_OBJECT_0 + static_cast<DWORD>(localIndex[r - WAIT_OBJECT_0]);
        if (local.empty() && slice > 0) {
            std::unique_lock<std::mutex> lock(g_kernelLock);
            g_changed.wait_for(lock, std::chrono::milliseconds(slice));
        }
        if (milliseconds != INFINITE && Clock::now() >= deadline) return WAIT_TIMEOUT;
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
        DWORD r = backend->wait(remote.data(), count, waitAll ? TRUE : FALSE, milliseconds);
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
