// Thread-local timers.
#include "window/timers.h"

#include "device/device_internal.h"
#include "window/window_records.h"

#include <algorithm>
#include <vector>

namespace ce::window {
namespace {

// Holds the calling thread's timers in a thread-local list, which therefore needs no lock, and
// makes a WM_TIMER message from a due one on request. SetTimer adds an entry or replaces the one
// with the same window and id. MillisecondsToNextTimer tells a waiter how long it may sleep before
// TakeDueTimer has something to return.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    DWORD due;
    TIMERPROC proc;
};

thread_local std::vector<Timer> t_timers;
thread_local UINT_PTR t_nextId = 1;

// Ticks wrap at 2^32: compare by signed difference.
int32_t Until(DWORD due, DWORD now) {
    // With due 5 and now 0xFFFFFFFB the result is 10, still to come, although due is the smaller
    // number.
    return static_cast<int32_t>(due - now);
}

}  // namespace

bool TakeDueTimer(MSG& msg, HWND filter, bool remove) {
    DWORD now = device::CurrentTicks();
    for (Timer& t : t_timers) {
        if (filter != nullptr && t.hwnd != filter) continue;
        if (Until(t.due, now) > 0) continue;
        msg = MSG{};
        msg.hwnd = t.hwnd;
        msg.message = WM_TIMER;
        msg.wParam = static_cast<WPARAM>(t.id);
        msg.lParam = reinterpret_cast<LPARAM>(t.proc);
        msg.time = now;
        // The new period counts from now, so missed periods merge into one message: due 100,
        // elapse 50, taken at 230, next due 280. Without remove the timer stays due.
        if (remove) t.due = now + t.elapse;
        return true;
    }
    return false;
}

int MillisecondsToNextTimer() {
    if (t_timers.empty()) return -1;
    DWORD now = device::CurrentTicks();
    int32_t soonest = INT32_MAX;
    for (const Timer& t : t_timers) soonest = std::min(soonest, Until(t.due, now));
    // An overdue timer gives 0, so a negative result is left to mean no timer.
    return std::max<int32_t>(soonest, 0);
}

void KillTimersOf(uint32_t hwnd) {
    HWND h = ToHwnd(hwnd);
    std::erase_if(t_timers, [&](const Timer& t) { return t.hwnd == h; });
}

void ClearTimers() {
    t_timers.clear();
    t_nextId = 1;
}

}  // namespace ce::window

using namespace ce::window;

extern "C" {

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    if (hwnd != nullptr) {
        auto w = FindWindow(FromHwnd(hwnd));
        if (!w || w->tid != CurrentThreadId()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    } else {
        // A timer without a window ignores the caller's id and takes a fresh one, so it is added
        // rather than replacing another.
        id = t_nextId++;
    }
    DWORD due = ce::device::CurrentTicks() + elapseMs;
    for (Timer& t : t_timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t = Timer{hwnd, id, elapseMs, due, proc};
            // 0 would mean failure, so id 0 is reported as 1; the entry itself keeps 0, which is
            // what KillTimer compares.
            return id == 0 ? 1 : id;
        }
    }
    t_timers.push_back(Timer{hwnd, id, elapseMs, due, proc});
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto it = std::find_if(t_timers.begin(), t_timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == t_timers.end()) return FALSE;
    t_timers.erase(it);
    return TRUE;
}

}  // extern "C"
