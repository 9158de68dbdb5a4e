// The call slots and the network state, followed from the platform's call messages; the caller
// id; ring suppression; digits; NetworkGetCallState.
#include "call_tracking.h"

#include "data_port.h"
#include "event_queue.h"
#include "line_state.h"
#include "parlink.h"
#include "parlink_log.h"
#include "parlink_timing.h"

#include <ce/codepage.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The library follows only calls of this media mode.
constexpr DWORD kFollowedMediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
// Caller ids longer than this (in ANSI bytes, with their zero) are reported as empty.
constexpr int kCallerIdBytes = 128;

// Payload byte of the outgoing, connected and rejected events. The busy and disconnected events
// carry a count of calls in that place.
const BYTE kVoiceCall = 1;

struct CallerIdText {
    BYTE bytes[kCallerIdBytes];
    DWORD length;  // 0: none, or it did not fit
};

// Reads the record of the last query, so GetCallInfo must have succeeded before; the pointer is
// not tested here.
bool HasCallerId() {
    return g_Line.callInfo->dwCallerIDOffset != 0;
}

// The caller id of the queried call in the ANSI code page. The size and offset come from the
// platform and are checked against the record before the text is read.
CallerIdText MakeCallerIdText() {
    CallerIdText text{};
    const LINECALLINFO& info = *g_Line.callInfo;
    const DWORD offset = info.dwCallerIDOffset;
    const DWORD units = info.dwCallerIDSize / 2;
    // The text must end within both the part the platform filled and the buffer allocated here.
    // With offset 200, a size of 16 and a record end of 210, 8 units are claimed but (210 - 200) /
    // 2 = 5 fit, so the result is empty. The offset is compared with the end before the
    // subtraction, which is unsigned and would wrap.
    const DWORD recordEnd = std::min(info.dwUsedSize, g_Line.callInfoSize);
    if (offset == 0 || units == 0 || offset % 2 != 0 || offset > recordEnd ||
        units > (recordEnd - offset) / 2) {
        return text;
    }
    const WCHAR* id =
        reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(g_Line.callInfo) + offset);
    // The length is passed explicitly, so the id needs no closing zero. A text too long for the
    // buffer makes the conversion return 0, which becomes length 0.
    const int written =
        WideCharToMultiByte(CP_ACP, 0, id, static_cast<int>(units),
                            reinterpret_cast<char*>(text.bytes), kCallerIdBytes, nullptr, nullptr);
    text.length = written > 0 ? static_cast<DWORD>(written) : 0;
    return text;
}

// The event is raised inside LineUnlockedForEvent, so g_Line may have changed when this returns.
// Handlers therefore update the slots first and read them again afterwards instead of keeping
// copies.
void RaiseEvent(DWORD code, const BYTE* payload, DWORD size) {
    LineUnlockedForEvent([&] { NetworkEvent(code, payload, size); });
}

// The state once a call left: connected while a call is active, on hold while one is held.
void SettleNetworkState() {
    // The active call wins: with one call active and one held the state is connected.
    g_Line.networkState = g_Line.activeCall != 0 ? NETWORK_STATE_CONNECTED
                          : g_Line.heldCall != 0 ? NETWORK_STATE_ONHOLD
                                                 : NETWORK_STATE_IDLE;
}

// The flag is cleared for each new call and set only if the record already has a caller id.
// Without one, the incoming event goes out with length 0 and TapiEventCallInfo reports the id when
// it arrives.
void CallOffered(HCALL call) {
    ParlinkLog(u"TAPI: NetworkEvent - incoming call.");
    g_Line.flags &= ~LINE_FLAG_CALLER_ID_REPORTED;
    CallerIdText text{};
    if (HasCallerId()) {
        text = MakeCallerIdText();
        g_Line.flags |= LINE_FLAG_CALLER_ID_REPORTED;
    }
    g_Line.offeringCall = call;
    // Zero means no ring reported yet, so the first ring of this call is not suppressed.
    g_Line.lastRingTime = 0;
    // A call that arrives during another leaves the state connected; NetworkSwapCall recognises a
    // waiting call by that state and a filled offering slot.
    if (g_Line.networkState == NETWORK_STATE_IDLE) g_Line.networkState = NETWORK_STATE_OFFERING;
    TakeCallOwnership(call);
    RaiseEvent(NETWORK_EVENT_INCOMING, text.bytes, text.length);
}

