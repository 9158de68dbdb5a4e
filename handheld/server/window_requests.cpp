// The window requests, each answered from and applied to the window table.
#include "server/window_requests.h"

#include <ce/types.h>
#include <ce/window.h>

namespace handheld {
namespace {

// Answers clients' window requests from the shared window table and tells the parts that depend on
// it: the router about a new size, focus about showing and hiding, the menu bars about their
// owners. Handlers that change an existing window look its handle up first and refuse an unknown
// one. Visibility lives in the record's own flag: WS_VISIBLE is stripped from styles on the way in
// and put back by InfoOf on the way out.
proto::WindowInfo InfoOf(const ServerParts& device, uint32_t hwnd) {
    auto info = proto::Zeroed<proto::WindowInfo>();
    const WindowRecord* w = device.windows.Find(hwnd);
    if (w == nullptr) return info;
    info.exists = 1;
    info.hwnd = hwnd;
    info.parent = w->parent;
    // This bit reflects the window's own flag, while info.visible also needs its ancestors to be
    // visible, so a shown child of a hidden parent has WS_VISIBLE set but visible 0.
    info.style = w->style | (w->visible ? WS_VISIBLE : 0);
    info.visible = device.windows.IsVisibleOnScreen(hwnd) ? 1 : 0;
    info.pid = w->pid;
    info.tid = w->tid;
    info.rect = w->rect;
    info.screenRect = device.windows.ScreenRect(hwnd);
    proto::SetText(info.className, w->className);
    proto::SetText(info.title, w->title);
    return info;
}

}  // namespace

void OnCreateWindow(Request<MessageId::CreateWindow>& r) {
    const auto& request = r.payload;
    WindowRecord record;
    // Owner, pid and tid come from the connection, not from the request, so a client cannot create
    // a window in another's name. OnDestroyWindow relies on owner.
    record.owner = r.connection.id();
    record.pid = r.connection.pid();
    record.tid = r.connection.threadId();
    record.className = proto::GetText(request.className);
    record.title = proto::GetText(request.title);
    record.parent = request.parent;
    record.rect = request.rect;
    record.style = request.style & ~static_cast<uint32_t>(WS_VISIBLE);
    record.exStyle = request.exStyle;
    // An empty class name is refused here, an unknown parent by Create; both give handle 0 and the
    // same error.
    uint32_t hwnd = record.className.empty() ? 0 : r.device.windows.Create(std::move(record));
    r.Answer(hwnd, hwnd == 0 ? ERROR_INVALID_PARAMETER : 0);
}

void OnDestroyWindow(Request<MessageId::DestroyWindow>& r) {
    uint32_t hwnd = r.payload.hwnd;
    const WindowRecord* w = r.device.windows.Find(hwnd);
    if (w == nullptr || hwnd == kDesktopHandle) {
        r.Answer(0, ERROR_INVALID_WINDOW_HANDLE);
    } else if (w->owner != r.connection.id()) {
        r.Answer(0, ERROR_ACCESS_DENIED);
    } else {
        // Destroy returns the window and its descendants, already out of the table, so WindowsGone
        // gets handles that can no longer be looked up.
        r.device.WindowsGone(r.device.windows.Destroy(hwnd));
        r.Answer(1);
    }
}

void OnSetWindowText(Request<MessageId::SetWindowText>& r) {
    const auto& request = r.payload;
    WindowRecord* w = r.device.windows.Find(request.hwnd);
    // For the desktop nothing changes, yet the answer is still success.
    if (w != nullptr && request.hwnd != kDesktopHandle) {
        w->title = proto::GetText(request.title);
        r.MarkScreenDirty();
    }
    r.Answer(w != nullptr, w ? 0 : ERROR_INVALID_WINDOW_HANDLE);
}

void OnMoveWindow(Request<MessageId::MoveWindow>& r) {
    const auto& request = r.payload;
    WindowRecord* w = r.device.windows.Find(request.hwnd);
    if (w == nullptr || request.hwnd == kDesktopHandle) {
        r.Answer(0, ERROR_INVALID_WINDOW_HANDLE);
        return;
    }
    // A copy, because the record is overwritten next and the old size is needed for the
    // comparison.
    const proto::WireRect old = w->rect;
    w->rect = request.rect;
    r.MarkScreenDirty();
    int32_t width = request.rect.right - request.rect.left;
    int32_t height = request.rect.bottom - request.rect.top;
    if (width != old.right - old.left || height != old.bottom - old.top) {
        // Sent for a change of size, not for a plain move. The size is packed as two 16-bit
        // halves: 240 by 320 gives 0x014000F0.
        r.device.router.Notify(request.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    }
    r.Answer(1);
}

void OnSetWindowValue(Request<MessageId::SetWindowValue>& r) {
    const auto& request = r.payload;
    WindowRecord* w = r.device.windows.Find(request.hwnd);
    if (w == nullptr || request.hwnd == kDesktopHandle) {
        r.Answer(0, ERROR_INVALID_WINDOW_HANDLE);
        return;
    }
    if (request.which == proto::kValueStyle) {
        int64_t old = w->style;
        w->style = static_cast<uint32_t>(request.value) & ~uint32_t{WS_VISIBLE};
        r.Answer(old);
        return;
    }
    if (r.device.menuBars.IsBar(request.hwnd) && request.which == proto::kValueVisible) {
        // A bar is shown by the foreground rule; the program only says it wants it.
        r.Answer(w->visible ? 1 : 0);
        // The answer above is given first, so it reports the bar's state before this request.
        r.device.menuBars.SetWanted(request.hwnd, request.value != 0);
        return;
    }
    // Visibility: 0 hides, 1 shows and activates, 2 shows without activating.
    bool was = w->visible;
    r.MarkScreenDirty();
    w->visible = request.value != 0;
    if (request.value == 1) {
        r.device.focus.Shown(request.hwnd);
    } else if (request.value == 0 && was) {
        // Focus is told only when the window was showing; hiding a hidden window does not reach
        // it.
        r.device.focus.Hidden(request.hwnd);
    }
    r.Answer(was ? 1 : 0);
}

void OnQueryWindow(Request<MessageId::QueryWindow>& r) {
    r.Answer(InfoOf(r.device, r.payload.hwnd));
}

void OnListWindow(Request<MessageId::ListWindow>& r) {
    auto all = r.device.windows.All();
    uint32_t index = r.payload.index;
    // An index past the end becomes handle 0, for which InfoOf returns a record with exists 0, so
    // a client can count up until it sees that.
    r.Answer(InfoOf(r.device, index < all.size() ? all[index] : 0));
}

void OnFindWindow(Request<MessageId::FindWindow>& r) {
    const auto& request = r.payload;
    std::u16string title = proto::GetText(request.title);
    // A null title matches every window, whereas a given but empty title matches only windows
    // without one.
    r.Answer(r.device.windows.FindTopLevel(proto::GetText(request.className),
                                           request.titleGiven ? &title : nullptr));
}

void OnMenuBarOwner(Request<MessageId::MenuBarOwner>& r) {
    const auto& request = r.payload;
    const WindowRecord* bar = r.device.windows.Find(request.bar);
    // The bar must be a top-level window of the asking connection, and its owner an existing
    // window other than the bar itself and the desktop.
    bool ok = bar != nullptr && bar->owner == r.connection.id() && bar->parent == 0 &&
              request.owner != request.bar && request.owner != kDesktopHandle &&
              r.device.windows.Find(request.owner) != nullptr;
    if (ok) r.device.menuBars.Add(request.bar, request.owner, request.wanted != 0);
    r.Answer(ok, ok ? 0 : ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace handheld
