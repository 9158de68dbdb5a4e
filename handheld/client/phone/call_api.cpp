// Calls: lineMakeCall, lineAnswer, lineHold, lineUnhold, lineSwapHold, lineDrop, lineRedirect,
// lineBlindTransfer, lineGenerateDigits, lineMonitorDigits, lineSetCallPrivilege,
// lineDeallocateCall and lineGetCallInfo, each one request to the modem.
#include <ce/tapi.h>

#include <mutex>
#include <shared_mutex>
#include <string>

#include "phone/line_records.h"
#include "phone/modem_link.h"

using namespace ce::phone;

namespace {

// A call and a number or digits; LINEERR_INVALADDRESS when the text is missing or too long.
LONG CallNumberAsk(HCALL call, DWORD value, LPCWSTR text, proto::CallNumber& ask) {
    // Cleared first, so a refused text leaves an empty request; the callers then return without
    // sending it.
    ask = proto::Zeroed<proto::CallNumber>();
    std::u16string number;
    if (!TextFits(ask.number, text, number)) return static_cast<LONG>(LINEERR_INVALADDRESS);
    ask.call = call;
    // The meaning depends on the request: the digit mode for lineGenerateDigits, 0 for redirect
    // and blind transfer.
    ask.value = value;
    proto::SetText(ask.number, number);
    return 0;
}

}  // namespace

// lineMakeCall holds this exclusively from before its request until the new handle is stored. Code
// that takes the shared side therefore never runs between the modem's answer and the write to the
// caller's variable. The static is built on first use, which C++ makes safe between threads.
std::shared_mutex& ce::phone::NewCallLock() {
    static std::shared_mutex lock;
    return lock;
}

// Checks every argument before asking the modem. The country code is ignored, and of callParams
// only the size and media mode are read.
extern "C" LONG lineMakeCall(HLINE line, LPHCALL call, LPCWSTR destAddress, DWORD,
                             const LINECALLPARAMS* callParams) {
    if (call == nullptr) return static_cast<LONG>(LINEERR_INVALPOINTER);
    auto dial = proto::Zeroed<proto::LineDial>();
    std::u16string number;
    if (!TextFits(dial.number, destAddress, number)) {
        return static_cast<LONG>(LINEERR_INVALADDRESS);
    }
    dial.line = line;
    dial.mediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
    if (callParams != nullptr) {
        if (callParams->dwTotalSize < sizeof(LINECALLPARAMS)) {
            return static_cast<LONG>(LINEERR_STRUCTURETOOSMALL);
        }
        // Zero means no choice by the caller, so the interactive voice default stays.
        if (callParams->dwMediaMode != 0) dial.mediaMode = callParams->dwMediaMode;
    }
    proto::SetText(dial.number, number);
    proto::PhoneValues values{};
    // Taken after the argument checks, so a refused call never waits for another one being placed.
    // It is released on return, after *call is written.
    std::unique_lock<std::shared_mutex> placing(NewCallLock());
    LONG result = AskLine<proto::MessageId::LineMakeCall>(dial, &values);
    // Success is a positive number here, not 0. On any other result the caller's variable is left
    // as it was.
    if (result > 0) *call = values.values[0];
    return result;
}

// The user-to-user text and its size are not sent.
extern "C" LONG lineAnswer(HCALL call, LPCSTR, DWORD) {
    return AskLine<proto::MessageId::LineAnswer>(Ref(call));
}

extern "C" LONG lineHold(HCALL call) {
    return AskLine<proto::MessageId::LineHold>(Ref(call));
}

extern "C" LONG lineUnhold(HCALL call) {
    return AskLine<proto::MessageId::LineUnhold>(Ref(call));
}

// The order matters: the active call is the one referred to and the held call travels as the value
// beside it.
extern "C" LONG lineSwapHold(HCALL activeCall, HCALL heldCall) {
    return AskLine<proto::MessageId::LineSwapHold>(RefValue(activeCall, heldCall));
}

// Ends the call but is a separate request from lineDeallocateCall, which gives up the handle.
extern "C" LONG lineDrop(HCALL call, LPCSTR, DWORD) {
    return AskLine<proto::MessageId::LineDrop>(Ref(call));
}