// Dialling from idle, for example, starts with the new handle in the active slot and ends with it
// in the offering slot and the state offering. CallConnected later moves it back. With a call on
// hold the state stays on hold.
void CallDialling(HCALL call) {
    ParlinkLog(u"TAPI: NetworkEvent - outgoing call.");
    // A call placed here had its handle written into the active slot by lineMakeCall; while it
    // is being set up it lives in the offering slot only.
    if (g_Line.activeCall == call) g_Line.activeCall = 0;
    g_Line.offeringCall = call;
    g_Line.lastRingTime = 0;
    if (g_Line.networkState == NETWORK_STATE_IDLE) g_Line.networkState = NETWORK_STATE_OFFERING;
    TakeCallOwnership(call);
    RaiseEvent(NETWORK_EVENT_OUTGOING, &kVoiceCall, 1);
}

// Only the call being set up can be busy. Its slot is emptied before the count, so with one call
// on hold the payload is 1. A later disconnect message for the same handle then matches no slot
// and raises no second event.
void CallBusy(HCALL call) {
    if (call != g_Line.offeringCall) return;
    ParlinkLog(u"TAPI: NetworkEvent - Busy signal.");
    g_Line.offeringCall = 0;
    const BYTE callsLeft = static_cast<BYTE>((g_Line.activeCall != 0) + (g_Line.heldCall != 0));
    RaiseEvent(NETWORK_EVENT_BUSY, &callsLeft, 1);
    g_Line.networkState = g_Line.heldCall != 0 ? NETWORK_STATE_ONHOLD : NETWORK_STATE_IDLE;
}

// A failure is only logged: the call goes on without digit events.
void StartDigitMonitoring(HCALL call) {
    if (lineMonitorDigits(call, LINEDIGITMODE_DTMFEND) == 0) {
        ParlinkLog(u"TAPI: LINEDIGITMODE_DTMF monitor enabled.");
    } else {
        ParlinkLog(u"TAPI: LINEDIGITMODE_DTMF monitor failed.");
    }
}

void CallConnected(HCALL call) {
    ParlinkLog(u"TAPI: NetworkEvent - LINECALLSTATE_CONNECTED (offering:%X call:%X)",
               g_Line.offeringCall, call);
    // The call being set up was answered. With A active and B offering, B becomes active, A held,
    // and the offering slot empty.
    if (call == g_Line.offeringCall) {
        ParlinkLog(u"TAPI: NetworkEvent - Offering call connected.");
        if (g_Line.activeCall != 0 && g_Line.activeCall != call)
            g_Line.heldCall = g_Line.activeCall;
        g_Line.activeCall = call;
        g_Line.offeringCall = 0;
        StartDigitMonitoring(call);
        if (g_Line.dataPort.load() == nullptr) OpenCallDataPort();
        RaiseEvent(NETWORK_EVENT_CONNECTED, &kVoiceCall, 1);
        g_Line.networkState = NETWORK_STATE_CONNECTED;
    } else if (call == g_Line.heldCall) {
        // A swap or a resume. With A active and B held, the two change places; with no active
        // call, the held slot becomes empty.
        ParlinkLog(u"TAPI: Network - Held call connected.");
        g_Line.heldCall = g_Line.activeCall;
        g_Line.activeCall = call;
        g_Line.networkState = NETWORK_STATE_CONNECTED;
    } else if (call == g_Line.activeCall) {
        g_Line.networkState = NETWORK_STATE_CONNECTED;
    } else {
        ParlinkLog(u"Unknown call");
    }
}

// In a swap of active A and held B, this message may come before or after B's connected message.
// If first, it exchanges the slots and CallConnected finds B already active; if second, A is
// already in the held slot and is written there again. Both orders end alike.
void CallOnHold(HCALL call) {
    ParlinkLog(u"TAPI: Network - Call put on hold.");
    if (call == g_Line.activeCall && g_Line.heldCall != 0) {
        g_Line.activeCall = g_Line.heldCall;
        g_Line.heldCall = call;
    } else if (call == g_Line.activeCall) {
        g_Line.activeCall = 0;
        g_Line.heldCall = call;
        g_Line.networkState = NETWORK_STATE_ONHOLD;
    } else {
        g_Line.heldCall = call;
    }
}

