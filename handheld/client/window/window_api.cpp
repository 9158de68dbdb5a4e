// Window classes and windows: creation, destruction, values, text and geometry.
#include "server_link/thread_link.h"
#include "shell/cursor_state.h"
#include "window/owned_surfaces.h"
#include "window/timers.h"
#include "window/window_records.h"

#include <ce/controls.h>
#include <ce/handheld.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <algorithm>
#include <utility>

using namespace ce::window;
using proto::MessageId;

namespace {

// Implements the window calls on top of two records. The local record holds the procedure, user
// data, id, extended style and update area; the server's holds the title, style, position and
// visibility, and Query fetches it. CreateWindowExW gets the handle from the server, adds the
// local record and then sends the first messages, while DestroyWindow sends its messages first,
// then tells the server and forgets the local records last. Text calls go through the window's
// procedure when the calling thread owns the window and to the server otherwise.
std::u16string TextOf(LPCWSTR text) {
    return text == nullptr ? std::u16string() : text;
}

// The server's record of a window, or exists = 0.
proto::WindowInfo Query(HWND hwnd) {
    auto info = proto::Zeroed<proto::WindowInfo>();
    ThreadLink* link = ThreadLink::Get();
    uint32_t handle = FromHwnd(hwnd);
    // Both cases return the zeroed record and leave the last error alone; an unknown window sets
    // it below. Callers can therefore read fields such as parent or tid without testing exists and
    // get 0.
    if (link == nullptr || handle == 0) return info;
    auto ref = proto::Zeroed<proto::WindowRef>();
    ref.hwnd = handle;
    link->Request<MessageId::QueryWindow>(ref, info);  // left empty when the server is gone
    if (!info.exists) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return info;
}

// Asks about the thread, not the process: a window of another thread in this process gives false,
// and callers then turn to the server.
bool OwnedByThisThread(HWND hwnd) {
    auto w = FindWindow(FromHwnd(hwnd));
    return w && w->tid == CurrentThreadId();
}

// The title the server keeps (at most 256 units; a control may hold more text itself).
BOOL SetServerTitle(HWND hwnd, std::u16string_view text) {
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return FALSE;
    auto request = proto::Zeroed<proto::SetWindowText>();
    request.hwnd = FromHwnd(hwnd);
    proto::SetText(request.title, text);
    uint32_t error = 0;
    BOOL ok = link->RequestValue<MessageId::SetWindowText>(request, 0, &error) != 0;
    if (!ok) SetLastError(error);
    return ok;
}

// Copies text into a caller's buffer of maxCount units, cut to fit and terminated.
int CopyOut(std::u16string_view text, LPWSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) return 0;
    // One unit is kept for the terminator: "hello" with maxCount 4 copies "hel" and returns 3.
    int n = std::min<int>(static_cast<int>(text.size()), maxCount - 1);
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

}  // namespace

namespace ce::window {

// Brings the local record up to date before the window's procedure hears the message, so that code
// called from the procedure already sees the new visibility or size. A window without a local
// record or procedure answers 0.
LRESULT DeliverToLocal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = FindWindow(FromHwnd(hwnd));
    if (!w || w->proc == nullptr) return 0;
    if (msg == WM_SHOWWINDOW) {
        ChangeWindow(FromHwnd(hwnd), [&](LocalWindow& l) { l.visible = wParam != 0; });
    } else if (msg == WM_SIZE) {
        ChangeWindow(FromHwnd(hwnd), [&](LocalWindow& l) {
            l.width = LOWORD(lParam);
            l.height = HIWORD(lParam);
        });
        // Only top-level windows have a surface; children draw into it. The size is packed in
        // lParam: 0x014000F0 means width 240 and height 320. A zero side frees the surface.
        if (w->parent == 0) SizeSurface(FromHwnd(hwnd), LOWORD(lParam), HIWORD(lParam));
    }
    return w->proc(hwnd, msg, wParam, lParam);
}

}  // namespace ce::window

