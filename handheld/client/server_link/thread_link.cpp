// ThreadLink: the per-thread server connection and the frames that arrive on it.
#include "server_link/thread_link.h"

#include "device/device_internal.h"
#include "protocol/transport.h"
#include "window/carried_messages.h"

#include <ce/handheld.h>
#include <ce/wstring.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace ce::window {
namespace {

std::atomic<unsigned> g_epoch{1};

unsigned Generation() {
    return g_epoch.load() * 65599u + device::RootGeneration();
}

// The generation whose server connection broke (0: none). No thread connects again within it:
// a device is not restarted under a running program, and a program that reconnected to a new
// server would run there without its windows, beside a second copy of itself.
std::atomic<unsigned> g_lostGeneration{0};
std::atomic<bool> g_endsWithServer{false};

// How long a device program's loops have to end after the server went before it is ended.
constexpr auto kGraceAfterLoss = std::chrono::milliseconds(500);

// Serialises the threads that find the break, so that the log line is written before any
// thread can see the loss: a loop that ends at once may end the whole program with it.
std::mutex g_lossMutex;

void Lost(unsigned generation) {
    std::lock_guard<std::mutex> lock(g_lossMutex);
    if (g_lostGeneration.load() == generation) return;
    if (g_endsWithServer.load()) {
        std::string line = ToUtf8(ModulePath()) + ": the device server is gone; the program ends\n";
        std::fputs(line.c_str(), stderr);
        std::thread([] {
            std::this_thread::sleep_for(kGraceAfterLoss);
            _exit(1);
        }).detach();
    }
    g_lostGeneration.store(generation);
}

}  // namespace

bool ServerLost() {
    return g_lostGeneration.load() == Generation();
}

}  // namespace ce::window

void ce::EndWithTheServer() {
    ce::window::g_endsWithServer.store(true);
}

namespace ce::window {

// Thread-exit clean-up: the destructor of this thread_local closes the connection.
struct LinkHolder {
    std::unique_ptr<ThreadLink> link;
};
thread_local LinkHolder t_link;
thread_local ThreadQueue t_queue;

ThreadQueue& Queue() {
    return t_queue;
}

unsigned ClientEpoch() {
    return g_epoch.load();
}

ThreadLink::ThreadLink(int fd) : fd_(fd) {}

ThreadLink::~ThreadLink() {
    for (auto& [seq, kept] : kept_) {
        if (kept.fd >= 0) close(kept.fd);
    }
    close(fd_);
}

ThreadLink* ThreadLink::Get() {
    unsigned generation = Generation();
    if (t_link.link && (t_link.link->broken_ || t_link.link->generation_ != generation)) {
        t_link.link.reset();
    }
    if (t_link.link) return t_link.link.get();
    if (ServerLost()) {
        SetLastError(ERROR_NOT_READY);
        return nullptr;
    }
    int fd = proto::ConnectToDevice(DeviceRoot());
    if (fd < 0) {
        SetLastError(ERROR_NOT_READY);
        return nullptr;
    }
    std::unique_ptr<ThreadLink> link(new ThreadLink(fd));
    link->generation_ = generation;
    auto hello = proto::Zeroed<proto::Hello>();
    hello.threadId = static_cast<int32_t>(syscall(SYS_gettid));
    proto::SetText(hello.program, ModulePath());
    proto::Result answer{};
    if (!link->Request<proto::MessageId::Hello>(hello, answer)) {
        SetLastError(ERROR_NOT_READY);
        return nullptr;
    }
    t_link.link = std::move(link);
    static std::once_flag installed;
    std::call_once(installed, InstallNamedEventBackend);
    return t_link.link.get();
}

void ThreadLink::Drop() {
    t_link.link.reset();
    t_queue = ThreadQueue{};
}

void ThreadLink::Break() {
    if (!broken_) Lost(generation_);
    broken_ = true;
}

bool ThreadLink::SendPacket(const proto::Packet& packet) {
    if (broken_) return false;
    if (!proto::SendPacket(fd_, packet)) Break();
    return !broken_;
}

bool ThreadLink::SendPacketWithFd(const proto::Packet& packet, int attached) {
    if (broken_) return false;
    if (proto::SendPacketWithFd(fd_, packet, attached) != static_cast<ssize_t>(packet.size)) {
        Break();
    }
    return !broken_;
}

proto::ReceiveStatus ThreadLink::Receive(proto::Frame& frame, bool wait, int& fd) {
    fd = -1;
    auto status = proto::ReceiveFrame(fd_, proto::Toward::Client, frame, wait, &fd);
    if (status == proto::ReceiveStatus::kFrame && frame.header.seq == 0 && fd >= 0) {
        close(fd);  // notices of the server never carry one
        fd = -1;
    }
    return status;
}

bool ThreadLink::AwaitAnswer(uint32_t seq, proto::Frame& answer, int* attached) {
    auto deliver = [&](const proto::Frame& frame, int fd) {
        answer = frame;
        if (attached != nullptr) {
            *attached = fd;
        } else if (fd >= 0) {
            close(fd);
        }
        return true;
    };
    for (;;) {
        auto kept = kept_.find(seq);
        if (kept != kept_.end()) {
            Kept found = kept->second;
            kept_.erase(kept);
            return deliver(found.frame, found.fd);
        }
        if (broken_) return false;
        proto::Frame frame;
        int fd = -1;
        if (Receive(frame, true, fd) != proto::ReceiveStatus::kFrame) {
            Break();
            return false;
        }
        if (frame.header.seq == seq) return deliver(frame, fd);
        if (frame.header.seq != 0) {
            kept_[frame.header.seq] = Kept{frame, fd};  // the answer of a request further out
            continue;
        }
        Process(frame);
    }
}

ThreadLink::Awaited ThreadLink::AwaitAnswerOrWake(uint32_t seq, proto::Frame& answer, int wakeFd) {
    if (wakeFd < 0) return AwaitAnswer(seq, answer) ? Awaited::kAnswered : Awaited::kGone;
    for (;;) {
        // Whatever has arrived is read first, so that an answer that came with the wake wins.
        if (!Pump(0)) return Awaited::kGone;
        if (kept_.count(seq) != 0)
            return AwaitAnswer(seq, answer) ? Awaited::kAnswered : Awaited::kGone;
        pollfd p[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(p, 2, -1) < 0 && errno != EINTR) {
            Break();
            return Awaited::kGone;
        }
        if ((p[1].revents & POLLIN) != 0 && (p[0].revents & POLLIN) == 0) return Awaited::kWoken;
    }
}

bool ThreadLink::Pump(int timeoutMs) {
    if (broken_) return false;
    if (timeoutMs != 0) {
        pollfd p{fd_, POLLIN, 0};
        int n = poll(&p, 1, timeoutMs);
        if (n < 0 && errno != EINTR) return false;
    }
    for (;;) {
        proto::Frame frame;
        int fd = -1;
        auto status = Receive(frame, false, fd);
        if (status == proto::ReceiveStatus::kWouldBlock) return true;
        if (status != proto::ReceiveStatus::kFrame) {
            Break();
            return false;
        }
        if (frame.header.seq != 0) {
            kept_[frame.header.seq] = Kept{frame, fd};
            continue;
        }
        Process(frame);
    }
}

namespace {

void QueuePost(const proto::DeliverPost& post) {
    MSG msg{};
    msg.hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(post.hwnd));
    msg.message = post.msg;
    msg.wParam = static_cast<WPARAM>(post.wParam);
    msg.lParam = static_cast<LPARAM>(post.lParam);
    msg.pt = POINT{post.x, post.y};
    (post.kind == proto::kInput ? t_queue.input : t_queue.posted).push_back(msg);
}

}  // namespace

