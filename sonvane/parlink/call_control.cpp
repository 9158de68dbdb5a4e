// Call control: dialling, answering, holding, resuming, swapping, dropping, transferring and
// redirecting calls, and touch-tones. Each export decides from the call slots and the network
// state what it may do; asynchronous platform requests are registered in the pending-request
// list so that their replies can be matched.
#include "call_tracking.h"
#include "line_state.h"
#include "parlink.h"
#include "parlink_log.h"

#include <ce/format.h>

namespace {

// A failure line of an export, with the platform's error.
using FailureLine = ce::FormatString<LONG>;

// Registers an asynchronous request that the platform accepted: 0, or 14 without a record. A
// refusal (negative) is logged with the export's line and returned.
LONG SendAndRegister(LONG platformResult, WORD kind, FailureLine failureLine, HCALL placed = 0) {
    if (platformResult < 0) {
        ParlinkLog(failureLine, platformResult);
        return platformResult;
    }
    if (platformResult > 0) return AddRequest(platformResult, kind, nullptr, placed);
    return 0;
}

// Calls another export with the lock left (it takes the lock itself), counted so that
// NetworkDeinit waits for it.
LONG NestedExportCall(LONG (*exported)(void)) {
    return LineUnlockedCounted([&] { return exported(); });
}

// Puts the active call on hold and waits for the platform's reply.
LONG ActiveCallToHoldBlocking(FailureLine holdFailed, FailureLine waitFailed) {
    const LONG requestId = lineHold(g_Line.activeCall);
    if (requestId < 0) {
        ParlinkLog(holdFailed, requestId);
        return requestId;
    }
    const LONG result = BlockingTapiCall(requestId);
    if (result != 0) ParlinkLog(waitFailed, result);
    return result;
}

// The log lines of one dial export.
struct DialLines {
    FailureLine holdFailed;
    FailureLine waitFailed;
    FailureLine makeCallFailed;
};

// Steps 2 to 4 of the dial exports, with the lock held. The new call's handle goes into the
// active slot; the dialling message moves it to the offering slot.
LONG Dial(const WCHAR* number, bool supported, const LINECALLPARAMS* params,
          const DialLines& lines) {
    if (!supported) return ERROR_BAD_FORMAT;
    if (number == nullptr) return ERROR_INVALID_PARAMETER;
    LONG result = 0;
    if (g_Line.networkState == NETWORK_STATE_CONNECTED) {
        result = ActiveCallToHoldBlocking(lines.holdFailed, lines.waitFailed);
    }
    // The wait left the lock: the hold may have been handled in the meantime.
    if (g_Line.networkState == NETWORK_STATE_IDLE || g_Line.networkState == NETWORK_STATE_ONHOLD) {
        const HCALL before = g_Line.activeCall;
        const LONG requestId = lineMakeCall(g_Line.line, &g_Line.activeCall, number, 0, params);
        // A refused call has no handle.
        if (requestId < 0) g_Line.activeCall = before;
        result = SendAndRegister(requestId, NETWORK_REQUEST_MAKECALL, lines.makeCallFailed,
                                 g_Line.activeCall);
    }
    return result;
}

// Transfer and redirect: the call of the slot goes to another number. The platform's value comes
// back as it is: no state test and no request record, so a positive request identifier reaches
// the caller and the later reply finds no record.
LONG SendCallOn(LONG (*operation)(HCALL, LPCWSTR, DWORD), HCALL LineState::*slot,
                const WCHAR* number) {
    LockLine();
    const LONG result = operation(g_Line.*slot, number, 0);
    UnlockLine();
    return result;
}

}  // namespace

