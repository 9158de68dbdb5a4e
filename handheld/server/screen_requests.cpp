// The screen requests, applied to focus, input routing, the surfaces and the display requests.
#include "server/screen_requests.h"

#include <ce/types.h>

namespace handheld {

void OnSetInputState(Request<MessageId::SetInputState>& r) {
    const auto& request = r.payload;
    FocusState& focus = r.device.focus;
    uint32_t old = 0;
    // Activation reorders the windows and retitles the taskbar.
    if (request.op == proto::kSetForeground) r.MarkScreenDirty();
    switch (request.op) {
        case proto::kSetFocus:
            old = focus.SetFocus(request.hwnd);
            break;
        case proto::kSetForeground:
            old = focus.SetForeground(request.hwnd & ~1u);
            break;
        case proto::kSetCapture:
            old = focus.SetCapture(request.hwnd);
            break;
        case proto::kReleaseCapture:
            old = focus.SetCapture(0);
            break;
    }
    r.Answer(old);
}

void OnGetInputState(Request<MessageId::GetInputState>& r) {
    auto state = proto::Zeroed<proto::InputState>();
    state.focus = r.device.focus.focus();
    state.foreground = r.device.focus.foreground();
    state.capture = r.device.focus.capture();
    state.lastX = r.device.input.lastX();
    state.lastY = r.device.input.lastY();
    r.Answer(state);
}

void OnInput(Request<MessageId::Input>& r) {
    // A tap may activate another window.
    r.MarkScreenDirty();
    r.Answer(r.device.input.Route(r.payload));
}

// Only for a top-level window of the sending connection, with a usable descriptor.
void OnAttachSurface(Request<MessageId::AttachSurface>& r) {
    const auto& request = r.payload;
    const WindowRecord* w = r.device.windows.Find(request.hwnd);
    std::string why;
    if (w == nullptr || w->owner != r.connection.id() || w->parent != 0 ||
        !r.device.surfaces.Attach(request.hwnd, request.width, request.height, request.stride,
                                  r.attached, why)) {
        r.Drop();
        return;
    }
    if (w->visible) r.MarkScreenDirty();
}

// A notice that may cross the window's destruction: unknown windows are ignored.
void OnSurfaceDamage(Request<MessageId::SurfaceDamage>& r) {
    const WindowRecord* w = r.device.windows.Find(r.payload.hwnd);
    if (w != nullptr && w->pid == r.connection.pid() && w->visible) r.MarkScreenDirty();
}

void OnDisplayState(Request<MessageId::DisplayState>& r) {
    const auto& request = r.payload;
    DisplayRequests& display = r.device.display;
    if (request.op == proto::kShowWait) {
        // The automation endpoint is no process: it has no cursor to show.
        if (r.connection.automation()) {
            r.Drop();
            return;
        }
        if (request.value) {
            display.waitCursor.insert(r.connection.pid());
        } else {
            display.waitCursor.erase(r.connection.pid());
        }
    } else {
        const WindowRecord* w = r.device.windows.Find(request.hwnd);
        if (w == nullptr || w->pid != r.connection.pid()) return;  // gone meanwhile
        if (request.value) {
            display.fullScreen.insert(request.hwnd);
        } else {
            display.fullScreen.erase(request.hwnd);
        }
    }
    r.MarkScreenDirty();
}

void OnMapScreen(Request<MessageId::MapScreen>& r) {
    ScreenImage& screen = r.device.screen;
    if (!screen.ok()) {
        r.Refuse(ERROR_NOT_READY);
        return;
    }
    // The mapper sees every change made before it asked.
    r.device.loop.ComposeNow();
    auto mapped = proto::Zeroed<proto::ScreenMapped>();
    mapped.width = screen.width();
    mapped.height = screen.height();
    mapped.stride = screen.stride();
    mapped.size = screen.size();
    r.AnswerWithFd(mapped, screen.fd());
}

}  // namespace handheld
