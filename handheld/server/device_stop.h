// The stop of a device (`handheld stop`): every program of the device is asked to close, as the
// handheld's shell closes programs (WM_CLOSE to each of its top-level windows, then WM_QUIT to
// each of its threads), and given a grace period to end on its own; the ones still running then
// are killed. Only when every program has ended does the server answer and end, so that a
// program's way out (main writes its settings there) is finished before the device is gone.
//
// DeviceStop follows the processes by pidfd, so that it sees a process end whether or not the
// server started it, and kills the very process it was given even if its id is reused later.
// It keeps no part of the server: automation_requests.cpp asks the programs to close and
// answers whoever asked for the stop.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace handheld {

class DeviceStop {
  public:
    using Clock = std::chrono::steady_clock;

    DeviceStop() = default;
    ~DeviceStop();
    DeviceStop(const DeviceStop&) = delete;
    DeviceStop& operator=(const DeviceStop&) = delete;

    // Begins following the processes, which have just been asked to close; the rest are killed
    // at the deadline. A process that cannot be followed has already ended and counts as closed.
    void Begin(const std::vector<pid_t>& processes, Clock::time_point deadline);
    bool active() const { return active_; }
    Clock::time_point deadline() const { return deadline_; }

    // Whoever asked for the stop; each is answered once it is complete.
    struct Asker {
        uint32_t connection;
        uint32_t seq;
    };
    void AddAsker(uint32_t connection, uint32_t seq) { askers_.push_back({connection, seq}); }
    // The askers not answered yet, once: each is answered once.
    std::vector<Asker> TakeAskers() { return std::exchange(askers_, {}); }

    // Counts the processes that have ended as closed; at or past the deadline, kills the rest
    // and waits (briefly) for them to go. True once no process is left.
    bool Advance(Clock::time_point now);

    const std::vector<pid_t>& closed() const { return closed_; }
    const std::vector<pid_t>& killed() const { return killed_; }

  private:
    struct Followed {
        pid_t pid;
        int pidfd;
    };
    bool active_ = false;
    Clock::time_point deadline_{};
    std::vector<Followed> running_;
    std::vector<pid_t> closed_;
    std::vector<pid_t> killed_;
    std::vector<Asker> askers_;
};

}  // namespace handheld