// The slot is emptied first so that FilledCallSlots counts only the calls that remain. A handle in
// no slot raises no event.
void CallDisconnected(HCALL call, DWORD disconnectMode) {
    ParlinkLog(u"TAPI: NetworkEvent - LINECALLSTATE_DISCONNECTED");
    if (call == g_Line.activeCall) {
        g_Line.activeCall = 0;
    } else if (call == g_Line.heldCall) {
        g_Line.heldCall = 0;
    } else if (call == g_Line.offeringCall) {
        g_Line.offeringCall = 0;
    } else {
        return;
    }
    if (g_Line.networkState == NETWORK_STATE_RINGING) {
        ParlinkLog(u"TAPI: NetworkEvent - Reject call.");
        RaiseEvent(NETWORK_EVENT_REJECTED, &kVoiceCall, 1);
    } else {
        const BYTE callsLeft = FilledCallSlots();
        ParlinkLog(u"TAPI: NetworkEvent - Hang-up call calls=%d.", callsLeft);
        RaiseEvent(disconnectMode == LINEDISCONNECTMODE_BUSY ? NETWORK_EVENT_BUSY
                                                             : NETWORK_EVENT_DISCONNECTED,
                   &callsLeft, 1);
    }
    // Must follow the test for ringing above, which needs the state from before the call ended.
    SettleNetworkState();
}

void FollowedCallState(HCALL call, const LINEMESSAGE& message) {
    switch (message.dwParam1) {
        case LINECALLSTATE_OFFERING:
            CallOffered(call);
            break;
        case LINECALLSTATE_DIALING:
            CallDialling(call);
            break;
        case LINECALLSTATE_BUSY:
            CallBusy(call);
            break;
        case LINECALLSTATE_CONNECTED:
            CallConnected(call);
            break;
        case LINECALLSTATE_ONHOLD:
            CallOnHold(call);
            break;
        case LINECALLSTATE_DISCONNECTED:
            CallDisconnected(call, message.dwParam2);
            break;
        default:
            ParlinkLog(u"TAPI: TapiEventCallStateChange unhandled dwP1, %X", message.dwParam1);
            break;
    }
}

}  // namespace

// TAPI lets only an owner answer, hold or drop a call. A failure is logged but not returned, so
// callers carry on and the later request reports its own error.
void TakeCallOwnership(HCALL call) {
    const LONG result = lineSetCallPrivilege(call, LINECALLPRIVILEGE_OWNER);
    if (result != 0) ParlinkLog(u"TAPI: Network - Error calling lineSetCallPrivilege: %d.", result);
}

// Fills the one record shared through g_Line, which is kept between calls and grows when needed. A
// further query may free it, so pointers into it last only until then.
LONG GetCallInfo(HCALL call) {
    ParlinkLog(u"Tapi: ++GetCallInfo(hCall=%X)", call);
    LONG result = 0;
    if (g_Line.callInfo == nullptr || g_Line.callInfoSize == 0) {
        std::free(g_Line.callInfo);
        g_Line.callInfo = static_cast<LINECALLINFO*>(std::calloc(1, CALL_INFO_START_SIZE));
        g_Line.callInfoSize = g_Line.callInfo != nullptr ? CALL_INFO_START_SIZE : 0;
    }
    if (g_Line.callInfo == nullptr) {
        ParlinkLog(u"TAPI: Out of memory.");
        result = ERROR_OUTOFMEMORY;
    } else {
        g_Line.callInfo->dwTotalSize = g_Line.callInfoSize;
        result = lineGetCallInfo(call, g_Line.callInfo);
        if (result == static_cast<LONG>(LINEERR_STRUCTURETOOSMALL)) {
            // Read before the free, since it lies in the record being released.
            const DWORD needed = g_Line.callInfo->dwNeededSize;
            std::free(g_Line.callInfo);
            // A needed size below the fixed part would make the platform refuse again.
            g_Line.callInfo = needed >= sizeof(LINECALLINFO)
                                  ? static_cast<LINECALLINFO*>(std::calloc(1, needed))
                                  : nullptr;
            if (g_Line.callInfo == nullptr) {
                // Pointer and size are reset together, so the next query allocates the starting
                // size again.
                g_Line.callInfoSize = 0;
                ParlinkLog(u"TAPI: Out of memory.");
                result = ERROR_OUTOFMEMORY;
            } else {
                g_Line.callInfoSize = needed;
                g_Line.callInfo->dwTotalSize = needed;
                result = lineGetCallInfo(call, g_Line.callInfo);
            }
        }
    }
    ParlinkLog(u"Tapi: --GetCallInfo(hCall=%X)/Res:%X", call, result);
    return result;
}

