// Focus, foreground and capture: server state, asked for and changed through the thread's
// connection. The notices they cause (WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS) reach windows of
// the calling thread before the call returns.
#include "server_link/thread_link.h"
#include "window/window_records.h"

#include <ce/window.h>

using namespace ce::window;
using proto::MessageId;

namespace {

HWND Change(proto::InputStateOp op, HWND hwnd) {
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return nullptr;
    auto request = proto::Zeroed<proto::SetInputState>();
    request.op = op;
    request.hwnd = FromHwnd(hwnd);
    return ToHwnd(static_cast<uint32_t>(link->RequestValue<MessageId::SetInputState>(request, 0)));
}

proto::InputState State() {
    auto state = proto::Zeroed<proto::InputState>();
    ThreadLink* link = ThreadLink::Get();
    // Left empty when the server is gone.
    if (link != nullptr)
        link->Request<MessageId::GetInputState>(proto::Zeroed<proto::Empty>(), state);
    return state;
}

}  // namespace

extern "C" {

BOOL SetForegroundWindow(HWND hwnd) {
    // Bit 0 asks the handheld to bring the window's owned windows forward as well. The only
    // owned windows here are soft-key bars, and the device server brings the foreground
    // window's bar to the front whether the bit is set or not, so the handle without it is meant.
    uint32_t handle = FromHwnd(hwnd) & ~1u;
    if (handle == 0 || !IsWindow(ToHwnd(handle))) return FALSE;
    Change(proto::kSetForeground, ToHwnd(handle));
    return TRUE;
}

HWND GetForegroundWindow(void) {
    return ToHwnd(State().foreground);
}

HWND SetFocus(HWND hwnd) {
    if (hwnd != nullptr && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return Change(proto::kSetFocus, hwnd);
}

HWND GetFocus(void) {
    return ToHwnd(State().focus);
}

HWND SetCapture(HWND hwnd) {
    return Change(proto::kSetCapture, hwnd);
}

BOOL ReleaseCapture(void) {
    Change(proto::kReleaseCapture, nullptr);
    return TRUE;
}

HWND GetCapture(void) {
    return ToHwnd(State().capture);
}

}  // extern "C"
