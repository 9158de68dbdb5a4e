// Messages: sending, posting and broadcasting, the thread's queue and its retrieval order
// (sent, posted, input, WM_QUIT, WM_PAINT, WM_TIMER), translation and dispatch.
#include "device/device_internal.h"
#include "protocol/pointer_parameters.h"
#include "server_link/thread_link.h"
#include "window/carried_messages.h"
#include "window/owned_surfaces.h"
#include "window/paint.h"
#include "window/timers.h"
#include "window/window_records.h"

#include <ce/window.h>
#include <ce/wstring.h>

#include <poll.h>

#include <algorithm>

using namespace ce::window;
using proto::MessageId;

namespace {

bool Matches(const MSG& msg, HWND filter, UINT low, UINT high) {
    if (filter != nullptr && msg.hwnd != filter) return false;
    if (low == 0 && high == 0) return true;
    return msg.message >= low && msg.message <= high;
}

bool TakeFrom(std::deque<MSG>& queue, MSG& out, HWND filter, UINT low, UINT high, bool remove) {
    auto it = std::find_if(queue.begin(), queue.end(),
                           [&](const MSG& m) { return Matches(m, filter, low, high); });
    if (it == queue.end()) return false;
    out = *it;
    if (remove) queue.erase(it);
    return true;
}

// Into the calling thread's own queue, which holds at most proto::kPostQueueLimit messages.
BOOL PostToOwnQueue(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ThreadQueue& q = Queue();
    if (q.posted.size() >= proto::kPostQueueLimit) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    q.posted.push_back(MSG{hwnd, msg, wParam, lParam, 0, POINT{}});
    return TRUE;
}

// One step of retrieval in the platform's order; false when nothing is ready. quit reports
// that the message is WM_QUIT.
bool NextReady(MSG& msg, HWND filter, UINT low, UINT high, bool remove, bool& quit) {
    ThreadQueue& q = Queue();
    quit = false;
    if (TakeFrom(q.posted, msg, filter, low, high, remove) ||
        TakeFrom(q.input, msg, filter, low, high, remove)) {
        if (msg.message != WM_TIMER) msg.time = ce::device::CurrentTicks();
        if (msg.pt.x != 0 || msg.pt.y != 0) q.lastPos = msg.pt;
        msg.pt = q.lastPos;
        quit = msg.message == WM_QUIT;  // a WM_QUIT posted like any message ends a loop too
        return true;
    }
    if (q.quit) {
        msg = MSG{};
        msg.message = WM_QUIT;
        msg.wParam = q.quitCode;
        if (remove) q.quit = false;
        quit = true;
        return true;
    }
    if ((low == 0 && high == 0) || (low <= WM_PAINT && WM_PAINT <= high)) {
        if (TakePaint(msg, filter)) return true;
    }
    if ((low == 0 && high == 0) || (low <= WM_TIMER && WM_TIMER <= high)) {
        if (TakeDueTimer(msg, filter, remove)) return true;
    }
    return false;
}

}  // namespace

namespace ce::window {

void ForgetWindow(uint32_t hwnd) {
    RemoveWindow(hwnd);
    DropSurface(hwnd);
    KillTimersOf(hwnd);
    // What was queued for it goes too: nothing is retrieved with a dead handle.
    HWND dead = ToHwnd(hwnd);
    ThreadQueue& q = Queue();
    std::erase_if(q.posted, [dead](const MSG& m) { return m.hwnd == dead; });
    std::erase_if(q.input, [dead](const MSG& m) { return m.hwnd == dead; });
}

}  // namespace ce::window

