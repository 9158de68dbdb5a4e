// GetTickCount's clock: the monotonic clock in milliseconds, or a fake one installed by tests.
#include <ce/handheld.h>

#include <atomic>
#include <ctime>

#include "device/device_internal.h"

namespace ce {
namespace {

DWORD RealTicks() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);  // wraps after 49.7 days, as on the handheld
}

std::atomic<TickSource> g_source{nullptr};

}  // namespace

void SetTickSource(TickSource source) {
    g_source.store(source);
}

namespace device {

DWORD CurrentTicks() {
    TickSource source = g_source.load();
    return source ? source() : RealTicks();
}

bool TicksAreFake() {
    return g_source.load() != nullptr;
}

}  // namespace device
}  // namespace ce
