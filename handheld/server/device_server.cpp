// DeviceServer: the epoll loop, the connections' life cycle and the compose tick. Every frame
// that arrives goes to the one dispatch (request_dispatch.cpp), which calls its handler in the
// request file of its area.
#include "server/device_server.h"

#include "protocol/transport.h"
#include "server/automation_requests.h"
#include "server/connection.h"
#include "server/request_dispatch.h"
#include "server/server_parts.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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

}  // namespace

struct DeviceServer::State final : ServerLoop {
    int epoll = -1;
    int listenFd = -1;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::map<uint32_t, std::unique_ptr<Connection>> connections;
    std::set<uint32_t> doomed;      // connections to close after the current frame
    std::vector<uint32_t> holding;  // connections holding posts, in the order they began
    uint32_t nextConnection = 1;

    ServerParts parts;

    // The compose tick: the taskbar's clock changes once a minute.
    int composedMinute = -1;
    WallClock clock = [] { return std::chrono::system_clock::now(); };

    State(std::string deviceRoot, int width, int height)
        : parts(*this, std::move(deviceRoot), width, height) {}

    // ---- ServerLoop
    void Deliver(uint32_t id, const proto::Packet& packet) override {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        if (IsPost(packet)) {
            Hold(id, *it->second, packet);
            return;
        }
        ReleaseHeldPosts();
        if (!it->second->Queue(packet)) {
            doomed.insert(id);
            return;
        }
        if (it->second->HasBacklog()) Watch(*it->second, true);
    }

    void DeliverWithFd(uint32_t id, const proto::Packet& packet, int fd) override {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        ReleaseHeldPosts();
        if (!it->second->QueueWithFd(packet, fd)) {
            doomed.insert(id);
        } else if (it->second->HasBacklog()) {
            Watch(*it->second, true);
        }
    }

    // ---- posts held back to go out in batches
    // Posts to one connection within a batch of reads go out as one frame. Any other frame to
    // any connection first releases every held post, so frames reach the sockets in the order
    // they were routed, as if each post had been written at once.
    static bool IsPost(const proto::Packet& packet) {
        proto::FrameHeader header;
        std::memcpy(&header, packet.bytes, sizeof header);
        return header.id == static_cast<uint32_t>(proto::MessageId::DeliverPost) &&
               packet.size == sizeof header + sizeof(proto::DeliverPost);
    }

    void Hold(uint32_t id, Connection& c, const proto::Packet& packet) {
        proto::DeliverPost post;
        std::memcpy(&post, packet.bytes + sizeof(proto::FrameHeader), sizeof post);
        if (!c.HoldsPosts()) holding.push_back(id);
        if (c.HoldPost(post)) ReleaseHeldPosts();
    }

    void ReleaseHeldPosts() {
        for (uint32_t id : holding) {
            auto it = connections.find(id);
            if (it == connections.end()) continue;
            if (!it->second->ReleasePosts()) {
                doomed.insert(id);
            } else if (it->second->HasBacklog()) {
                Watch(*it->second, true);
            }
        }
        holding.clear();
    }

    void DeliverToAll(const proto::Packet& packet) override {
        for (auto& [id, c] : connections) Deliver(id, packet);
    }

    void Drop(uint32_t id) override { doomed.insert(id); }

    std::vector<uint32_t> ConnectionsOf(pid_t pid) const override {
        std::vector<uint32_t> ids;
        for (const auto& [id, c] : connections) {
            if (c->greeted() && !c->automation() && c->pid() == pid) ids.push_back(id);
        }
        return ids;
    }

    uint32_t ConnectionOfThread(int threadId) const override {
        uint32_t newest = 0;  // a thread that connected again is on its last connection
        for (const auto& [id, c] : connections) {
            if (c->greeted() && !c->automation() && c->threadId() == threadId) newest = id;
        }
        return newest;
    }

    size_t Unread(uint32_t id) const override {
        auto it = connections.find(id);
        return it == connections.end() ? 0 : it->second->Backlog();
    }

