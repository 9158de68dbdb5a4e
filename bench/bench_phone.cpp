// How soon a call that the network starts reaches a program waiting on its line's message event,
// holding the call's LINE_CALLSTATE message, compared with one round trip of a message between
// two threads over a raw socket pair, measured in the same run. The time runs from the moment the
// automation sends `phone incoming` (so it also holds that request's way to the server).
#include "automation/phone_automation.h"
#include "tests/support/in_process_device.h"

#include <ce/tapi.h>
#include <ce/threads.h>

#include <benchmark/benchmark.h>

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// Two threads passing a 24-byte message (a line message's size) back and forth over a raw
// socket pair: one round trip per call of RoundTrip, in microseconds.
class PingPong {
  public:
    PingPong() {
        if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends_) != 0) std::abort();
        echo_ = std::thread([fd = ends_[1]] {
            char buffer[24];
            while (recv(fd, buffer, sizeof buffer, 0) > 0) send(fd, buffer, sizeof buffer, 0);
        });
    }
    ~PingPong() {
        shutdown(ends_[0], SHUT_RDWR);
        echo_.join();
        close(ends_[0]);
        close(ends_[1]);
    }
    double RoundTrip() {
        char message[24] = {};
        auto start = Clock::now();
        send(ends_[0], message, sizeof message, 0);
        recv(ends_[0], message, sizeof message, 0);
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }

  private:
    int ends_[2];
    std::thread echo_;
};

// A program's event thread, as the telephony library runs one: wait on the message event, take
// one message, look at it.
class WaitingProgram {
  public:
    explicit WaitingProgram(handheld::PhoneAutomation& phone)
        : phone_(phone), thread_([this] { Run(); }) {
        while (!ready_) std::this_thread::yield();
    }
    ~WaitingProgram() {
        stop_ = true;
        // A message wakes the program to see that it is done.
        phone_.Set(proto::kPhoneSignal, 1);
        thread_.join();
    }
    // Signalled (eventfd) when the program holds the call's offering, and when the call is idle.
    // The bench thread blocks on them without spinning, so that it leaves the core to the program.
    const int offered = eventfd(0, EFD_CLOEXEC);
    const int idle = eventfd(0, EFD_CLOEXEC);
    static void Await(int fd) {
        uint64_t count;
        if (read(fd, &count, sizeof count) != sizeof count) std::abort();
    }
    // When the program took the call's offering message.
    std::atomic<Clock::time_point> heldAt{};

  private:
    static void Tell(int fd) {
        uint64_t one = 1;
        if (write(fd, &one, sizeof one) != sizeof one) std::abort();
    }
    void Run() {
        LINEINITIALIZEEXPARAMS params{};
        params.dwTotalSize = sizeof params;
        params.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
        DWORD devices = 0, version = TAPI_CURRENT_VERSION;
        HLINEAPP app = 0;
        HLINE line = 0;
        if (lineInitializeEx(&app, nullptr, nullptr, u"bench", &devices, &version, &params) != 0 ||
            lineOpen(app, 0, &line, TAPI_VERSION2_0, 0, 0,
                     LINECALLPRIVILEGE_OWNER | LINECALLPRIVILEGE_MONITOR,
                     LINEMEDIAMODE_INTERACTIVEVOICE, nullptr) != 0) {
            std::abort();
        }
        HANDLE event = params.Handles.hEvent;
        ready_ = true;
        while (!stop_) {
            if (WaitForSingleObject(event, INFINITE) != WAIT_OBJECT_0) continue;
            LINEMESSAGE m{};
            if (lineGetMessage(app, &m, 0) != 0 || m.dwMessageID != LINE_CALLSTATE) continue;
            if (m.dwParam1 == LINECALLSTATE_OFFERING) {
                heldAt = Clock::now();
                Tell(offered);
            }
            if (m.dwParam1 == LINECALLSTATE_IDLE) {
                lineDeallocateCall(m.hDevice);
                Tell(idle);
            }
        }
        lineShutdown(app);
    }

    handheld::PhoneAutomation& phone_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_IncomingCallReachesAWaitingProgram(benchmark::State& state) {
    handheld::InProcessDevice device;
    handheld::AutomationClient automation;
    std::string error;
    if (!device.ok() || !automation.Connect(device.root(), error)) {
        state.SkipWithError("no device");
        return;
    }
    handheld::PhoneAutomation phone(automation);
    phone.Set(proto::kPhoneRingPeriod, 0xFFFFFFFF);  // rings would only add messages
    WaitingProgram program(phone);
    PingPong pingPong;
    // Measured turn about, so that all see the machine as it is at that moment: a raw round trip,
    // an automation request answered at once (half of it is the way of `phone incoming` to the
    // server), and the incoming call until the program holds its state message.
    std::vector<double> incoming, fromServer, roundTrips;
    for (auto _ : state) {
        roundTrips.push_back(pingPong.RoundTrip());
        auto asked = Clock::now();
        phone.Ring();  // no call rings: refused at once
        double toServer =
            std::chrono::duration<double, std::micro>(Clock::now() - asked).count() / 2;
        auto start = Clock::now();
        if (phone.Incoming(u"+15551234") != 0) std::abort();
        WaitingProgram::Await(program.offered);
        double took =
            std::chrono::duration<double, std::micro>(program.heldAt.load() - start).count();
        state.SetIterationTime(took / 1e6);
        incoming.push_back(took);
        fromServer.push_back(took - toServer);
        phone.RemoteHangup();
        WaitingProgram::Await(program.idle);
    }
    const double pingPongMedian = Median(roundTrips);
    state.counters["pingpong_us"] = pingPongMedian;
    state.counters["incoming_us"] = Median(incoming);
    state.counters["from_server_us"] = Median(fromServer);
    state.counters["ratio"] = pingPongMedian > 0 ? Median(fromServer) / pingPongMedian : 0;
}
BENCHMARK(BM_IncomingCallReachesAWaitingProgram)->UseManualTime()->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
