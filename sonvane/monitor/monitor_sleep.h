// The monitor's waits (500 and 1000 ms in call automation, 1000 ms after each watcher event).
// They go through one replaceable function so that tests run them without sleeping.
#pragma once

#include <ce/types.h>

void MonitorSleep(DWORD milliseconds);

// Replaces the wait; null puts the platform's Sleep back.
using MonitorSleepFunction = void (*)(DWORD milliseconds);
void SetMonitorSleep(MonitorSleepFunction function);
