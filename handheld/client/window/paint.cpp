// Paint bookkeeping: the update rectangle of each window (a union), the erase request,
// BeginPaint/EndPaint and the windows waiting for WM_PAINT.
#include "window/paint.h"

#include "gdi/window_dc.h"
#include "server_link/thread_link.h"
#include "window/window_records.h"

#include <algorithm>

using namespace ce::window;

namespace {

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT Union(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Adds rect (client coordinates, NULL = whole client area) to the window's update rectangle.
bool AddUpdate(uint32_t hwnd, const RECT* rect, bool erase) {
    return ChangeWindow(hwnd, [&](LocalWindow& w) {
        RECT whole{0, 0, w.width, w.height};
        RECT r = rect ? *rect : whole;
        r = RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0),
                 std::min(r.right, whole.right), std::min(r.bottom, whole.bottom)};
        if (IsEmpty(r)) return;
        w.update = w.hasUpdate ? Union(w.update, r) : r;
        w.hasUpdate = true;
        w.erase = w.erase || erase;
    });
}

}  // namespace

namespace ce::window {

void InvalidateFromServer(const proto::InvalidateWindow& request) {
    RECT rect{request.rect.left, request.rect.top, request.rect.right, request.rect.bottom};
    AddUpdate(request.hwnd, request.hasRect ? &rect : nullptr, request.erase != 0);
}

bool TakePaint(MSG& msg, HWND filter) {
    for (uint32_t h : WindowsOfThread(CurrentThreadId())) {
        if (filter != nullptr && ToHwnd(h) != filter) continue;
        auto w = FindWindow(h);
        if (!w || !w->hasUpdate || !w->visible) continue;
        // Hidden ancestors hide their children.
        bool shown = true;
        for (auto p = FindWindow(w->parent); p && shown; p = FindWindow(p->parent)) {
            shown = p->visible;
        }
        if (!shown) continue;
        msg = MSG{};
        msg.hwnd = ToHwnd(h);
        msg.message = WM_PAINT;
        return true;
    }
    return false;
}

}  // namespace ce::window

extern "C" {

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    uint32_t handle = FromHwnd(hwnd);
    auto w = FindWindow(handle);
    if (w && w->tid == CurrentThreadId()) return AddUpdate(handle, rect, erase != 0);
    // Another thread's window: its owner records it when the server passes it on.
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr || handle == 0) return FALSE;
    if (!w && !IsWindow(hwnd)) return FALSE;
    auto request = proto::Zeroed<proto::InvalidateWindow>();
    request.hwnd = handle;
    request.hasRect = rect != nullptr;
    if (rect) request.rect = {rect->left, rect->top, rect->right, rect->bottom};
    request.erase = erase != 0;
    return link->Tell<proto::MessageId::InvalidateWindow>(request);
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    return ChangeWindow(FromHwnd(hwnd), [&](LocalWindow& w) {
        if (!w.hasUpdate) return;
        // Only a rectangle covering the whole update area validates it; a partial one leaves
        // the union in place (it is a rectangle, not a region).
        if (rect == nullptr || (rect->left <= w.update.left && rect->top <= w.update.top &&
                                rect->right >= w.update.right && rect->bottom >= w.update.bottom)) {
            w.hasUpdate = false;
            w.erase = false;
            w.update = RECT{};
        }
    });
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    auto w = FindWindow(FromHwnd(hwnd));
    bool has = w && w->hasUpdate;
    if (rect != nullptr) *rect = has ? w->update : RECT{0, 0, 0, 0};
    return has ? TRUE : FALSE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    if (paint == nullptr) return nullptr;
    *paint = PAINTSTRUCT{};
    uint32_t handle = FromHwnd(hwnd);
    auto w = FindWindow(handle);
    if (!w) return nullptr;
    paint->rcPaint = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    ChangeWindow(handle, [](LocalWindow& l) {
        l.hasUpdate = false;
        l.erase = false;
        l.update = RECT{};
    });
    // The DC draws only inside the update rectangle; EndPaint reports what changed.
    paint->hdc = ce::gdi::OpenWindowDC(hwnd, &paint->rcPaint);
    if (w->erase && w->proc != nullptr) {
        // fErase tells the painter that the background is still to be erased.
        paint->fErase = w->proc(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) == 0;
    }
    return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint == nullptr) return FALSE;
    if (paint->hdc != nullptr) ce::gdi::CloseWindowDC(hwnd, paint->hdc);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    auto w = FindWindow(FromHwnd(hwnd));
    if (!w) return FALSE;
    if (w->hasUpdate && w->visible && w->tid == CurrentThreadId() && w->proc) {
        w->proc(hwnd, WM_PAINT, 0, 0);
    }
    return TRUE;
}

}  // extern "C"
