// The Bluetooth stack's and the sounds' speed, between real processes:
//   BM_RawPingPong          one frame of a device control's size to another process and an
//                           answer of the control answer's size back, over SOCK_SEQPACKET (the
//                           floor to compare with)
//   BM_SignalStrengthRoundTrip  "BTD0:" code 59 from a program to the device server and back
//   BM_PlaySound100         100 PlaySoundW calls of a 20 KB in-memory sound, asynchronous
// After the runs the ratio of the code-59 round trip to the raw ping-pong is printed with its
// goal (at most 1.5), and the time of 100 sounds with its goal (at most 20 ms).
#include "client/bluetooth/stack_device_drivers.h"
#include "protocol/codec.h"
#include "server/device_server.h"

#include <ce/bluetooth.h>
#include <ce/handheld.h>
#include <ce/wave.h>
#include <ce/window.h>

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Both sizes count the frame header as well as the body, so the raw exchange carries whole frames.
constexpr size_t kRequestFrame = sizeof(proto::FrameHeader) + sizeof(proto::DeviceControl);
constexpr size_t kAnswerFrame = sizeof(proto::FrameHeader) + sizeof(proto::DeviceControlAnswer);

void BM_RawPingPong(benchmark::State& state) {
    int pair[2];
    socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair);
    pid_t echo = fork();
    if (echo == 0) {
        // The child must drop its copy of the parent's end. While it held one, the parent's close
        // would not end the recv loop, and waitpid would hang.
        close(pair[0]);
        std::vector<unsigned char> frame(kAnswerFrame);
        while (recv(pair[1], frame.data(), frame.size(), 0) > 0) {
            // The reply has the answer's size whatever length came in, so the two directions carry
            // different amounts.
            send(pair[1], frame.data(), kAnswerFrame, MSG_NOSIGNAL);
        }
        // _exit skips the exit handlers and the stdio buffers inherited through fork, which could
        // otherwise print the parent's pending output twice.
        _exit(0);
    }
    close(pair[1]);
    std::vector<unsigned char> frame(kAnswerFrame);
    for (auto _ : state) {
        send(pair[0], frame.data(), kRequestFrame, MSG_NOSIGNAL);
        recv(pair[0], frame.data(), frame.size(), 0);
    }
    // This close makes the child's recv return 0, so it has to come before the wait.
    close(pair[0]);
    waitpid(echo, nullptr, 0);
}
BENCHMARK(BM_RawPingPong)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SignalStrengthRoundTrip(benchmark::State& state) {
    BTD_BLOCK block{};
    for (auto _ : state) {
        // The same address that main writes to device.ini as a paired headset. It is set on every
        // pass, so no call depends on what the previous one left in the block.
        block.device.address = 0x00A0C61E2F3B;
        if (!ce::drivers::StackDeviceControl(proto::kStackDevice, IOCTL_BTD_READ_SIGNAL, &block,
                                             sizeof block, nullptr, 0, nullptr)) {
            state.SkipWithError("the headset did not answer");
            break;
        }
    }
}
BENCHMARK(BM_SignalStrengthRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true);

// A 20 KB PCM image: 16-bit mono at 8000 Hz.
std::vector<unsigned char> TwentyKilobyteSound() {
    // 44 is the header: 12 bytes for RIFF and WAVE, 24 for the fmt chunk, 8 for the data chunk's
    // tag and size. That leaves 20436 bytes of samples in an image of 20480.
    const uint32_t dataBytes = 20 * 1024 - 44;
    std::vector<unsigned char> image;
    // Least significant byte first, as RIFF requires: 8000 (0x1F40) becomes 40 1F 00 00.
    auto put32 = [&](uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) image.push_back((v >> shift) & 0xFF);
    };
    auto put16 = [&](uint16_t v) {
        image.push_back(v & 0xFF);
        image.push_back(v >> 8);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) image.push_back(static_cast<unsigned char>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 36 + 20436 = 20472, 8 less than the
    // image.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    // Bytes per second: 8000 samples of 2 bytes. It must agree with the rate, block size and bit
    // depth around it.
    put32(16000);
    put16(2);
    put16(16);
    tag("data");
    put32(dataBytes);
    for (uint32_t i = 0; i < dataBytes; ++i) image.push_back(static_cast<unsigned char>(i * 7));
    return image;
}

void BM_PlaySound100(benchmark::State& state) {
    // An asynchronous call can return before the sound has played, so the image must outlive this
    // function. Static storage also builds it just once for all repetitions.
    static const std::vector<unsigned char> sound = TwentyKilobyteSound();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            if (!PlaySoundW(reinterpret_cast<LPCWSTR>(sound.data()), nullptr,
                            SND_MEMORY | SND_ASYNC)) {
                state.SkipWithError("the sound was refused");
                return;
            }
        }
    }
}
BENCHMARK(BM_PlaySound100)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Keeps the mean of each benchmark's runs (nanoseconds per iteration) for the goals.
class GoalReporter : public benchmark::ConsoleReporter {
  public:
    // Stores the mean under the bare function name, without the repetition suffix, so main can
    // look it up. The time arrives in the benchmark's own unit: a mean of 12.5 ms is stored as
    // 12,500,000 ns. The base class still prints the usual table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "mean") {
                double ns = run.GetAdjustedRealTime();
                if (run.time_unit == benchmark::kMillisecond) ns *= 1e6;
                if (run.time_unit == benchmark::kMicrosecond) ns *= 1e3;
                means[run.run_name.function_name] = ns;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> means;
};

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/handheld-bench-bt-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string root = pattern;
    fs::create_directories(fs::path(root) / "fs");
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the server is forked.
    std::ofstream(fs::path(root) / "device.ini")
        << "[bluetooth]\ndevice=00A0C61E2F3B \"Stereo Headset\" services=hf,a2dp paired\n";
    ce::SetDeviceRoot(root);

    pid_t server = fork();
    if (server == 0) {
        handheld::DeviceServer device(root, 240, 320);
        std::string error;
        if (!device.Listen(error)) _exit(1);
        device.Run();
        _exit(0);
    }
    // fork returns at once, so the benchmarks wait here until the server's socket file exists.
    while (!fs::exists(fs::path(root) / "device.sock")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& m = reporter.means;
    // A benchmark filter can leave either mean out, and the ratio needs both. A missed goal
    // changes only the printed text; the exit code stays 0.
    if (m.count("BM_RawPingPong") && m.count("BM_SignalStrengthRoundTrip")) {
        double ratio = m.at("BM_SignalStrengthRoundTrip") / m.at("BM_RawPingPong");
        std::printf("code-59 round trip / raw ping-pong: %.2f (goal: at most 1.5)%s\n", ratio,
                    ratio <= 1.5 ? "" : "  MISSED");
    }
    if (m.count("BM_PlaySound100")) {
        double ms = m.at("BM_PlaySound100") / 1e6;
        std::printf("100 PlaySoundW of a 20 KB sound: %.2f ms (goal: at most 20 ms)%s\n", ms,
                    ms <= 20 ? "" : "  MISSED");
    }

    // The client is reset while the server still runs. The server is then stopped and reaped
    // before its directory is removed.
    ce::ResetWindowClient();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    benchmark::Shutdown();
    fs::remove_all(root);
    return 0;
}
