// The library's clock and waiting times, and the test hook that replaces them.
#include "parlink_timing.h"

#include "parlink.h"
#include "parlink_test_hooks.h"

#include <ce/system.h>

#include <atomic>

namespace {

// Each setting is read whole by whichever thread needs it; tests change them between steps.
std::atomic<DWORD (*)(void)> g_tickCount{nullptr};
std::atomic<void (*)(SYSTEMTIME*)> g_localTime{nullptr};
std::atomic<DWORD> g_blockingTimeoutMs{kParlinkShippedTiming.blockingTimeoutMs};
std::atomic<DWORD> g_ringSuppressionMs{kParlinkShippedTiming.ringSuppressionMs};
std::atomic<DWORD> g_deinitSleepMs{kParlinkShippedTiming.deinitSleepMs};

}  // namespace

DWORD ParlinkTickCount() {
    DWORD (*source)(void) = g_tickCount.load();
    return source != nullptr ? source() : GetTickCount();
}

void ParlinkLocalTime(SYSTEMTIME* time) {
    void (*source)(SYSTEMTIME*) = g_localTime.load();
    if (source != nullptr) {
        source(time);
    } else {
        GetLocalTime(time);
    }
}

DWORD ParlinkBlockingTimeout() {
    return g_blockingTimeoutMs.load();
}

DWORD ParlinkRingSuppression() {
    return g_ringSuppressionMs.load();
}

DWORD ParlinkDeinitSleep() {
    return g_deinitSleepMs.load();
}

extern "C" PARLINK_EXPORT void ParlinkTest_SetTiming(const ParlinkTiming* timing) {
    const ParlinkTiming& chosen = timing != nullptr ? *timing : kParlinkShippedTiming;
    g_tickCount.store(chosen.tickCount);
    g_localTime.store(chosen.localTime);
    g_blockingTimeoutMs.store(chosen.blockingTimeoutMs);
    g_ringSuppressionMs.store(chosen.ringSuppressionMs);
    g_deinitSleepMs.store(chosen.deinitSleepMs);
}
