// The library's one line state (g_Line): the open line, the three call slots and the network
// state, the pending requests, the event thread, the data port, and the recursive library lock
// with the reference count of threads that left the lock to wait.
//
// Every field except the reference count and the data port handle is read and written only with
// the library lock held. The lock is released in two places only, and each thread that leaves it
// there is counted in the reference count so that NetworkDeinit can wait for it: a blocking wait
// for a reply (BlockingTapiCall) and a nested export call. Handlers on the event thread also
// release it while they deliver an event (LineUnlockedForEvent).
#pragma once

#include "request_list.h"

#include <ce/tapi.h>
#include <ce/threads.h>

#include <atomic>

// Flag bits of the line state.
inline constexpr DWORD LINE_FLAG_SHUTTING_DOWN = 0x1;
inline constexpr DWORD LINE_FLAG_CALLER_ID_REPORTED = 0x2;

// The size the call-information buffer starts with.
inline constexpr DWORD CALL_INFO_START_SIZE = 584;

struct LineState {
    // 1 plus the threads outside the lock inside a blocking wait or a nested export call.
    LONG volatile referenceCount;
    DWORD networkState;  // NETWORK_STATE_
    HLINEAPP lineApp;
    HLINE line;
    DWORD lineDevice;  // index of the opened line device
    BYTE voiceSupported;
    BYTE dataSupported;
    HCALL activeCall;        // connected and not on hold
    HCALL heldCall;          // on hold
    HCALL offeringCall;      // being set up, incoming or outgoing
    LINECALLINFO* callInfo;  // reused for every call-information query
    DWORD callInfoSize;
    DWORD apiVersion;
    HANDLE messageEvent;    // signalled by the platform while line messages wait
    DWORD blockingTimeout;  // ms; 0 until start-up succeeded
    DWORD lastRingTime;     // tick count of the last ring that raised an event; 0: none
    HANDLE eventThread;
    // Read by the data reader thread without the lock, so it is read and written whole.
    std::atomic<HANDLE> dataPort;
    HANDLE dataReaderThread;
    RequestList pending;
    DWORD flags;  // LINE_FLAG_
    CRITICAL_SECTION lock;
};

extern LineState g_Line;
// 1 while the library is started (NetworkInit succeeded or is running); changed by exchange.
extern LONG volatile g_Started;

inline void LockLine() {
    EnterCriticalSection(&g_Line.lock);
}
inline void UnlockLine() {
    LeaveCriticalSection(&g_Line.lock);
}

// Leaves the lock while one event is delivered to the consumer, and takes it again.
template <class Deliver>
void LineUnlockedForEvent(Deliver deliver) {
    UnlockLine();
    deliver();
    LockLine();
}

// Leaves the lock for a wait or a nested export call, counted in the reference count.
template <class Step>
auto LineUnlockedCounted(Step step) {
    InterlockedIncrement(&g_Line.referenceCount);
    UnlockLine();
    auto result = step();
    LockLine();
    InterlockedDecrement(&g_Line.referenceCount);
    return result;
}

// The number of filled call slots.
BYTE FilledCallSlots();
