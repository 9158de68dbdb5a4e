// DeviceServer: the epoll loop, connection life cycle and the dispatch of every request to
// the part of the server that owns it.
#include "server/device_server.h"

#include "protocol/transport.h"
#include "server/atom_table.h"
#include "server/bluetooth_radio.h"
#include "server/bluetooth_requests.h"
#include "server/connection.h"
#include "server/focus_state.h"
#include "server/input_router.h"
#include "server/menu_bars.h"
#include "server/message_router.h"
#include "server/named_events.h"
#include "server/process_table.h"
#include "server/screen_image.h"
#include "server/screen_scene.h"
#include "server/window_surfaces.h"
#include "server/window_table.h"

#include <ce/types.h>
#include <ce/window.h>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <set>

namespace handheld {
namespace {

enum Tag : uint64_t { kListenTag = 1, kWakeTag = 2, kConnectionTag = 3, kProcessTag = 4 };
uint64_t Key(Tag tag, uint32_t value) {
    return (static_cast<uint64_t>(tag) << 32) | value;
}

using proto::MessageId;

}  // namespace

struct DeviceServer::State {
    std::string root;
    int epoll = -1;
    int listenFd = -1;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::map<uint32_t, std::unique_ptr<Connection>> connections;
    std::set<uint32_t> doomed;  // connections to close after the current frame
    uint32_t nextConnection = 1;

    WindowTable windows;
    AtomTable atoms;
    MessageRouter router;
    FocusState focus;
    InputRouter input;
    NamedEvents events;
    ProcessTable processes;
    MenuBars menuBars;
    BluetoothRadio radio;

    // The screen: window surfaces, what processes ask of it, and the composited image, made
    // again at most once per loop iteration and only when something shown has changed.
    int screenWidth = 0;
    WindowSurfaces surfaces;
    DisplayRequests display;
    ScreenImage screen;
    bool screenDirty = true;
    int composedMinute = -1;
    WallClock clock = [] { return std::chrono::system_clock::now(); };

    State(std::string deviceRoot, int width, int height)
        : root(std::move(deviceRoot)),
          windows(width, height),
          router(windows, [this](uint32_t c, const proto::Packet& p) { DeliverTo(c, p); }),
          focus(windows, router),
          input(windows, focus, router),
          events([this](uint32_t c, const proto::Packet& p) { DeliverTo(c, p); }),
          processes(root),
          radio(RadioModeOfDevice(root),
                [this](const std::u16string& name) { events.PulseNamed(name); }) {}

    void DeliverTo(uint32_t id, const proto::Packet& packet) {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        if (!it->second->Queue(packet)) {
            doomed.insert(id);
            return;
        }
        if (it->second->HasBacklog()) Watch(*it->second, true);
    }

    void Watch(Connection& c, bool writable) {
        epoll_event ev{};
        ev.events = EPOLLIN | (writable ? EPOLLOUT : 0u);
        ev.data.u64 = Key(kConnectionTag, c.id());
        epoll_ctl(epoll, EPOLL_CTL_MOD, c.fd(), &ev);
    }

    template <MessageId Id>
    void Answer(Connection& c, uint32_t seq, const typename proto::PayloadOf<Id>::Type& payload) {
        DeliverTo(c.id(), proto::Pack<Id>(seq, payload));
    }
    void AnswerResult(Connection& c, uint32_t seq, int64_t value, uint32_t error = 0) {
        auto result = proto::Zeroed<proto::Result>();
        result.value = value;
        result.error = error;
        Answer<MessageId::Result>(c, seq, result);
    }

    void Accept() {
        for (;;) {
            int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;
            uint32_t id = nextConnection++;
            auto connection = std::make_unique<Connection>(id, fd);
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = Key(kConnectionTag, id);
            if (epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev) != 0) continue;
            connections.emplace(id, std::move(connection));
        }
    }

    void Close(uint32_t id) {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        std::unique_ptr<Connection> connection = std::move(it->second);
        connections.erase(it);
        epoll_ctl(epoll, EPOLL_CTL_DEL, connection->fd(), nullptr);
        router.ConnectionClosed(id);
        WindowsGone(windows.DestroyOwnedBy(id));
        events.ConnectionClosed(id);
        if (connection->greeted() && !connection->automation() &&
            processes.Disconnected(connection->pid()) == 0) {
            events.ProcessGone(connection->pid());
            if (display.waitCursor.erase(connection->pid()) != 0) screenDirty = true;
        }
    }