extern "C" LONG lineRedirect(HCALL call, LPCWSTR destAddress, DWORD) {
    // Left uninitialised because CallNumberAsk clears it before anything else.
    proto::CallNumber ask;
    if (LONG error = CallNumberAsk(call, 0, destAddress, ask)) return error;
    return AskLine<proto::MessageId::LineRedirect>(ask);
}

extern "C" LONG lineBlindTransfer(HCALL call, LPCWSTR destAddress, DWORD) {
    proto::CallNumber ask;
    if (LONG error = CallNumberAsk(call, 0, destAddress, ask)) return error;
    return AskLine<proto::MessageId::LineBlindTransfer>(ask);
}

// Null digits succeed without reaching the modem. The duration parameter is ignored.
extern "C" LONG lineGenerateDigits(HCALL call, DWORD digitMode, LPCWSTR digits, DWORD) {
    // No digits cancels a generation in progress; the handheld's are sent at once.
    if (digits == nullptr) return 0;
    proto::CallNumber ask;
    // The helper reports a bad address, which would mislead here, so any failure becomes a digits
    // error.
    if (CallNumberAsk(call, digitMode, digits, ask) != 0) {
        return static_cast<LONG>(LINEERR_INVALDIGITS);
    }
    return AskLine<proto::MessageId::LineGenerateDigits>(ask);
}

extern "C" LONG lineMonitorDigits(HCALL call, DWORD digitModes) {
    return AskLine<proto::MessageId::LineMonitorDigits>(RefValue(call, digitModes));
}

// The privilege is not checked here; it goes to the modem as given.
extern "C" LONG lineSetCallPrivilege(HCALL call, DWORD privilege) {
    return AskLine<proto::MessageId::LineSetCallPrivilege>(RefValue(call, privilege));
}

extern "C" LONG lineDeallocateCall(HCALL call) {
    return AskLine<proto::MessageId::LineDeallocateCall>(Ref(call));
}

extern "C" LONG lineGetCallInfo(HCALL call, LPLINECALLINFO callInfo) {
    if (callInfo == nullptr) return static_cast<LONG>(LINEERR_INVALPOINTER);
    proto::LineCallInfo answer{};
    // Two kinds of failure are kept apart: no answer at all gives LINEERR_NODRIVER, while a
    // refusal by the modem comes back in answer.result.
    if (!AskModem<proto::MessageId::LineGetCallInfo>(Ref(call), answer)) {
        return static_cast<LONG>(LINEERR_NODRIVER);
    }
    if (answer.result != 0) return answer.result;
    // Starts as zeros, so fields not assigned below read as 0 to the program.
    LINECALLINFO fixed{};
    fixed.hLine = answer.line;
    fixed.dwLineDeviceID = answer.deviceId;
    fixed.dwBearerMode = answer.bearerMode;
    fixed.dwRate = answer.rate;
    fixed.dwMediaMode = answer.mediaMode;
    fixed.dwCallID = answer.callId;
    // A constant, not something the modem reported.
    fixed.dwCallParamFlags = LINECALLPARAMFLAGS_IDLE;
    fixed.dwCallStates = answer.callStates;
    fixed.dwMonitorDigitModes = answer.monitorDigitModes;
    fixed.dwOrigin = answer.origin;
    fixed.dwReason = answer.reason;
    fixed.dwNumOwners = answer.numOwners;
    fixed.dwNumMonitors = answer.numMonitors;
    fixed.dwCallerIDFlags = answer.callerIdFlags;
    fixed.dwCalledIDFlags = answer.calledIdFlags;
    const std::u16string callerId = proto::GetText(answer.callerId);
    const std::u16string calledId = proto::GetText(answer.calledId);
    // Each entry names the size field of a text; in LINECALLINFO the matching offset field follows
    // it directly.
    const RecordText texts[] = {
        {offsetof(LINECALLINFO, dwCallerIDSize), callerId},
        {offsetof(LINECALLINFO, dwCalledIDSize), calledId},
    };
    // Programs learn the caller id's size from a refusal, so the record must hold it all.
    return WriteRecord(callInfo, &fixed, sizeof fixed, texts, WhenShort::kRefuse);
}
