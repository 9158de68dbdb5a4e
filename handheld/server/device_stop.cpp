// DeviceStop: following the device's processes to their end, and killing the ones that outstay
// the grace.
#include "server/device_stop.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace handheld {
namespace {

// A killed process is gone within moments; this bounds the wait for one the kernel holds.
constexpr int kKilledWaitMs = 1000;

bool Ended(int pidfd, int waitMs = 0) {
    pollfd watched{pidfd, POLLIN, 0};
    return poll(&watched, 1, waitMs) != 0;  // readable once the process has ended
}

}  // namespace

DeviceStop::~DeviceStop() {
    for (const Followed& f : running_) close(f.pidfd);
}

void DeviceStop::Begin(const std::vector<pid_t>& processes, Clock::time_point deadline) {
    active_ = true;
    deadline_ = deadline;
    for (pid_t pid : processes) {
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (pidfd < 0) {
            closed_.push_back(pid);
        } else {
            running_.push_back({pid, pidfd});
        }
    }
}

bool DeviceStop::Advance(Clock::time_point now) {
    std::erase_if(running_, [this](const Followed& f) {
        if (!Ended(f.pidfd)) return false;
        closed_.push_back(f.pid);
        close(f.pidfd);
        return true;
    });
    if (!running_.empty() && now >= deadline_) {
        for (const Followed& f : running_) {
            syscall(SYS_pidfd_send_signal, f.pidfd, SIGKILL, nullptr, 0);
            killed_.push_back(f.pid);
        }
        for (const Followed& f : running_) {
            Ended(f.pidfd, kKilledWaitMs);
            close(f.pidfd);
        }
        running_.clear();
    }
    return running_.empty();
}

}  // namespace handheld