extern "C" {

PARLINK_EXPORT LONG NetworkDialNumber(const WCHAR* number) {
    ParlinkLog(u"TAPI: ++NetworkDialNumber [%s]", number);
    LockLine();
    const LONG result =
        Dial(number, g_Line.voiceSupported != 0, nullptr,
             {u"TAPI: NetworkDialNumber - call to lineHold failed: %d.",
              u"TAPI: NetworkDialNumber - call to ActiveCallToHoldBlocking failed: %d.",
              u"TAPI: NetworkDialNumber - call to lineMakeCall failed: %d."});
    UnlockLine();
    ParlinkLog(u"TAPI: --NetworkDialNumber");
    return result;
}

PARLINK_EXPORT LONG NetworkDialData(const WCHAR* number) {
    ParlinkLog(u"TAPI: ++NetworkDialData");
    LINECALLPARAMS params{};
    params.dwTotalSize = sizeof(params);
    params.dwBearerMode = LINEBEARERMODE_VOICE;
    params.dwMediaMode = LINEMEDIAMODE_DATAMODEM;
    params.dwCallParamFlags = LINECALLPARAMFLAGS_IDLE;
    params.dwAddressMode = LINEADDRESSMODE_ADDRESSID;
    params.dwAddressID = 0;
    LockLine();
    const LONG result =
        Dial(number, g_Line.dataSupported != 0, &params,
             {u"TAPI: NetworkDialData - call to lineHold failed: %d.",
              u"TAPI: NetworkDialData - call to ActiveCallToHoldBlocking failed: %d.",
              u"TAPI: NetworkDialData - call to lineMakeCall failed: %d."});
    UnlockLine();
    ParlinkLog(u"TAPI: --NetworkDialData");
    return result;
}

PARLINK_EXPORT LONG NetworkAnswerCall(void) {
    ParlinkLog(u"TAPI: ++NetworkAnswerCall");
    LockLine();
    LONG result = ERROR_NOT_READY;
    if (g_Line.networkState == NETWORK_STATE_RINGING ||
        g_Line.networkState == NETWORK_STATE_ONHOLD) {
        TakeCallOwnership(g_Line.offeringCall);
        result =
            SendAndRegister(lineAnswer(g_Line.offeringCall, nullptr, 0), NETWORK_REQUEST_ANSWER,
                            u"TAPI: NetworkAnswerCall - call to lineAnswer failed: %d.");
    }
    UnlockLine();
    ParlinkLog(u"TAPI: --NetworkAnswerCall");
    return result;
}

PARLINK_EXPORT LONG NetworkHoldCall(void) {
    ParlinkLog(u"TAPI: ++NetworkHoldCall");
    LockLine();
    LONG result = ERROR_NOT_READY;
    if (g_Line.networkState == NETWORK_STATE_CONNECTED) {
        TakeCallOwnership(g_Line.activeCall);
        result = SendAndRegister(lineHold(g_Line.activeCall), NETWORK_REQUEST_HOLD,
                                 u"TAPI: NetworkHoldCall - call to lineHold failed: %d.");
    }
    UnlockLine();
    ParlinkLog(u"TAPI: --NetworkHoldCall");
    return result;
}

PARLINK_EXPORT LONG NetworkUnholdCall(void) {
    ParlinkLog(u"TAPI: ++NetworkUnholdCall");
    LockLine();
    LONG result = ERROR_NOT_READY;
    if (g_Line.networkState != NETWORK_STATE_ONHOLD) {
        ParlinkLog(
            u"TAPI: NetworkUnholdCall - Invalid state current=%d need to be in "
            u"NETWORK_STATE_ONHOLD.",
            g_Line.networkState);
    } else {
        result = SendAndRegister(lineUnhold(g_Line.heldCall), NETWORK_REQUEST_UNHOLD,
                                 u"TAPI: NetworkUnholdCall - call to lineUnhold failed: %d.");
    }
    UnlockLine();
    ParlinkLog(u"TAPI: --NetworkUnholdCall");
    return result;
}

PARLINK_EXPORT LONG NetworkSwapCall(void) {
    ParlinkLog(u"TAPI: ++NetworkSwapCall");
    LockLine();
    LONG result = 0;
    if (g_Line.networkState == NETWORK_STATE_CONNECTED && g_Line.heldCall != 0) {
        result = SendAndRegister(lineSwapHold(g_Line.activeCall, g_Line.heldCall),
                                 NETWORK_REQUEST_SWAPHOLD,
                                 u"TAPI: NetworkSwapCall - call to lineSwapHold failed: %d.");
    } else if (g_Line.networkState == NETWORK_STATE_CONNECTED && g_Line.offeringCall != 0) {
        // A waiting call: the active call goes on hold, whatever the hold's outcome, and the
        // waiting call is answered.
        ActiveCallToHoldBlocking(
            u"TAPI: NetworkSwapCall - call to lineHold failed: %d.",
            u"TAPI: NetworkSwapCall - call to ActiveCallToHoldBlocking failed: %d.");
        result = NestedExportCall(NetworkAnswerCall);
        if (result != 0) {
            ParlinkLog(u"TAPI: NetworkSwapCall - call to NetworkAnswerCall failed: %d.", result);
        }
    } else if (g_Line.networkState == NETWORK_STATE_CONNECTED) {
        result = NestedExportCall(NetworkHoldCall);
        if (result != 0) {
            ParlinkLog(u"TAPI: NetworkSwapCall - call to NetworkHoldCall failed: %d.", result);
        }
    } else if (g_Line.networkState == NETWORK_STATE_ONHOLD) {
        result = NestedExportCall(NetworkUnholdCall);
        if (result != 0) {
            ParlinkLog(u"TAPI: NetworkSwapCall - call to NetworkUnholdCall failed: %d.", result);
        }
    } else {
        ParlinkLog(
            u"TAPI: NetworkSwapCall - Error: We are not in a valid state to perform this "
            u"operation.");
        result = ERROR_NOT_READY;
    }
    UnlockLine();
    ParlinkLog(u"TAPI: --NetworkSwapCall");
    return result;
}

PARLINK_EXPORT LONG NetworkDropCall(DWORD flags) {
    ParlinkLog(u"TAPI: ++NetworkDropCall");
    LockLine();
    LONG result = 0;
    const bool dropCurrent = (flags & NETWORK_DROP_CURRENT) != 0;
    const bool dropHeld = (flags & NETWORK_DROP_HELD) != 0;
    if (g_Line.networkState == NETWORK_STATE_IDLE) {
        result = ERROR_NOT_READY;
    } else if (g_Line.activeCall != 0 && g_Line.heldCall != 0 && dropCurrent) {
        // Drop the active call, wait until it is gone, and resume the held one.
        result = lineDrop(g_Line.activeCall, nullptr, 0);
        if (result < 0) {
            ParlinkLog(u"TAPI: NetworkDropCall - call to lineDrop failed: %d.", result);
        } else {
            result = BlockingTapiCall(result);
            if (result != 0) {
                ParlinkLog(u"TAPI: NetworkDropCall - call to BlockingTapiCall failed: %d.", result);
            } else {
                result = NestedExportCall(NetworkUnholdCall);
                if (result != 0) {
                    ParlinkLog(u"TAPI: NetworkDropCall - call to NetworkUnholdCall failed: %d.",
                               result);
                }
            }
        }
    } else {
        const HCALL current = g_Line.activeCall != 0 ? g_Line.activeCall : g_Line.offeringCall;
        if (current != 0 && dropCurrent) {
            result = SendAndRegister(lineDrop(current, nullptr, 0), NETWORK_REQUEST_DROP,
                                     u"TAPI: NetworkDropCall - call to lineDrop failed: %d.");
        }
        if (result == 0 && g_Line.heldCall != 0 && dropHeld) {
            result = SendAndRegister(lineDrop(g_Line.heldCall, nullptr, 0), NETWORK_REQUEST_DROP,
                                     u"TAPI: NetworkDropCall - call to lineDrop failed: %d.");
        }
    }
    UnlockLine();
    ParlinkLog(u"TAPI: --NetworkDropCall");
    return result;
}

PARLINK_EXPORT LONG NetworkDropSwapCall(void) {
    const LONG result = NetworkDropCall(NETWORK_DROP_CURRENT);
    return result != 0 ? result : NetworkSwapCall();
}

PARLINK_EXPORT LONG NetworkTransferCall(const WCHAR* number) {
    ParlinkLog(u"TAPI: ++NetworkTransferCall(%s)", number);
    const LONG result = SendCallOn(lineBlindTransfer, &LineState::activeCall, number);
    ParlinkLog(u"TAPI: --NetworkTransferCall (Ret:%X)", result);
    return result;
}

PARLINK_EXPORT LONG NetworkRedirectCall(const WCHAR* number) {
    ParlinkLog(u"TAPI: ++NetworkRedirectCall(%s)", number);
    const LONG result = SendCallOn(lineRedirect, &LineState::offeringCall, number);
    ParlinkLog(u"TAPI: --NetworkRedirectCall (Ret:%X)", result);
    return result;
}

PARLINK_EXPORT LONG NetworkTransmitDTMF(const WCHAR* digits) {
    ParlinkLog(u"TAPI: ++NetworkTransmitDTMF");
    LockLine();
    LONG result = ERROR_NOT_READY;
    if (g_Line.networkState == NETWORK_STATE_CONNECTED) {
        result = lineGenerateDigits(g_Line.activeCall, LINEDIGITMODE_DTMF, digits, 0);
    }
    UnlockLine();
    ParlinkLog(u"TAPI: --NetworkTransmitDTMF");
    return result;
}

}  // extern "C"