    void WindowsGone(const std::vector<uint32_t>& gone) {
        if (gone.empty()) return;
        screenDirty = true;
        for (uint32_t hwnd : gone) {
            surfaces.Remove(hwnd);
            display.Forget(hwnd);
        }
        focus.Gone(gone);
        // Every thread learns it, so that its cached handles stop being posted to.
        for (uint32_t hwnd : gone) {
            auto notice = proto::Zeroed<proto::WindowGone>();
            notice.hwnd = hwnd;
            auto packet = proto::Pack<MessageId::WindowGone>(0, notice);
            for (auto& [cid, c] : connections) DeliverTo(cid, packet);
        }
    }

    void Readable(uint32_t id) {
        // A bounded batch per wake-up, so that one busy client cannot starve the others.
        for (int i = 0; i < 64; ++i) {
            auto it = connections.find(id);
            if (it == connections.end()) return;
            proto::Frame frame;
            int attached = -1;
            switch (proto::ReceiveFrame(it->second->fd(), frame, false, &attached)) {
                case proto::ReceiveStatus::kWouldBlock:
                    return;
                case proto::ReceiveStatus::kClosed:
                case proto::ReceiveStatus::kBadFrame:
                    doomed.insert(id);
                    return;
                case proto::ReceiveStatus::kFrame: {
                    bool ok = Handle(*it->second, frame, attached);
                    ShowForegroundBar();
                    // The server keeps mappings, never the descriptors themselves.
                    if (attached >= 0) close(attached);
                    if (!ok) {
                        doomed.insert(id);
                        return;
                    }
                }
            }
        }
    }

    void FillInfo(uint32_t hwnd, proto::WindowInfo& info) {
        info = proto::Zeroed<proto::WindowInfo>();
        const WindowRecord* w = windows.Find(hwnd);
        if (w == nullptr) return;
        info.exists = 1;
        info.hwnd = hwnd;
        info.parent = w->parent;
        info.style = w->style | (w->visible ? WS_VISIBLE : 0);
        info.visible = windows.IsVisibleOnScreen(hwnd) ? 1 : 0;
        info.pid = w->pid;
        info.tid = w->tid;
        info.rect = w->rect;
        info.screenRect = windows.ScreenRect(hwnd);
        proto::SetText(info.className, w->className);
        proto::SetText(info.title, w->title);
    }

    std::tm LocalNow() const {
        std::time_t t = std::chrono::system_clock::to_time_t(clock());
        std::tm local{};
        localtime_r(&t, &local);
        return local;
    }

    void ComposeIfNeeded() {
        if (!screen.ok()) return;
        std::tm now = LocalNow();
        int minute = now.tm_hour * 60 + now.tm_min;
        if (!screenDirty && minute == composedMinute) return;
        ScreenScene scene = BuildScene(SceneInputs{windows, surfaces, display, focus.foreground(),
                                                   screenWidth, now.tm_hour, now.tm_min});
        ComposeScreen(scene, screen.Target());
        screen.Publish();
        screenDirty = false;
        composedMinute = minute;
    }

    bool AttachSurface(Connection& c, const proto::AttachSurface& request, int fd) {
        const WindowRecord* w = windows.Find(request.hwnd);
        if (w == nullptr || w->owner != c.id() || w->parent != 0) return false;
        std::string why;
        if (!surfaces.Attach(request.hwnd, request.width, request.height, request.stride, fd,
                             why)) {
            return false;
        }
        if (w->visible) screenDirty = true;
        return true;
    }

    void MapScreen(Connection& c, uint32_t seq) {
        if (!screen.ok()) {
            AnswerResult(c, seq, 0, ERROR_NOT_READY);
            return;
        }
        // The mapper sees every change made before it asked.
        ComposeIfNeeded();
        auto mapped = proto::Zeroed<proto::ScreenMapped>();
        mapped.width = screen.width();
        mapped.height = screen.height();
        mapped.stride = screen.stride();
        mapped.size = screen.size();
        if (!c.QueueWithFd(proto::Pack<MessageId::ScreenMapped>(seq, mapped), screen.fd())) {
            doomed.insert(c.id());
        } else if (c.HasBacklog()) {
            Watch(c, true);
        }
    }

