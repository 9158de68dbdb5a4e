// The replaceable wait.
#include "monitor_sleep.h"

#include <ce/threads.h>

#include <atomic>

namespace {

std::atomic<MonitorSleepFunction> g_Sleep{nullptr};

}  // namespace

void MonitorSleep(DWORD milliseconds) {
    // Loaded once, so a concurrent reset to null cannot slip between the test and the call.
    MonitorSleepFunction function = g_Sleep.load();
    if (function != nullptr) {
        function(milliseconds);
    } else {
        Sleep(milliseconds);
    }
}

void SetMonitorSleep(MonitorSleepFunction function) {
    // Waits already under way finish with the function they loaded.
    g_Sleep = function;
}
