// The clock and waiting times the library works with: the platform's clock and fixed times in
// the shipped library, or what a test set through ParlinkTest_SetTiming (parlink_test_hooks.h).
#pragma once

#include <ce/types.h>

DWORD ParlinkTickCount();
void ParlinkLocalTime(SYSTEMTIME* time);
DWORD ParlinkBlockingTimeout();  // 8000 ms
DWORD ParlinkRingSuppression();  // 3500 ms
DWORD ParlinkDeinitSleep();      // 500 ms