extern "C" {

ATOM RegisterClassW(const WNDCLASSW* wndClass) {
    // The order matters: an integer passed in place of a name is not an address that can be read,
    // so the first character is looked at only after IS_INTRESOURCE. Empty names are refused
    // because FindWindowW uses the empty name for any class.
    if (wndClass == nullptr || wndClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(wndClass->lpszClassName) || wndClass->lpfnWndProc == nullptr ||
        wndClass->lpszClassName[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!AddClass(*wndClass, wndClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // The atom of a class is only ever tested for non-zero by the system.
    return 1;
}

// The instance is ignored, here and in GetClassInfoW: classes are looked up by name alone.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    if (className == nullptr || IS_INTRESOURCE(className) || !RemoveClass(className)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, WNDCLASSW* wndClass) {
    if (className == nullptr || IS_INTRESOURCE(className) || wndClass == nullptr ||
        !FindClass(className, *wndClass)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}

// Creates the window in a fixed order: checks, default geometry, the server's handle, the local
// record, the surface, WM_CREATE, WM_SIZE and at last showing it. WM_CREATE and WM_SIZE are direct
// calls to the class's procedure on this thread, so the procedure may use the window, or destroy
// it, before this function returns.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    WNDCLASSW wndClass;
    if (className == nullptr || IS_INTRESOURCE(className) || !FindClass(className, wndClass)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    if ((style & WS_CHILD) && parent == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return nullptr;

    // A top-level window of default size covers the screen below the taskbar.
    bool topLevel = parent == nullptr;
    // A default x decides y as well, whatever y was passed. On a screen of 240 x 320 the taskbar
    // takes 26 pixels, so a top-level window lands at (0, 26).
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = topLevel ? ce::TaskbarHeight() : 0;
    }
    // Likewise a default width decides the height. It uses the x and y settled above, so that step
    // must come first: with y 26 on a screen 320 high, the height is 294. A child gets size 0.
    if (width == CW_USEDEFAULT) {
        const ce::DeviceProfile& profile = ce::Profile();
        width = topLevel ? profile.screenWidth - x : 0;
        height = topLevel ? profile.screenHeight - y : 0;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);

    // Kept in a local until the function returns, because the CREATESTRUCTW passed with WM_CREATE
    // points into it.
    std::u16string title = TextOf(windowName);
    auto request = proto::Zeroed<proto::CreateWindow>();
    proto::SetText(request.className, wndClass.lpszClassName);
    proto::SetText(request.title, title);
    request.style = style;
    request.exStyle = exStyle;
    request.parent = FromHwnd(parent);
    request.rect = {x, y, x + width, y + height};
    uint32_t error = 0;
    auto handle =
        static_cast<uint32_t>(link->RequestValue<MessageId::CreateWindow>(request, 0, &error));
    if (handle == 0) {
        // A refusal without a reason still leaves a non-zero last error for the caller.
        SetLastError(error != 0 ? error : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    link->Remember(handle);
    HWND hwnd = ToHwnd(handle);

    LocalWindow local;
    local.proc = wndClass.lpfnWndProc;
    local.exStyle = exStyle;
    // A child's "menu" is its id; a top-level window's would be a menu, which has no id.
    if (request.parent != 0) local.id = reinterpret_cast<LONG_PTR>(menu);
    local.tid = CurrentThreadId();
    local.parent = request.parent;
    local.width = width;
    local.height = height;
    // A new window is invalid as a whole until it has painted itself.
    local.hasUpdate = true;
    local.update = RECT{0, 0, width, height};
    local.erase = true;
    // The record must exist before WM_CREATE: a procedure commonly stores its user data there with
    // SetWindowLongW, which works on this record.
    AddWindow(handle, local);
    // Made before WM_CREATE as well, since a DC can borrow pixels only from a surface that is
    // already in place.
    if (topLevel) SizeSurface(handle, width, height);

    CREATESTRUCTW create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cy = height;
    create.cx = width;
    create.y = y;
    create.x = x;
    create.style = static_cast<LONG>(style);
    create.lpszName = title.c_str();
    create.lpszClass = wndClass.lpszClassName;
    create.dwExStyle = exStyle;
    // A procedure refuses the window by returning -1. The last error is set after DestroyWindow,
    // whose own calls could otherwise overwrite it.
    if (local.proc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;  // destroyed during WM_CREATE
    // WM_CREATE may have moved or resized the window: WM_SIZE reports the size it has now.
    RECT client{0, 0, width, height};
    // If the query fails, client keeps the size computed above and WM_SIZE reports that.
    GetClientRect(hwnd, &client);
    local.proc(hwnd, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(client.right - client.left, client.bottom - client.top));
    // Showing comes last, so a WM_SHOWWINDOW sent by ShowWindow follows WM_CREATE and WM_SIZE.
    if (style & WS_VISIBLE) {
        ShowWindow(hwnd, (exStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    }
    return hwnd;
}

// Only the thread that owns the window may destroy it, because the procedures of the family are
// called directly on the calling thread.
BOOL DestroyWindow(HWND hwnd) {
    uint32_t handle = FromHwnd(hwnd);
    auto w = FindWindow(handle);
    if (!w) {
        // A window that exists but has no local record is not this process's to destroy, which is
        // a different error from a handle that names nothing.
        SetLastError(IsWindow(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->tid != CurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return FALSE;
    // The window hears WM_DESTROY first, then its children, while all of them still exist.
    std::vector<uint32_t> family = WindowAndDescendants(handle);
    for (uint32_t h : family) {
        // Looked up again for each member, because an earlier WM_DESTROY handler may have
        // destroyed this one.
        auto member = FindWindow(h);
        if (member && member->proc) member->proc(ToHwnd(h), WM_DESTROY, 0, 0);
    }
    auto ref = proto::Zeroed<proto::WindowRef>();
    ref.hwnd = handle;
    uint32_t error = 0;
    link->RequestValue<MessageId::DestroyWindow>(ref, 0, &error);
    // The local records go whatever the server answered, and only now, since the handlers above
    // still needed them.
    for (uint32_t h : family) ForgetWindow(h);
    return TRUE;
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        // A window's text is the server's title unless its procedure keeps its own.
        case WM_SETTEXT:
            return SetServerTitle(hwnd, TextOf(reinterpret_cast<LPCWSTR>(lParam)));
        case WM_GETTEXT: {
            proto::WindowInfo info = Query(hwnd);
            if (!info.exists) return 0;
            // wParam is the size of the buffer in units, terminator included, and the result is
            // the number of units copied without it.
            return CopyOut(proto::GetText(info.title), reinterpret_cast<LPWSTR>(lParam),
                           static_cast<int>(wParam));
        }
        case WM_GETTEXTLENGTH: {
            proto::WindowInfo info = Query(hwnd);
            return info.exists ? static_cast<LRESULT>(info.title.length) : 0;
        }
        // Closing destroys the window unless its procedure handles WM_CLOSE itself and does not
        // pass it on.
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        // The empty pair clears the update rectangle. Without it TakePaint would find the same
        // window waiting again on each call.
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(hwnd, &paint);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            // Non-zero means the background is dealt with, so BeginPaint leaves fErase false.
            // Nothing is drawn here.
            return 1;
        default:
            return 0;
    }
}

// Lets a replacement procedure pass messages on to the one it got back from SetWindowLongW; a null
// procedure answers 0.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc == nullptr ? 0 : proc(hwnd, msg, wParam, lParam);
}

// Returns the value held before, which may itself be 0. A caller that must tell this from a
// failure clears the last error first, since success does not reset it.
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value) {
    uint32_t handle = FromHwnd(hwnd);
    LONG_PTR old = 0;
    switch (index) {
        case GWL_USERDATA:
        case GWL_WNDPROC:
        case GWL_EXSTYLE:
        case GWL_ID: {
            bool ok = ChangeWindow(handle, [&](LocalWindow& w) {
                if (index == GWL_USERDATA) {
                    old = std::exchange(w.userData, value);
                } else if (index == GWL_ID) {
                    old = std::exchange(w.id, value);
                } else if (index == GWL_WNDPROC) {
                    old = reinterpret_cast<LONG_PTR>(w.proc);
                    w.proc = reinterpret_cast<WNDPROC>(value);
                } else {
                    old = w.exStyle;
                    w.exStyle = static_cast<DWORD>(value);
                }
            });
            if (!ok) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return old;
        }
        // The style is the one value here that the server keeps, so the change is sent there and
        // its answer returned.
        case GWL_STYLE: {
            ThreadLink* link = ThreadLink::Get();
            if (link == nullptr) return 0;
            auto request = proto::Zeroed<proto::SetWindowValue>();
            request.hwnd = handle;
            request.which = proto::kValueStyle;
            request.value = static_cast<uint32_t>(value);
            return link->RequestValue<MessageId::SetWindowValue>(request, 0);
        }
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
}

// The first four values come from the local record and can be read only where that record exists.
// The style is asked of the server and so works for windows of other processes too.
LONG_PTR GetWindowLongW(HWND hwnd, int index) {
    switch (index) {
        case GWL_USERDATA:
        case GWL_WNDPROC:
        case GWL_EXSTYLE:
        case GWL_ID: {
            auto w = FindWindow(FromHwnd(hwnd));
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            if (index == GWL_USERDATA) return w->userData;
            if (index == GWL_ID) return w->id;
            if (index == GWL_EXSTYLE) return w->exStyle;
            return reinterpret_cast<LONG_PTR>(w->proc);
        }
        case GWL_STYLE:
            return static_cast<LONG_PTR>(Query(hwnd).style);
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
}

// The calling thread's own windows are asked through WM_SETTEXT / WM_GETTEXT, so that a control
// keeping its own text (an edit field's may be longer than the server's title) answers in full.
// Another thread's window is answered from the server's record.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (OwnedByThisThread(hwnd)) {
        return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
    }
    return SetServerTitle(hwnd, TextOf(text));
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) return 0;
    // Emptied first, so the caller holds a terminated string even if the query fails or the
    // procedure writes nothing.
    buffer[0] = 0;
    if (OwnedByThisThread(hwnd)) {
        auto n = static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                               reinterpret_cast<LPARAM>(buffer)));
        // The procedure may return any number; the clamp keeps the result within the buffer. With
        // maxCount 10, an answer of 25 becomes 9.
        return std::clamp(n, 0, maxCount - 1);
    }
    proto::WindowInfo info = Query(hwnd);
    if (!info.exists) return 0;
    return CopyOut(proto::GetText(info.title), buffer, maxCount);
}

int GetWindowTextLengthW(HWND hwnd) {
    if (OwnedByThisThread(hwnd)) {
        return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    }
    proto::WindowInfo info = Query(hwnd);
    return info.exists ? static_cast<int>(info.title.length) : 0;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    proto::WindowInfo info = Query(hwnd);
    if (!info.exists || rect == nullptr) return FALSE;
    *rect = RECT{info.screenRect.left, info.screenRect.top, info.screenRect.right,
                 info.screenRect.bottom};
    return TRUE;
}

// The client area is the whole window rectangle moved to the origin, with no frame taken off: {10,
// 26, 110, 76} gives {0, 0, 100, 50}.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    proto::WindowInfo info = Query(hwnd);
    if (!info.exists || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, info.rect.right - info.rect.left, info.rect.bottom - info.rect.top};
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return FALSE;
    auto request = proto::Zeroed<proto::MoveWindow>();
    request.hwnd = FromHwnd(hwnd);
    // The server takes edges, not a size. A negative size counts as 0, so x 10 with width -5 gives
    // left and right both 10.
    request.rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    uint32_t error = 0;
    if (link->RequestValue<MessageId::MoveWindow>(request, 0, &error) == 0) {
        SetLastError(error);
        return FALSE;
    }
    if (repaint) InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// Returns whether the window was visible before, not whether the call succeeded. Showing a window
// that is already visible sends no message and invalidates nothing.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return FALSE;
    auto request = proto::Zeroed<proto::SetWindowValue>();
    request.hwnd = FromHwnd(hwnd);
    request.which = proto::kValueVisible;
    // SW_HIDE becomes 0, the two commands that show without activating become 2, and the others 1;
    // both non-zero values count as shown below.
    request.value = cmdShow == SW_HIDE                                       ? 0
                    : (cmdShow == SW_SHOWNA || cmdShow == SW_SHOWNOACTIVATE) ? 2
                                                                             : 1;
    // Reduced to 0 or 1, so that it can be compared with now.
    BOOL was = link->RequestValue<MessageId::SetWindowValue>(request, 0) != 0;
    bool now = request.value != 0;
    if (was != now) {
        // The owner learns it through WM_SHOWWINDOW; a window shown again needs painting.
        SendMessageW(hwnd, WM_SHOWWINDOW, now ? TRUE : FALSE, 0);
        if (now) InvalidateRect(hwnd, nullptr, TRUE);
    }
    return was;
}

HWND GetParent(HWND hwnd) {
    return ToHwnd(Query(hwnd).parent);
}

BOOL IsWindow(HWND hwnd) {
    if (hwnd == nullptr) return FALSE;
    // The local record answers for the thread's own windows and saves a round trip to the server.
    // A false answer from Query also sets the last error.
    if (OwnedByThisThread(hwnd)) return TRUE;
    return Query(hwnd).exists != 0;
}

BOOL IsWindowVisible(HWND hwnd) {
    return Query(hwnd).visible != 0;
}

HWND GetDesktopWindow(void) {
    // The server's stand-in for the desktop is never listed, so the search finds only the
    // window of the program that plays the desktop.
    HWND desktop = FindWindowW(CE_DESKTOP_CLASS, nullptr);
    // With no desktop program running, or no link, the caller still gets a handle to work with.
    return desktop != nullptr ? desktop : ToHwnd(0x10000);
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    // No class has an empty name; a null class travels as the empty name, which the server
    // takes for any class.
    if (className != nullptr && (IS_INTRESOURCE(className) || className[0] == 0)) return nullptr;
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return nullptr;
    auto request = proto::Zeroed<proto::FindWindow>();
    if (className != nullptr) proto::SetText(request.className, className);
    // A null title and an empty one leave the same zeroed text in the request; this flag tells
    // "any title" from "the empty title".
    request.titleGiven = windowName != nullptr;
    if (windowName != nullptr) proto::SetText(request.title, windowName);
    auto handle = static_cast<uint32_t>(link->RequestValue<MessageId::FindWindow>(request, 0));
    if (handle != 0) link->Remember(handle);
    return ToHwnd(handle);
}

// For an unknown window both the result and *processId are 0, because they are read from a zeroed
// record.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    proto::WindowInfo info = Query(hwnd);
    if (processId != nullptr) *processId = static_cast<DWORD>(info.pid);
    return static_cast<DWORD>(info.tid);
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    proto::WindowInfo info = Query(hwnd);
    if (!info.exists || point == nullptr) return FALSE;
    // The client origin is the window's own corner: with the window at (10, 66), the screen point
    // (15, 70) becomes (5, 4). ClientToScreen adds the same corner back.
    point->x -= info.screenRect.left;
    point->y -= info.screenRect.top;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    proto::WindowInfo info = Query(hwnd);
    if (!info.exists || point == nullptr) return FALSE;
    point->x += info.screenRect.left;
    point->y += info.screenRect.top;
    return TRUE;
}

}  // extern "C"

namespace ce {

void ResetWindowClient() {
    window::DropAllSurfaces();
    window::ClearWindows();
    window::ClearClasses();
    // Timers are thread-local, so this clears those of the calling thread only.
    window::ClearTimers();
    shell::ResetCursorState();
    window::ThreadLink::Drop();
    // Every process has the built-in control classes, on whichever device it is.
    RegisterControlClasses();
}

}  // namespace ce