void ThreadLink::Process(const proto::Frame& frame) {
    switch (frame.Id()) {
        case proto::MessageId::DeliverSend: {
            const auto& send = frame.As<proto::DeliverSend>();
            HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(send.hwnd));
            LRESULT result = DeliverToLocal(hwnd, send.msg, send.wParam, send.lParam);
            if (send.token != 0) {
                auto reply = proto::Zeroed<proto::ReplyMessage>();
                reply.token = send.token;
                reply.result = result;
                Tell<proto::MessageId::ReplyMessage>(reply);
            }
            return;
        }
        case proto::MessageId::DeliverCarried: {
            // The reply holds a whole buffer of text: it lives on the heap, not the stack of a
            // procedure that may nest further sends.
            auto reply =
                std::make_unique<proto::CarriedReply>(proto::Zeroed<proto::CarriedReply>());
            const auto& send = frame.As<proto::CarriedSend>();
            reply->token = send.token;
            reply->result = RunCarried(send, *reply);
            if (send.token != 0) Tell<proto::MessageId::ReplyCarried>(*reply);
            return;
        }
        case proto::MessageId::DeliverPost:
            QueuePost(frame.As<proto::DeliverPost>());
            return;
        case proto::MessageId::DeliverPosts: {
            const auto& batch = frame.As<proto::PostBatch>();
            for (uint32_t i = 0; i < batch.count; ++i) QueuePost(batch.posts[i]);
            return;
        }
        case proto::MessageId::WindowGone: {
            uint32_t hwnd = frame.As<proto::WindowGone>().hwnd;
            known_.erase(hwnd);
            filling_.erase(hwnd);
            ForgetWindow(hwnd);
            return;
        }
        case proto::MessageId::QueueFilling:
            filling_.insert(frame.As<proto::QueueFilling>().hwnd);
            return;
        case proto::MessageId::InvalidateWindow:
            InvalidateFromServer(frame.As<proto::InvalidateWindow>());
            return;
        default:
            return;  // nothing else arrives unasked
    }
}

}  // namespace ce::window
