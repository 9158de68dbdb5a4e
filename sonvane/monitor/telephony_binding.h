// The telephony library "ParlinkDll.dll", loaded at start-up from the monitor's own folder and
// bound by the names of its exports. Every name must be found or the library is released and
// the monitor refuses to run. The functions the monitor calls go through their slots; a call
// through an empty slot (before binding, after a failed binding or after the release) does
// nothing and returns -1.
#pragma once

#include <ce/types.h>

inline constexpr WCHAR TELEPHONY_LIBRARY_FILE[] = u"ParlinkDll.dll";

// The names looked up, in this order.
inline constexpr const char16_t* TELEPHONY_EXPORTS[] = {
    u"NetworkInit",
    u"NetworkDeinit",
    u"DebugMode",
    u"SetNetworkEventCallback",
    u"GetOSMajorVersion",
    u"ToggleSpeakerphone",
    u"SendSMS",
    u"NetworkDialNumber",
    u"NetworkDialData",
    u"NetworkDropCall",
    u"NetworkAnswerCall",
    u"NetworkHoldCall",
    u"NetworkSwapCall",
    u"NetworkDropSwapCall",
    u"NetworkUnholdCall",
    u"NetworkTransmitDTMF",
    u"NetworkGetCallState",
    u"NetworkRedirectCall",
    u"NetworkTransferCall",
    u"SendData",
    u"GetRadioStatus",
    u"SetRadioStatus",
    u"GetNetworkSignal",
    u"GetNetworkOperator",
    u"GetGeneralInfo",
    u"GetMuteStatus",
    u"SetMuteStatus",
    u"GetRegisterStatus",
    u"SetRegisterStatus",
};
inline constexpr int TELEPHONY_EXPORT_COUNT = 29;
static_assert(sizeof(TELEPHONY_EXPORTS) / sizeof(TELEPHONY_EXPORTS[0]) == TELEPHONY_EXPORT_COUNT);

// The library's events reach the monitor through a function of this shape: the event code,
// the payload (valid only during the call) and its size in bytes.
typedef void (*NetworkEventCallback)(DWORD code, const BYTE* payload, DWORD size);

// 0 when the library at path was loaded and every name found; -1 otherwise, with the library
// released and every slot empty.
int BindTelephony(const WCHAR* path);
// Releases the library when one is held; every slot becomes empty.
void ReleaseTelephony();
bool TelephonyBound();

// The functions the monitor calls, through their slots.
int NetworkInit(HINSTANCE instance);
int NetworkDeinit();
int DebugMode(int on);
int SetNetworkEventCallback(NetworkEventCallback callback);
int NetworkDropCall(DWORD flags);
int NetworkAnswerCall();
int SendSMS(const WCHAR* number, const WCHAR* text);
int ToggleSpeakerphone();
