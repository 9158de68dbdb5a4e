// The two extra functions the library file defines for its tests, beside the 32 exports; the
// monitor never binds them. Tests look them up by these names.
//
// ParlinkTest_SetTiming replaces the library's clock and waiting times: the tick count (ring
// suppression), the local time (log lines), how long a blocking request waits for its reply
// (taken when the line starts), how long two reported rings must lie apart and how long
// NetworkDeinit sleeps between looks at the threads still outside the lock. Null restores the
// shipped timing.
//
// ParlinkTest_GetLineState reads the network state (NETWORK_STATE_) and the three call slots
// under the library lock.
#pragma once

#include <ce/types.h>

struct ParlinkTiming {
    DWORD (*tickCount)(void);             // GetTickCount when null
    void (*localTime)(SYSTEMTIME* time);  // GetLocalTime when null
    DWORD blockingTimeoutMs;              // 8000
    DWORD ringSuppressionMs;              // 3500
    DWORD deinitSleepMs;                  // 500
};

inline constexpr ParlinkTiming kParlinkShippedTiming = {nullptr, nullptr, 8000, 3500, 500};

#define PARLINK_TIMING_HOOK "ParlinkTest_SetTiming"
typedef void (*ParlinkSetTimingHook)(const ParlinkTiming* timing);

struct ParlinkLineState {
    DWORD networkState;
    DWORD activeCall;  // call handles; 0 for an empty slot
    DWORD heldCall;
    DWORD offeringCall;
};

#define PARLINK_STATE_HOOK "ParlinkTest_GetLineState"
typedef void (*ParlinkGetLineStateHook)(ParlinkLineState* state);