extern "C" {

UINT RegisterWindowMessageW(LPCWSTR name) {
    if (name == nullptr || name[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return 0;
    auto request = proto::Zeroed<proto::RegisterMessage>();
    if (!proto::Fits(request.name, name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    proto::SetText(request.name, name);
    return static_cast<UINT>(link->RequestValue<MessageId::RegisterMessage>(request, 0));
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    uint32_t handle = FromHwnd(hwnd);
    if (handle == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A window of this thread: its procedure is called directly.
    auto local = FindWindow(handle);
    if (local && local->tid == CurrentThreadId()) {
        return DeliverToLocal(hwnd, msg, wParam, lParam);
    }
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return 0;
    // Another process's window gets a copy of what the parameters point at; another thread of
    // this process shares the memory, and the pointers.
    if (!local && IsCarried(msg)) return SendCarried(*link, handle, msg, wParam, lParam);
    auto request = proto::Zeroed<proto::SendMessage>();
    request.hwnd = handle;
    request.msg = msg;
    request.wParam = wParam;
    request.lParam = lParam;
    uint32_t error = 0;
    LRESULT result = link->RequestValue<MessageId::SendMessage>(request, 0, &error);
    if (error != 0) SetLastError(error);
    return result;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == nullptr) return PostToOwnQueue(nullptr, msg, wParam, lParam);  // a thread message
    uint32_t handle = FromHwnd(hwnd);
    if (handle == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto local = FindWindow(handle);
    if (local && local->tid == CurrentThreadId()) {
        return PostToOwnQueue(hwnd, msg, wParam, lParam);
    }
    // A post is not waited for: the data its pointers point at could be gone before another
    // process read a copy of it.
    if (!local && proto::PointsAtData(msg, wParam, lParam, false)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return FALSE;
    // Notices of windows that went away may be waiting: read them before trusting the cache.
    if (!link->Pump(0)) return FALSE;
    if (hwnd != HWND_BROADCAST && !link->Known(handle)) {
        if (!IsWindow(hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        link->Remember(handle);
    }
    auto request = proto::Zeroed<proto::SendMessage>();
    request.hwnd = handle;
    request.msg = msg;
    request.wParam = wParam;
    request.lParam = lParam;
    // One way, unless the owner's queue is filling up: then the server says whether it took it.
    if (!link->Filling(handle)) return link->Tell<MessageId::PostMessage>(request) ? TRUE : FALSE;
    uint32_t error = 0;
    int64_t answer =
        link->RequestValue<MessageId::PostMessageAnswered>(request, proto::kPostRefused, &error);
    link->Filled(handle, answer == proto::kPostQueuedFilling || error == ERROR_NOT_ENOUGH_QUOTA);
    if (answer == proto::kPostRefused) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (threadId == static_cast<DWORD>(CurrentThreadId())) {
        return PostToOwnQueue(nullptr, msg, wParam, lParam);
    }
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return FALSE;
    auto request = proto::Zeroed<proto::ThreadPost>();
    request.threadId = static_cast<int32_t>(threadId);
    request.msg = msg;
    request.wParam = wParam;
    request.lParam = lParam;
    uint32_t error = 0;
    if (link->RequestValue<MessageId::PostToThread>(request, 0, &error) == 0) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    Queue().quit = true;
    Queue().quitCode = exitCode;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    if (msg == nullptr) return FALSE;
    if (ThreadLink* link = ThreadLink::Get()) link->Pump(0);
    bool quit = false;
    return NextReady(*msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0, quit) ? TRUE
                                                                                           : FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (msg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    for (;;) {
        ThreadLink* link = ThreadLink::Get();
        if (link != nullptr) link->Pump(0);
        bool quit = false;
        if (NextReady(*msg, hwnd, filterMin, filterMax, true, quit)) return quit ? FALSE : TRUE;
        if (link == nullptr && ServerLost()) {
            // The device is gone: the loop ends, whatever timers it still has.
            *msg = MSG{};
            msg->message = WM_QUIT;
            return FALSE;
        }
        // Sleep until the server sends something or the next timer is due. A test's fake clock
        // only moves when the test moves it, so its timers are looked at again every 50 ms.
        int timeout = MillisecondsToNextTimer();
        if (timeout >= 0 && ce::device::TicksAreFake()) timeout = std::min(timeout, 50);
        if (link != nullptr) {
            if (!link->Pump(timeout) && timeout < 0) {
                // The server is gone and nothing local can ever arrive: end the loop.
                *msg = MSG{};
                msg->message = WM_QUIT;
                return FALSE;
            }
        } else {
            if (timeout < 0) return -1;
            poll(nullptr, 0, timeout);
        }
    }
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr || msg->message != WM_KEYDOWN) return FALSE;
    WPARAM key = msg->wParam;
    WCHAR ch = 0;
    if (key >= 'A' && key <= 'Z') {
        ch = static_cast<WCHAR>(key - 'A' + 'a');
    } else if ((key >= '0' && key <= '9') || key == VK_SPACE) {
        ch = static_cast<WCHAR>(key);
    } else if (key == VK_BACK) {
        ch = u'\b';  // edit fields delete with it, as typed characters
    } else if (key == VK_RETURN) {
        ch = u'\r';
    }
    if (ch == 0) return FALSE;
    // The character comes next, ahead of anything queued later.
    Queue().posted.push_front(MSG{msg->hwnd, WM_CHAR, ch, msg->lParam, msg->time, msg->pt});
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (msg == nullptr) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, static_cast<UINT_PTR>(msg->wParam), ce::device::CurrentTicks());
        return 0;
    }
    auto w = FindWindow(FromHwnd(msg->hwnd));
    if (!w || w->tid != CurrentThreadId()) return 0;
    return DeliverToLocal(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessagePos(void) {
    const POINT& p = Queue().lastPos;
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

}  // extern "C"
