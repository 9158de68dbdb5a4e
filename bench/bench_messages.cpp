// Message speed and server size, measured between real processes:
//   BM_RawRelayRoundTrip   A -> B -> C -> B -> A over SOCK_SEQPACKET (the floor to compare with)
//   BM_SendMessageRoundTrip  sender process -> device server process -> target process and back
//   BM_Post10000AndDrain   10,000 posted messages to another process, until it has run them all
//   BM_Post10000AndDrainInProcess  the same to a window of another thread of this process
// and, after the runs, the resident size of the idle server with three connected programs.
#include "server/device_server.h"

#include <ce/handheld.h>
#include <ce/window.h>

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr UINT kEcho = WM_USER;
constexpr UINT kCount = WM_APP;
constexpr UINT kDone = WM_APP + 1;

std::string g_root;
pid_t g_server = 0;
std::vector<pid_t> g_children;

struct Frame40 {
    unsigned char bytes[40];  // the size of a SendMessage frame
};

void RelayForever(int from, int to) {
    Frame40 frame;
    for (;;) {
        if (recv(from, &frame, sizeof frame, 0) <= 0) _exit(0);
        send(to, &frame, sizeof frame, MSG_NOSIGNAL);
        if (recv(to, &frame, sizeof frame, 0) <= 0) _exit(0);
        send(from, &frame, sizeof frame, MSG_NOSIGNAL);
    }
}

void BM_RawRelayRoundTrip(benchmark::State& state) {
    int ab[2], bc[2];
    socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ab);
    socketpair(AF_UNIX, SOCK_SEQPACKET, 0, bc);
    pid_t b = fork();
    if (b == 0) {
        close(ab[0]);
        close(bc[1]);
        RelayForever(ab[1], bc[0]);
    }
    pid_t c = fork();
    if (c == 0) {
        close(ab[0]);
        close(ab[1]);
        close(bc[0]);
        Frame40 frame;
        while (recv(bc[1], &frame, sizeof frame, 0) > 0)
            send(bc[1], &frame, sizeof frame, MSG_NOSIGNAL);
        _exit(0);
    }
    close(ab[1]);
    close(bc[0]);
    close(bc[1]);
    Frame40 frame{};
    for (auto _ : state) {
        send(ab[0], &frame, sizeof frame, MSG_NOSIGNAL);
        recv(ab[0], &frame, sizeof frame, 0);
    }
    close(ab[0]);
    waitpid(b, nullptr, 0);
    waitpid(c, nullptr, 0);
}
BENCHMARK(BM_RawRelayRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true);

LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    thread_local long counted = 0;
    if (msg == kEcho) return static_cast<LRESULT>(wParam) + 1;
    if (msg == kCount) ++counted;
    if (msg == kDone) {
        PostMessageW(reinterpret_cast<HWND>(wParam), kDone, counted, 0);
        counted = 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// One hidden window of the class, and the calling thread's message loop.
void RunTarget(const WCHAR* className) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = TargetProc;
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    CreateWindowExW(0, className, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}

// A device program running RunTarget.
pid_t StartProgram(const WCHAR* className) {
    pid_t pid = fork();
    if (pid == 0) {
        ce::ResetWindowClient();  // the parent's connection stays the parent's
        RunTarget(className);
        _exit(0);
    }
    g_children.push_back(pid);
    return pid;
}

HWND AwaitWindow(const WCHAR* className) {
    for (;;) {
        if (HWND h = FindWindowW(className, nullptr)) return h;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void BM_SendMessageRoundTrip(benchmark::State& state) {
    HWND target = AwaitWindow(u"BenchTarget");
    WPARAM n = 0;
    for (auto _ : state) {
        LRESULT r = SendMessageW(target, kEcho, n, 0);
        if (r != static_cast<LRESULT>(n) + 1) state.SkipWithError("wrong answer");
        ++n;
    }
}
BENCHMARK(BM_SendMessageRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true);

// The window the targets answer kDone to (made once, by the benchmark's thread).
HWND SenderWindow() {
    static HWND sender = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"BenchSender";
        RegisterClassW(&wc);
        return CreateWindowExW(0, u"BenchSender", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                               nullptr);
    }();
    return sender;
}

void PostAndDrain(benchmark::State& state, HWND target) {
    HWND sender = SenderWindow();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) PostMessageW(target, kCount, i, 0);
        PostMessageW(target, kDone, reinterpret_cast<WPARAM>(sender), 0);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != kDone) {
        }
        if (msg.wParam != 10000) state.SkipWithError("messages were lost");
    }
}

void BM_Post10000AndDrain(benchmark::State& state) {
    PostAndDrain(state, AwaitWindow(u"BenchTarget"));
}
BENCHMARK(BM_Post10000AndDrain)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A thread of this process with a window of the class, running its message loop until WM_QUIT.
std::thread g_localTarget;
DWORD g_localTargetId = 0;

void BM_Post10000AndDrainInProcess(benchmark::State& state) {
    if (!g_localTarget.joinable()) g_localTarget = std::thread([] { RunTarget(u"BenchLocal"); });
    HWND target = AwaitWindow(u"BenchLocal");
    g_localTargetId = GetWindowThreadProcessId(target, nullptr);
    PostAndDrain(state, target);
}
BENCHMARK(BM_Post10000AndDrainInProcess)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/handheld-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    g_root = pattern;
    fs::create_directories(fs::path(g_root) / "fs");
    fs::copy_file(fs::path(SONVANE_DATA_DIR) / "profiles" / "qvga.ini",
                  fs::path(g_root) / "device.ini");
    ce::SetDeviceRoot(g_root);

    g_server = fork();
    if (g_server == 0) {
        handheld::DeviceServer server(g_root, 240, 320);
        std::string error;
        if (!server.Listen(error)) _exit(1);
        server.Run();
        _exit(0);
    }
    while (!fs::exists(fs::path(g_root) / "device.sock")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    StartProgram(u"BenchTarget");
    AwaitWindow(u"BenchTarget");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_localTarget.joinable()) {
        PostThreadMessageW(g_localTargetId, WM_QUIT, 0, 0);
        g_localTarget.join();  // no second thread while the idle programs are forked
    }

    // The idle server with three connected programs (two more than the target).
    StartProgram(u"Idle1");
    StartProgram(u"Idle2");
    AwaitWindow(u"Idle1");
    AwaitWindow(u"Idle2");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::printf("idle server resident size with three programs: %ld kB\n", ResidentKb(g_server));

    ce::ResetWindowClient();
    for (pid_t child : g_children) kill(child, SIGKILL);
    for (pid_t child : g_children) waitpid(child, nullptr, 0);
    kill(g_server, SIGTERM);
    waitpid(g_server, nullptr, 0);
    benchmark::Shutdown();
    fs::remove_all(g_root);
    return 0;
}
