// Speed of the telephony library on an in-process device:
//   BM_RawSocketPingPong     one 24-byte frame to another thread and back over SOCK_SEQPACKET
//                            (the floor to compare with)
//   BM_IncomingCallToEvent   the modem raises an incoming call -> the registered callback has
//                            event 0 with the caller id (the call is ended between iterations)
//   BM_ExportRoundTrip       one export that asks the modem once (GetRegisterStatus): the cost
//                            of one request to the device server and its answer, to count the
//                            incoming call's path in server round trips
//   BM_IdleCpu               CPU time the whole process uses per second of idling, with the
//                            device alone (0) and with the library started on it (1)
#include "automation/automation_client.h"
#include "automation/phone_automation.h"
#include "parlink.h"
#include "tests/support/in_process_device.h"

#include <ce/module.h>

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct Frame24 {
    unsigned char bytes[24];  // the size of a line message
};

void BM_RawSocketPingPong(benchmark::State& state) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    std::thread echo([fd = pair[1]] {
        Frame24 frame;
        while (recv(fd, &frame, sizeof frame, 0) > 0) send(fd, &frame, sizeof frame, MSG_NOSIGNAL);
    });
    Frame24 frame{};
    for (auto _ : state) {
        send(pair[0], &frame, sizeof frame, MSG_NOSIGNAL);
        recv(pair[0], &frame, sizeof frame, 0);
    }
    shutdown(pair[0], SHUT_RDWR);
    echo.join();
    close(pair[0]);
    close(pair[1]);
}
BENCHMARK(BM_RawSocketPingPong)->UseRealTime();

// What the callback has seen, for the benchmark thread to wait on.
struct Seen {
    std::mutex lock;
    std::condition_variable changed;
    DWORD lastCode = 0xFFFFFFFF;
    size_t events = 0;
    size_t callerIdBytes = 0;
};
Seen g_seen;

void OnEvent(DWORD code, BYTE*, DWORD size) {
    std::lock_guard<std::mutex> hold(g_seen.lock);
    g_seen.lastCode = code;
    if (code == NETWORK_EVENT_INCOMING) g_seen.callerIdBytes = size;
    ++g_seen.events;
    g_seen.changed.notify_all();
}

void AwaitCode(DWORD code) {
    std::unique_lock<std::mutex> hold(g_seen.lock);
    g_seen.changed.wait(hold, [&] { return g_seen.lastCode == code; });
}

// A device with the library laid out, loaded and (when start is set) started.
class LibraryOnDevice {
  public:
    explicit LibraryOnDevice(bool start) {
        const fs::path target = device_.HostPath("Program Files/Sonvane/ParlinkDll.dll");
        fs::create_directories(target.parent_path());
        fs::copy_file(PARLINK_DLL, target, fs::copy_options::overwrite_existing);
        library_ = LoadLibraryW(u"\\Program Files\\Sonvane\\ParlinkDll.dll");
        std::string error;
        if (library_ == nullptr || !automation_.Connect(device_.root(), error)) return;
        init_ = reinterpret_cast<decltype(&NetworkInit)>(GetProcAddressW(library_, u"NetworkInit"));
        deinit_ =
            reinterpret_cast<decltype(&NetworkDeinit)>(GetProcAddressW(library_, u"NetworkDeinit"));
        auto setCallback = reinterpret_cast<decltype(&SetNetworkEventCallback)>(
            GetProcAddressW(library_, u"SetNetworkEventCallback"));
        // No automatic rings: each call raises exactly its own events.
        phone_.Set(proto::kPhoneRingPeriod, 0xFFFFFFFF);
        setCallback(OnEvent);
        ok_ = !start || init_(nullptr, 0) == 0;
        started_ = start && ok_;
    }
    ~LibraryOnDevice() {
        if (started_) deinit_();
        if (library_ != nullptr) FreeLibrary(library_);
    }
    bool ok() const { return ok_; }
    handheld::PhoneAutomation& phone() { return phone_; }
    template <class F>
    F Export(const char16_t* name) {
        return reinterpret_cast<F>(GetProcAddressW(library_, name));
    }

  private:
    handheld::InProcessDevice device_;
    handheld::AutomationClient automation_;
    handheld::PhoneAutomation phone_{automation_};
    HMODULE library_ = nullptr;
    decltype(&NetworkInit) init_ = nullptr;
    decltype(&NetworkDeinit) deinit_ = nullptr;
    bool ok_ = false;
    bool started_ = false;
};

void BM_IncomingCallToEvent(benchmark::State& state) {
    LibraryOnDevice device(true);
    if (!device.ok()) {
        state.SkipWithError("the library did not start");
        return;
    }
    for (auto _ : state) {
        device.phone().Incoming(u"+15551234");
        AwaitCode(NETWORK_EVENT_INCOMING);
        state.PauseTiming();
        device.phone().RemoteHangup();
        AwaitCode(NETWORK_EVENT_DISCONNECTED);
        state.ResumeTiming();
    }
    state.counters["caller_id_bytes"] = static_cast<double>(g_seen.callerIdBytes);
}
BENCHMARK(BM_IncomingCallToEvent)->UseRealTime();

void BM_ExportRoundTrip(benchmark::State& state) {
    LibraryOnDevice device(true);
    auto getRegisterStatus = device.Export<decltype(&GetRegisterStatus)>(u"GetRegisterStatus");
    if (!device.ok() || getRegisterStatus == nullptr) {
        state.SkipWithError("the library did not start");
        return;
    }
    DWORD status = 0;
    for (auto _ : state) getRegisterStatus(&status);
}
BENCHMARK(BM_ExportRoundTrip)->UseRealTime();

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_IdleCpu(benchmark::State& state) {
    LibraryOnDevice device(state.range(0) != 0);
    if (!device.ok()) {
        state.SkipWithError("the library did not start");
        return;
    }
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += ProcessCpuSeconds() - before;
    }
    state.counters["cpu_ms_per_s"] = wall > 0 ? 1000.0 * cpu / wall : 0;
}
BENCHMARK(BM_IdleCpu)->Arg(0)->Arg(1)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