    void WatchNewProcesses() override {
        for (int fd : parts.processes.TakeNewWatches()) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = Key(kProcessTag, static_cast<uint32_t>(fd));
            epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
        }
    }

    void ComposeNow() override { ComposeIfNeeded(); }

    void Stop() override { stopping = true; }

    // ---- connections
    void Watch(Connection& c, bool writable) {
        epoll_event ev{};
        ev.events = EPOLLIN | (writable ? EPOLLOUT : 0u);
        ev.data.u64 = Key(kConnectionTag, c.id());
        epoll_ctl(epoll, EPOLL_CTL_MOD, c.fd(), &ev);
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
        parts.router.ConnectionClosed(id);
        parts.WindowsGone(parts.windows.DestroyOwnedBy(id));
        parts.events.ConnectionClosed(id);
        parts.hostAudio.ConnectionClosed(id);
        if (connection->greeted() && !connection->automation() &&
            parts.processes.Disconnected(connection->pid()) == 0) {
            parts.modem.ProcessGone(connection->pid());
            parts.events.ProcessGone(connection->pid());
            if (parts.display.waitCursor.erase(connection->pid()) != 0) parts.screenDirty = true;
        }
    }

    void Readable(uint32_t id) {
        // A bounded batch per wake-up, so that one busy client cannot starve the others.
        for (int i = 0; i < 64; ++i) {
            auto it = connections.find(id);
            if (it == connections.end() || doomed.count(id) != 0) return;
            proto::Frame frame;
            int attached = -1;
            switch (proto::ReceiveFrame(it->second->fd(), proto::Toward::Server, frame, false,
                                        &attached)) {
                case proto::ReceiveStatus::kWouldBlock:
                    return;
                case proto::ReceiveStatus::kClosed:
                case proto::ReceiveStatus::kBadFrame:
                    doomed.insert(id);
                    return;
                case proto::ReceiveStatus::kFrame:
                    Dispatch(RequestContext(parts, *it->second, frame.header.seq, attached), frame);
                    parts.ShowForegroundBar();
                    // The server keeps mappings, never the descriptors themselves.
                    if (attached >= 0) close(attached);
                    break;
            }
        }
    }

    // ---- the compose tick
    std::tm LocalNow() const {
        std::time_t t = std::chrono::system_clock::to_time_t(clock());
        std::tm local{};
        localtime_r(&t, &local);
        return local;
    }

    int MillisecondsToNextMinute() const {
        auto sinceEpoch =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock().time_since_epoch())
                .count();
        constexpr int64_t kMinute = 60'000;
        // Just past the turn, so that the minute read then is the new one.
        return static_cast<int>(kMinute - ((sinceEpoch % kMinute) + kMinute) % kMinute) + 5;
    }

    void ComposeIfNeeded() {
        if (!parts.screen.ok()) return;
        std::tm now = LocalNow();
        int minute = now.tm_hour * 60 + now.tm_min;
        if (!parts.screenDirty && minute == composedMinute) return;
        ScreenScene scene = BuildScene(SceneInputs{parts.windows, parts.surfaces, parts.display,
                                                   parts.focus.foreground(), parts.screenWidth,
                                                   now.tm_hour, now.tm_min});
        ComposeScreen(scene, parts.screen.Target());
        parts.screen.Publish();
        parts.screenDirty = false;
        composedMinute = minute;
    }
};

DeviceServer::DeviceServer(std::string deviceRoot, int screenWidth, int screenHeight)
    : state_(std::make_unique<State>(std::move(deviceRoot), screenWidth, screenHeight)) {
    // Without a screen image the server still runs; MapScreen then answers ERROR_NOT_READY.
    std::string error;
    state_->parts.screen.Create(screenWidth, screenHeight, error);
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
    s.listenFd = proto::ListenAt(proto::SocketPath(s.parts.root));
    if (s.listenFd < 0) {
        error = "cannot listen at " + proto::SocketPath(s.parts.root) + ": " + std::strerror(errno);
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
        // The modem's replies and rings that fell due go out before anything else is looked at.
        s.parts.modem.Advance(Modem::Clock::now());
        NamedEvents::Clock::time_point next;
        int timeout = -1;
        auto waitUntil = [&](NamedEvents::Clock::time_point when) {
            auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(when - NamedEvents::Clock::now());
            int ms = static_cast<int>(std::max<int64_t>(0, wait.count()));
            if (timeout < 0 || ms < timeout) timeout = ms;
        };
        if (s.parts.events.Expire(NamedEvents::Clock::now(), next)) waitUntil(next);
        if (auto due = s.parts.modem.NextDue()) waitUntil(*due);
        // The taskbar's clock: wake when the minute changes (and not otherwise: an idle device
        // makes no system calls).
        if (s.parts.screen.ok()) {
            int toMinute = s.MillisecondsToNextMinute();
            if (timeout < 0 || toMinute < timeout) timeout = toMinute;
        }
        // A stop under way looks often for the programs that have ended (a program's connection
        // closes just before the process is gone), and kills what is left at its deadline.
        if (s.parts.stop.active()) {
            waitUntil(std::min(s.parts.stop.deadline(),
                               DeviceStop::Clock::now() + std::chrono::milliseconds(20)));
        }
        s.ReleaseHeldPosts();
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
                if (auto ending = s.parts.processes.Reap(static_cast<int>(value))) {
                    s.parts.ProcessEnded(*ending);
                }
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
            s.ReleaseHeldPosts();
            // Closing a connection can doom others (their answers could not be queued).
            while (!s.doomed.empty()) {
                uint32_t id = *s.doomed.begin();
                s.doomed.erase(s.doomed.begin());
                s.Close(id);
            }
            s.parts.ShowForegroundBar();
        }
        s.ComposeIfNeeded();
        ContinueStop(s.parts);
    }
    s.ReleaseHeldPosts();
    for (auto& [id, c] : s.connections) c->Flush();
    // The device is going away: its programs go with it.
    s.parts.processes.TerminateAll();
    if (s.listenFd >= 0) {
        unlink(proto::SocketPath(s.parts.root).c_str());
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
