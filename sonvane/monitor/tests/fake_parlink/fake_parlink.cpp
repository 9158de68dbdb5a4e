// A stand-in telephony library for the monitor's tests: it exports the 29 names the monitor
// binds (all but "SetRegisterStatus" when built with FAKE_PARLINK_WITHOUT_SET_REGISTER_STATUS),
// records every call the monitor makes, and lets the test raise events through the registered
// callback. It keeps its state in its own statics, so each load starts fresh.
#include <ce/types.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace {

typedef void (*EventCallback)(DWORD code, const BYTE* payload, DWORD size);

std::mutex g_Lock;
std::string g_Calls;  // one line per call
EventCallback g_Callback = nullptr;
int g_InitResult = 0;

void Record(const std::string& call) {
    std::lock_guard guard(g_Lock);
    g_Calls += call + "\n";
}

std::string Narrow(const WCHAR* text) {
    if (text == nullptr) return "(null)";
    std::string out;
    for (; *text != 0; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

}  // namespace

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

// ---- what the monitor calls ---------------------------------------------------------------------
FAKE_EXPORT int NetworkInit(HINSTANCE) {
    Record("NetworkInit");
    // A monitor started as a program of its own learns the answer from its environment.
    if (const char* result = std::getenv("FAKE_PARLINK_INIT_RESULT")) return std::atoi(result);
    return g_InitResult;
}
FAKE_EXPORT int NetworkDeinit() {
    Record("NetworkDeinit");
    return 0;
}
FAKE_EXPORT int DebugMode(int on) {
    Record("DebugMode(" + std::to_string(on) + ")");
    return on;
}
FAKE_EXPORT void SetNetworkEventCallback(EventCallback callback) {
    Record(callback != nullptr ? "SetNetworkEventCallback" : "SetNetworkEventCallback(null)");
    std::lock_guard guard(g_Lock);
    g_Callback = callback;
}
FAKE_EXPORT int ToggleSpeakerphone() {
    Record("ToggleSpeakerphone");
    return 0;
}
FAKE_EXPORT int SendSMS(const WCHAR* number, const WCHAR* text) {
    Record("SendSMS(" + Narrow(number) + "," + Narrow(text) + ")");
    return 0;
}
FAKE_EXPORT int NetworkDropCall(DWORD flags) {
    Record("NetworkDropCall(" + std::to_string(flags) + ")");
    return 0;
}
FAKE_EXPORT int NetworkAnswerCall() {
    Record("NetworkAnswerCall");
    return 0;
}

// ---- bound and never called -----------------------------------------------------------------
#define FAKE_UNUSED(name)    \
    FAKE_EXPORT int name() { \
        Record(#name);       \
        return 0;            \
    }
FAKE_UNUSED(GetOSMajorVersion)
FAKE_UNUSED(NetworkDialNumber)
FAKE_UNUSED(NetworkDialData)
FAKE_UNUSED(NetworkHoldCall)
FAKE_UNUSED(NetworkSwapCall)
FAKE_UNUSED(NetworkDropSwapCall)
FAKE_UNUSED(NetworkUnholdCall)
FAKE_UNUSED(NetworkTransmitDTMF)
FAKE_UNUSED(NetworkGetCallState)
FAKE_UNUSED(NetworkRedirectCall)
FAKE_UNUSED(NetworkTransferCall)
FAKE_UNUSED(SendData)
FAKE_UNUSED(GetRadioStatus)
FAKE_UNUSED(SetRadioStatus)
FAKE_UNUSED(GetNetworkSignal)
FAKE_UNUSED(GetNetworkOperator)
FAKE_UNUSED(GetGeneralInfo)
FAKE_UNUSED(GetMuteStatus)
FAKE_UNUSED(SetMuteStatus)
FAKE_UNUSED(GetRegisterStatus)
#ifndef FAKE_PARLINK_WITHOUT_SET_REGISTER_STATUS
FAKE_UNUSED(SetRegisterStatus)
#endif

// ---- for the tests ----------------------------------------------------------------------------
// The calls recorded since the last take, one per line.
FAKE_EXPORT void FakeParlink_TakeCalls(std::string* out) {
    std::lock_guard guard(g_Lock);
    *out = g_Calls;
    g_Calls.clear();
}
// What NetworkInit answers from now on.
FAKE_EXPORT void FakeParlink_SetInitResult(int result) {
    g_InitResult = result;
}
// Delivers an event to the registered callback, as the library's event thread does.
FAKE_EXPORT bool FakeParlink_Raise(DWORD code, const BYTE* payload, DWORD size) {
    EventCallback callback = nullptr;
    {
        std::lock_guard guard(g_Lock);
        callback = g_Callback;
    }
    if (callback == nullptr) return false;
    callback(code, payload, size);
    return true;
}