void TapiEventCallStateChange(const LINEMESSAGE& message) {
    const HCALL call = message.hDevice;
    // The query comes first because the media mode decides whether the call is followed, and
    // CallOffered takes the caller id from the same record.
    if (GetCallInfo(call) != 0) {
        ParlinkLog(u"TAPI: TapiEventCallStateChange, Query for caller id failed.");
    } else {
        const DWORD mediaMode = g_Line.callInfo->dwMediaMode;
        ParlinkLog(u"TAPI: TapiEventCallStateChange MediaMode=%X, dwP1=%X dwP2=%X dwP3=%X",
                   mediaMode, message.dwParam1, message.dwParam2, message.dwParam3);
        if (mediaMode != kFollowedMediaMode) {
            ParlinkLog(u"TAPI: Call is of wrong media mode: 0x%X\n", mediaMode);
        } else {
            FollowedCallState(call, message);
        }
    }
    // An ended call's handle is released whether or not it was followed, and the data port goes
    // with any call that ends.
    if (message.dwParam1 == LINECALLSTATE_IDLE || message.dwParam1 == LINECALLSTATE_DISCONNECTED) {
        // Comes after the handlers, which still use the handle; TAPI no longer accepts it once
        // deallocated.
        lineDeallocateCall(call);
        CloseCallDataPort();
    }
}

void TapiEventCallInfo(const LINEMESSAGE& message) {
    if ((g_Line.flags & LINE_FLAG_CALLER_ID_REPORTED) != 0 ||
        (message.dwParam1 & LINECALLINFOSTATE_CALLERID) == 0) {
        return;
    }
    ParlinkLog(u"TAPI: NetworkEvent - Need to indicate Caller Id.");
    if (GetCallInfo(message.hDevice) != 0) {
        ParlinkLog(u"TAPI: TapiEventCallInfo, Query for caller id failed.");
        return;
    }
    const LINECALLINFO& info = *g_Line.callInfo;
    ParlinkLog(u"TAPI: TapiEventCallInfo MediaMode:%X", info.dwMediaMode);
    if (info.dwMediaMode != kFollowedMediaMode) {
        ParlinkLog(u"TAPI: Call is of wrong media mode: 0x%X\n", info.dwMediaMode);
        return;
    }
    ParlinkLog(u"TAPI: MonitorDigitModes: 0x%X", info.dwMonitorDigitModes);
    // The flag is left clear here, so a later message can still deliver the id.
    if (!HasCallerId()) return;
    const CallerIdText text = MakeCallerIdText();
    g_Line.flags |= LINE_FLAG_CALLER_ID_REPORTED;
    RaiseEvent(NETWORK_EVENT_CALLERID, text.bytes, text.length);
}

void TapiEventRing(const LINEMESSAGE& message) {
    if (message.dwParam1 != LINEDEVSTATE_RINGING) return;
    ParlinkLog(u"TAPI: NetworkEvent - RING.");
    // Set before the suppression test, so even a ring that is not reported lets NetworkAnswerCall
    // proceed.
    g_Line.networkState = NETWORK_STATE_RINGING;
    const DWORD now = ParlinkTickCount();
    // Time counts from the last reported ring. With a window of 1000, rings at 5000, 5600 and 6200
    // report the first and third. The unsigned difference stays right when the tick count wraps:
    // 0x10 - 0xFFFFFFF0 is 0x20.
    if (g_Line.lastRingTime != 0 && now - g_Line.lastRingTime < ParlinkRingSuppression()) return;
    g_Line.lastRingTime = now;
    RaiseEvent(NETWORK_EVENT_RING, nullptr, 0);
}

void TapiEventDigit(const LINEMESSAGE& message) {
    ParlinkLog(u"TAPI: NetworkEvent - DIGIT. Mode: %X", message.dwParam2);
    // The low byte holds the character, so the key 5 arrives as 0x35.
    const BYTE digit = static_cast<BYTE>(message.dwParam1 & 0xFF);
    RaiseEvent(NETWORK_EVENT_DIGIT, &digit, 1);
}

// Bits are added to the caller's mask and none is cleared, so the caller must set it to zero first
// to see only the present calls.
extern "C" PARLINK_EXPORT LONG NetworkGetCallState(DWORD* mask) {
    if (mask == nullptr) return ERROR_INVALID_PARAMETER;
    LockLine();
    if (g_Line.activeCall != 0) *mask |= NETWORK_CALL_ACTIVE;
    if (g_Line.heldCall != 0) *mask |= NETWORK_CALL_HELD;
    if (g_Line.offeringCall != 0) *mask |= NETWORK_CALL_OFFERING;
    UnlockLine();
    return 0;
}