    // After every change: the foreground window's soft-key bar is the one shown. The bars' owners
    // learn it through WM_SHOWWINDOW, which also makes a newly shown bar paint itself.
    void ShowForegroundBar() {
        const MenuBars::Changes changes = menuBars.Apply(windows, focus.foreground());
        if (changes.raised) screenDirty = true;
        for (uint32_t bar : changes.shownOrHidden) {
            const WindowRecord* w = windows.Find(bar);
            bool shown = w != nullptr && w->visible;
            if (!shown) focus.Hidden(bar);
            router.Notify(bar, WM_SHOWWINDOW, shown ? TRUE : FALSE, 0);
            screenDirty = true;
        }
    }

    // One handler per request; false drops the connection (a frame it may not send).
    // attached: the descriptor that came with the frame, or -1; the caller closes it.
    bool Handle(Connection& c, const proto::Frame& frame, int attached) {
        uint32_t seq = frame.header.seq;
        if (!c.greeted()) {
            if (frame.Id() != MessageId::Hello) return false;
            const auto& hello = frame.As<proto::Hello>();
            c.Greet(hello.threadId, proto::GetText(hello.program), hello.automation != 0);
            // The handheld command is a visitor, not a process of the device.
            if (!c.automation()) processes.Connected(c.pid(), c.program());
            AnswerResult(c, seq, c.pid());
            return true;
        }
        switch (frame.Id()) {
            case MessageId::CreateWindow: {
                const auto& request = frame.As<proto::CreateWindow>();
                WindowRecord record;
                record.owner = c.id();
                record.pid = c.pid();
                record.tid = c.threadId();
                record.className = proto::GetText(request.className);
                record.title = proto::GetText(request.title);
                record.parent = request.parent;
                record.rect = request.rect;
                record.style = request.style & ~static_cast<uint32_t>(WS_VISIBLE);
                record.exStyle = request.exStyle;
                uint32_t hwnd = record.className.empty() ? 0 : windows.Create(std::move(record));
                AnswerResult(c, seq, hwnd, hwnd == 0 ? ERROR_INVALID_PARAMETER : 0);
                return true;
            }
            case MessageId::DestroyWindow: {
                uint32_t hwnd = frame.As<proto::WindowRef>().hwnd;
                const WindowRecord* w = windows.Find(hwnd);
                if (w == nullptr || hwnd == kDesktopHandle) {
                    AnswerResult(c, seq, 0, ERROR_INVALID_WINDOW_HANDLE);
                } else if (w->owner != c.id()) {
                    AnswerResult(c, seq, 0, ERROR_ACCESS_DENIED);
                } else {
                    WindowsGone(windows.Destroy(hwnd));
                    AnswerResult(c, seq, 1);
                }
                return true;
            }
            case MessageId::SetWindowText: {
                const auto& request = frame.As<proto::SetWindowText>();
                WindowRecord* w = windows.Find(request.hwnd);
                if (w != nullptr && request.hwnd != kDesktopHandle) {
                    w->title = proto::GetText(request.title);
                    screenDirty = true;
                }
                AnswerResult(c, seq, w != nullptr, w ? 0 : ERROR_INVALID_WINDOW_HANDLE);
                return true;
            }
            case MessageId::MoveWindow: {
                const auto& request = frame.As<proto::MoveWindow>();
                WindowRecord* w = windows.Find(request.hwnd);
                if (w == nullptr || request.hwnd == kDesktopHandle) {
                    AnswerResult(c, seq, 0, ERROR_INVALID_WINDOW_HANDLE);
                    return true;
                }
                const proto::WireRect old = w->rect;
                w->rect = request.rect;
                screenDirty = true;
                int32_t width = request.rect.right - request.rect.left;
                int32_t height = request.rect.bottom - request.rect.top;
                if (width != old.right - old.left || height != old.bottom - old.top) {
                    router.Notify(request.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
                }
                AnswerResult(c, seq, 1);
                return true;
            }
            case MessageId::SetWindowValue: {
                const auto& request = frame.As<proto::SetWindowValue>();
                WindowRecord* w = windows.Find(request.hwnd);
                if (w == nullptr || request.hwnd == kDesktopHandle) {
                    AnswerResult(c, seq, 0, ERROR_INVALID_WINDOW_HANDLE);
                    return true;
                }
                if (request.which == proto::kValueStyle) {
                    int64_t old = w->style;
                    w->style = static_cast<uint32_t>(request.value) & ~uint32_t{WS_VISIBLE};
                    AnswerResult(c, seq, old);
                    return true;
                }
                if (menuBars.IsBar(request.hwnd) && request.which == proto::kValueVisible) {
                    // A bar is shown by the foreground rule; the program only says it wants it.
                    AnswerResult(c, seq, w->visible ? 1 : 0);
                    menuBars.SetWanted(request.hwnd, request.value != 0);
                    return true;
                }
                // Visibility: 0 hides, 1 shows and activates, 2 shows without activating.
                bool was = w->visible;
                screenDirty = true;
                w->visible = request.value != 0;
                if (request.value == 1) {
                    focus.Shown(request.hwnd);
                } else if (request.value == 0 && was) {
                    focus.Hidden(request.hwnd);
                }
                AnswerResult(c, seq, was ? 1 : 0);
                return true;
            }
            case MessageId::QueryWindow: {
                proto::WindowInfo info;
                FillInfo(frame.As<proto::WindowRef>().hwnd, info);
                Answer<MessageId::WindowInfo>(c, seq, info);
                return true;
            }
            case MessageId::ListWindow: {
                auto all = windows.All();
                uint32_t index = frame.As<proto::ListAt>().index;
                proto::WindowInfo info;
                FillInfo(index < all.size() ? all[index] : 0, info);
                Answer<MessageId::WindowInfo>(c, seq, info);
                return true;
            }
            case MessageId::FindWindow: {
                const auto& request = frame.As<proto::FindWindow>();
                std::u16string title = proto::GetText(request.title);
                uint32_t hwnd = windows.FindTopLevel(proto::GetText(request.className),
                                                     request.titleGiven ? &title : nullptr);
                AnswerResult(c, seq, hwnd);
                return true;
            }
            case MessageId::RegisterMessage:
                AnswerResult(
                    c, seq,
                    atoms.Register(proto::GetText(frame.As<proto::RegisterMessage>().name)));
                return true;
            case MessageId::SendMessage:
                router.Send(c.id(), seq, frame.As<proto::SendMessage>());
                return true;
            case MessageId::PostMessage:
                router.Post(frame.As<proto::SendMessage>());
                return true;
            case MessageId::ReplyMessage:
                router.Reply(c.id(), frame.As<proto::ReplyMessage>());
                return true;
            case MessageId::InvalidateWindow: {
                const auto& request = frame.As<proto::InvalidateWindow>();
                const WindowRecord* w = windows.Find(request.hwnd);
                if (w != nullptr && w->owner != 0) {
                    DeliverTo(w->owner, proto::Pack<MessageId::InvalidateWindow>(0, request));
                }
                return true;
            }
            case MessageId::SetInputState: {
                const auto& request = frame.As<proto::SetInputState>();
                uint32_t old = 0;
                // Activation reorders the windows and retitles the taskbar.
                if (request.op == proto::kSetForeground) screenDirty = true;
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
                AnswerResult(c, seq, old);
                return true;
            }
            case MessageId::GetInputState: {
                auto state = proto::Zeroed<proto::InputState>();
                state.focus = focus.focus();
                state.foreground = focus.foreground();
                state.capture = focus.capture();
                state.lastX = input.lastX();
                state.lastY = input.lastY();
                Answer<MessageId::InputState>(c, seq, state);
                return true;
            }
            case MessageId::EventCreate:
                Answer<MessageId::EventOpened>(
                    c, seq, events.Open(c.pid(), frame.As<proto::EventCreate>()));
                return true;
            case MessageId::EventChange: {
                bool ok = events.Change(c.pid(), frame.As<proto::EventChange>());
                AnswerResult(c, seq, ok, ok ? 0 : ERROR_INVALID_HANDLE);
                return true;
            }
            case MessageId::EventWait:
                events.Wait(c.id(), seq, frame.As<proto::EventWait>(), NamedEvents::Clock::now());
                return true;
            case MessageId::EventQuery:
                AnswerResult(c, seq,
                             events.WaitersOf(proto::GetText(frame.As<proto::EventQuery>().name)));
                return true;
            case MessageId::Spawn: {
                const auto& request = frame.As<proto::Spawn>();
                uint32_t error = 0;
                pid_t pid = processes.Spawn(proto::GetText(request.program),
                                            proto::GetText(request.args), error);
                for (int fd : processes.TakeNewWatches()) {
                    epoll_event ev{};
                    ev.events = EPOLLIN;
                    ev.data.u64 = Key(kProcessTag, static_cast<uint32_t>(fd));
                    epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
                }
                AnswerResult(c, seq, pid, error);
                return true;
            }
            case MessageId::ListProcess: {
                auto list = processes.List();
                uint32_t index = frame.As<proto::ListAt>().index;
                auto entry = proto::Zeroed<proto::ProcessEntry>();
                if (index < list.size()) {
                    entry.exists = 1;
                    entry.pid = list[index].pid;
                    entry.startedByDevice = list[index].startedByDevice;
                    proto::SetText(entry.program, list[index].program);
                    proto::SetText(entry.args, list[index].args);
                }
                Answer<MessageId::ProcessEntry>(c, seq, entry);
                return true;
            }
            case MessageId::TerminateProcess: {
                bool ok = processes.Terminate(frame.As<proto::ProcessRef>().pid);
                AnswerResult(c, seq, ok, ok ? 0 : ERROR_ACCESS_DENIED);
                return true;
            }
            case MessageId::QueryProcess:
                AnswerResult(c, seq, processes.IsRunning(frame.As<proto::ProcessRef>().pid));
                return true;
            case MessageId::Input:
                // A tap may activate another window.
                screenDirty = true;
                AnswerResult(c, seq, input.Route(frame.As<proto::Input>()));
                return true;
            case MessageId::AttachSurface:
                return AttachSurface(c, frame.As<proto::AttachSurface>(), attached);
            case MessageId::SurfaceDamage: {
                // A notice that may cross the window's destruction: unknown windows are ignored.
                const auto& damage = frame.As<proto::SurfaceDamage>();
                const WindowRecord* w = windows.Find(damage.hwnd);
                if (w != nullptr && w->pid == c.pid() && w->visible) screenDirty = true;
                return true;
            }
            case MessageId::DisplayState: {
                const auto& request = frame.As<proto::DisplayState>();
                if (request.op == proto::kShowWait) {
                    if (c.automation()) return false;
                    if (request.value) {
                        display.waitCursor.insert(c.pid());
                    } else {
                        display.waitCursor.erase(c.pid());
                    }
                } else {
                    const WindowRecord* w = windows.Find(request.hwnd);
                    if (w == nullptr || w->pid != c.pid()) return true;  // gone meanwhile
                    if (request.value) {
                        display.fullScreen.insert(request.hwnd);
                    } else {
                        display.fullScreen.erase(request.hwnd);
                    }
                }
                screenDirty = true;
                return true;
            }
            case MessageId::MapScreen:
                MapScreen(c, seq);
                return true;
            case MessageId::MenuBarOwner: {
                const auto& request = frame.As<proto::MenuBarOwner>();
                const WindowRecord* bar = windows.Find(request.bar);
                bool ok = bar != nullptr && bar->owner == c.id() && bar->parent == 0 &&
                          request.owner != request.bar && request.owner != kDesktopHandle &&
                          windows.Find(request.owner) != nullptr;
                if (ok) menuBars.Add(request.bar, request.owner, request.wanted != 0);
                AnswerResult(c, seq, ok, ok ? 0 : ERROR_INVALID_WINDOW_HANDLE);
                return true;
            }
            case MessageId::StopDevice:
                processes.TerminateAll();
                AnswerResult(c, seq, 1);
                c.Flush();
                stopping = true;
                return true;
            case MessageId::BthGetMode:
            case MessageId::BthSetMode:
            case MessageId::BthRadioFault:
                Answer<MessageId::Result>(c, seq,
                                          AnswerBluetoothRequest(radio, frame, c.automation()));
                return true;
            default:
                // Answers and notices travel from the server only.
                return false;
        }
    }
};

DeviceServer::DeviceServer(std::string deviceRoot, int screenWidth, int screenHeight)
    : state_(std::make_unique<State>(std::move(deviceRoot), screenWidth, screenHeight)) {
    // Without a screen image the server still runs; MapScreen then answers ERROR_NOT_READY.
    std::string error;
    state_->screenWidth = screenWidth;
    state_->screen.Create(screenWidth, screenHeight, error);
    state_->epoll = epoll_create1(EPOLL_CLOEXEC);
    state_->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = Key(kWakeTag, 0);
    epoll_ctl(state_->epoll, EPOLL_CTL_ADD, state_->wakeFd, &ev);
}

DeviceServer::~DeviceServer() {
    state_->connections.clear();
    if (state_->listenFd >= 0) close(state_->listenFd);
    close(state_->wakeFd);
    close(state_->epoll);
}

bool DeviceServer::Listen(std::string& error) {
    State& s = *state_;
    s.listenFd = proto::ListenAt(proto::SocketPath(s.root));
    if (s.listenFd < 0) {
        error = "cannot listen at " + proto::SocketPath(s.root) + ": " + std::strerror(errno);
        return false;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = Key(kListenTag, 0);
    epoll_ctl(s.epoll, EPOLL_CTL_ADD, s.listenFd, &ev);
    return true;
}

void DeviceServer::Run() {
    State& s = *state_;
    epoll_event ready[64];
    while (!s.stopping) {
        NamedEvents::Clock::time_point next;
        int timeout = -1;
        if (s.events.Expire(NamedEvents::Clock::now(), next)) {
            auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(next - NamedEvents::Clock::now());
            timeout = static_cast<int>(std::max<int64_t>(0, wait.count()));
        }
        // The taskbar's clock: look at the time at least once a second.
        if (s.screen.ok() && (timeout < 0 || timeout > 1000)) timeout = 1000;
        int n = epoll_wait(s.epoll, ready, 64, timeout);
        for (int i = 0; i < n; ++i) {
            uint64_t key = ready[i].data.u64;
            auto tag = static_cast<Tag>(key >> 32);
            auto value = static_cast<uint32_t>(key);
            if (tag == kListenTag) {
                s.Accept();
            } else if (tag == kWakeTag) {
                uint64_t count;
                [[maybe_unused]] ssize_t r = read(s.wakeFd, &count, sizeof count);
            } else if (tag == kProcessTag) {
                s.processes.Reap(static_cast<int>(value));
            } else if (tag == kConnectionTag) {
                auto it = s.connections.find(value);
                if (it == s.connections.end()) continue;
                if (ready[i].events & EPOLLOUT) {
                    if (!it->second->Flush()) {
                        s.doomed.insert(value);
                    } else if (!it->second->HasBacklog()) {
                        s.Watch(*it->second, false);
                    }
                }
                if (ready[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) s.Readable(value);
            }
            // Closing a connection can doom others (their answers could not be queued).
            while (!s.doomed.empty()) {
                uint32_t id = *s.doomed.begin();
                s.doomed.erase(s.doomed.begin());
                s.Close(id);
            }
            s.ShowForegroundBar();
        }
        s.ComposeIfNeeded();
    }
    for (auto& [id, c] : s.connections) c->Flush();
    // The device is going away: its programs go with it.
    s.processes.TerminateAll();
    if (s.listenFd >= 0) {
        unlink(proto::SocketPath(s.root).c_str());
        close(s.listenFd);
        s.listenFd = -1;
    }
}

void DeviceServer::SetClock(WallClock clock) {
    state_->clock = std::move(clock);
}

void DeviceServer::Stop() {
    state_->stopping = true;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t r = write(state_->wakeFd, &one, sizeof one);
}

size_t DeviceServer::ConnectionCount() const {
    return state_->connections.size();
}

}  // namespace handheld
