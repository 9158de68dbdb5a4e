// Speed of building one full 480 x 640 screen: three overlapping full-size windows and the
// cached taskbar, against a plain copy of the same frame in the same run.
#include <benchmark/benchmark.h>

#include "server/compositor.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using namespace handheld;

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 4;

struct Frame {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t{kWidth} * kHeight);
    explicit Frame(uint32_t seed = 0) {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint32_t>(i * 2654435761u) ^ seed;
    }
    PixelView view() const {
        return {reinterpret_cast<const uint8_t*>(pixels.data()), kWidth, kHeight, kWidth * 4};
    }
    PixelTarget target() {
        return {reinterpret_cast<uint8_t*>(pixels.data()), kWidth, kHeight, kWidth * 4};
    }
};

// Three windows the size of the screen, each shifted a little, so every row crosses edges.
ScreenScene FullScene(const Frame& a, const Frame& b, const Frame& c) {
    ScreenScene scene;
    scene.scale = 2;
    scene.taskbar = TaskbarState{true, u"Contacts", 9, 41};
    scene.layersBackToFront = {
        ScreenLayer{0, 52, kWidth, kHeight + 52, a.view()},
        ScreenLayer{-16, 40, kWidth - 16, kHeight + 40, b.view()},
        ScreenLayer{24, 60, kWidth + 24, kHeight + 60, c.view()},
    };
    return scene;
}

double SecondsOf(const std::chrono::steady_clock::duration& d) {
    return std::chrono::duration<double>(d).count();
}

// Times both in the same loop, alternating, so that the ratio compares like with like.
void BM_ComposeVsMemcpy(benchmark::State& state) {
    Frame a(1), b(2), c(3), screen, copy;
    ScreenScene scene = FullScene(a, b, c);
    ComposeScreen(scene, screen.target());  // renders the taskbar once; later frames reuse it
    std::chrono::steady_clock::duration composing{}, copying{};
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ComposeScreen(scene, screen.target());
        benchmark::ClobberMemory();
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(copy.pixels.data(), a.pixels.data(), kFrameBytes);
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        composing += t1 - t0;
        copying += t2 - t1;
    }
    double n = static_cast<double>(state.iterations());
    state.counters["compose_us"] = SecondsOf(composing) / n * 1e6;
    state.counters["memcpy_us"] = SecondsOf(copying) / n * 1e6;
    state.counters["ratio"] = SecondsOf(composing) / SecondsOf(copying);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 *
                            static_cast<int64_t>(kFrameBytes));
}
BENCHMARK(BM_ComposeVsMemcpy);

void BM_Compose(benchmark::State& state) {
    Frame a(1), b(2), c(3), screen;
    ScreenScene scene = FullScene(a, b, c);
    for (auto _ : state) {
        ComposeScreen(scene, screen.target());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Compose);

void BM_MemcpyFrame(benchmark::State& state) {
    Frame a(1), copy;
    for (auto _ : state) {
        std::memcpy(copy.pixels.data(), a.pixels.data(), kFrameBytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFrame);

}  // namespace

BENCHMARK_MAIN();
