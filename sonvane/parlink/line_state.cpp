// The line state and what happens when the library is loaded into a process and unloaded.
#include "line_state.h"

#include "parlink.h"
#include "parlink_test_hooks.h"

#include <ce/module.h>

#include <cstdlib>

LineState g_Line;
LONG volatile g_Started = 0;

BYTE FilledCallSlots() {
    return static_cast<BYTE>((g_Line.activeCall != 0) + (g_Line.heldCall != 0) +
                             (g_Line.offeringCall != 0));
}

namespace {

// Library load: the request cache first, then the state, then the lock.
void OnLibraryLoad() {
    CreateRequestPool();
    g_Line.referenceCount = 1;
    g_Line.networkState = 0;
    g_Line.lineApp = 0;
    g_Line.line = 0;
    g_Line.lineDevice = 0;
    g_Line.voiceSupported = 0;
    g_Line.dataSupported = 0;
    g_Line.activeCall = 0;
    g_Line.heldCall = 0;
    g_Line.offeringCall = 0;
    g_Line.callInfo = nullptr;
    g_Line.callInfoSize = 0;
    g_Line.apiVersion = 0;
    g_Line.messageEvent = nullptr;
    g_Line.blockingTimeout = 0;
    g_Line.lastRingTime = 0;
    g_Line.eventThread = nullptr;
    g_Line.dataPort.store(nullptr);
    g_Line.dataReaderThread = nullptr;
    g_Line.flags = 0;
    InitializeCriticalSection(&g_Line.lock);
}

// Library unload: the consumer has called NetworkDeinit, so no thread of the library runs.
void OnLibraryUnload() {
    DeleteCriticalSection(&g_Line.lock);
    DestroyRequestPool();
    std::free(g_Line.callInfo);
    g_Line.callInfo = nullptr;
}

}  // namespace

// The library's entry point: it reports success for every reason it is called with.
extern "C" PARLINK_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) OnLibraryLoad();
    if (reason == DLL_PROCESS_DETACH) OnLibraryUnload();
    return TRUE;
}

extern "C" PARLINK_EXPORT void ParlinkTest_GetLineState(ParlinkLineState* state) {
    LockLine();
    *state = {g_Line.networkState, g_Line.activeCall, g_Line.heldCall, g_Line.offeringCall};
    UnlockLine();
}
