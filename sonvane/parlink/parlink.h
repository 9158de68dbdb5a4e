// The exported interface of the telephony library "ParlinkDll.dll": its 32 functions (looked up
// by name, or by the ordinals 1 to 32 that follow the alphabetical order of the names), the event
// callback with its event codes and payloads, and the network states and result numbers.
//
// Results are 0 for success (for asynchronous call operations: the platform accepted the
// request), the platform's error numbers 11, 14, 21, 87, 1168 and 1460 for the library's own
// refusals, and negative line errors of the platform unchanged. The exceptions are named below.
// Event payloads belong to the library and are valid only during the callback.
#pragma once

#include <ce/types.h>

#define PARLINK_EXPORT __attribute__((visibility("default")))

// The consumer's event callback: event code, payload bytes, payload size in bytes. It runs on
// the library's event thread or its data reader thread, without the library lock, and may call
// every export except NetworkDeinit.
typedef void (*NetworkEventCallback)(DWORD code, BYTE* payload, DWORD size);

// Event codes and their payloads.
#define NETWORK_EVENT_INCOMING 0        // caller id, ANSI text (at most 128 bytes); size 0: none
#define NETWORK_EVENT_OUTGOING 1        // 1 byte: call type 1 (voice)
#define NETWORK_EVENT_CONNECTED 2       // 1 byte: call type 1
#define NETWORK_EVENT_DISCONNECTED 3    // 1 byte: calls left (0 to 2); size 1
#define NETWORK_EVENT_REJECTED 4        // 1 byte: call type 1 (the call ended while ringing)
#define NETWORK_EVENT_CALLERID 5        // caller id as for NETWORK_EVENT_INCOMING
#define NETWORK_EVENT_BUSY 6            // 1 byte: calls left
#define NETWORK_EVENT_RING 7            // no payload; at most one per ring suppression time
#define NETWORK_EVENT_DIGIT 8           // 1 byte: the digit character
#define NETWORK_EVENT_RADIO 9           // 1 byte: 1 when the radio is fully on, else 0
#define NETWORK_EVENT_REGISTER 10       // 1 byte: registration value 0 to 7
#define NETWORK_EVENT_DATA 13           // the bytes read from the data port, 1 to 1024
#define NETWORK_EVENT_REPLY_FAILED 255  // kind (16 bits), 2 zero bytes, error (32 bits)

// The payload area of one queued event; only payloads smaller than it are queued.
#define NETWORK_EVENT_PAYLOAD_BYTES 1024
// The buffer CheckNetworkEvent writes into must hold this many bytes.
#define NETWORK_EVENT_POLL_BUFFER_BYTES 1023

// Network states.
#define NETWORK_STATE_IDLE 0
#define NETWORK_STATE_OFFERING 1
#define NETWORK_STATE_RINGING 2
#define NETWORK_STATE_ONHOLD 3
#define NETWORK_STATE_CONNECTED 4

// NetworkGetCallState bits.
#define NETWORK_CALL_ACTIVE 1
#define NETWORK_CALL_HELD 2
#define NETWORK_CALL_OFFERING 4

// NetworkDropCall flags.
#define NETWORK_DROP_CURRENT 1
#define NETWORK_DROP_HELD 2

// Request kinds, as event 255 reports them.
#define NETWORK_REQUEST_BLOCKING 0
#define NETWORK_REQUEST_ANSWER 1
#define NETWORK_REQUEST_DROP 2
#define NETWORK_REQUEST_MAKECALL 3
#define NETWORK_REQUEST_HOLD 4
#define NETWORK_REQUEST_SWAPHOLD 5
#define NETWORK_REQUEST_UNHOLD 6

extern "C" {

// ---- line start-up and teardown ----------------------------------------------------------------
// 0 (also when already started), 1168 without a line named "Cellular Line", else the negative
// error of the step that failed. The second argument is ignored.
PARLINK_EXPORT LONG NetworkInit(HINSTANCE instance, DWORD unused);
// Always 0. Not from the event callback: it waits for the event thread.
PARLINK_EXPORT LONG NetworkDeinit(void);

// ---- call control ------------------------------------------------------------------------------
PARLINK_EXPORT LONG NetworkDialNumber(const WCHAR* number);
PARLINK_EXPORT LONG NetworkDialData(const WCHAR* number);
PARLINK_EXPORT LONG NetworkAnswerCall(void);
PARLINK_EXPORT LONG NetworkHoldCall(void);
PARLINK_EXPORT LONG NetworkUnholdCall(void);
PARLINK_EXPORT LONG NetworkSwapCall(void);
PARLINK_EXPORT LONG NetworkDropCall(DWORD flags);
PARLINK_EXPORT LONG NetworkDropSwapCall(void);
// These three hand back the platform's value as it is (a positive request identifier included).
PARLINK_EXPORT LONG NetworkTransferCall(const WCHAR* number);
PARLINK_EXPORT LONG NetworkRedirectCall(const WCHAR* number);
PARLINK_EXPORT LONG NetworkTransmitDTMF(const WCHAR* digits);

// ---- events -----------------------------------------------------------------------------------
PARLINK_EXPORT void SetNetworkEventCallback(NetworkEventCallback callback);
// The oldest queued event: 0, or -1 when the queue is empty (code and size then 0). buffer must
// hold NETWORK_EVENT_POLL_BUFFER_BYTES.
PARLINK_EXPORT LONG CheckNetworkEvent(DWORD* code, BYTE* buffer, DWORD* size);

// ---- call state -------------------------------------------------------------------------------
// Adds NETWORK_CALL_ bits to *mask (which the caller clears first); 0.
PARLINK_EXPORT LONG NetworkGetCallState(DWORD* mask);

// ---- radio, registration and network information ---------------------------------------------
PARLINK_EXPORT LONG GetRadioStatus(DWORD* on);
PARLINK_EXPORT LONG SetRadioStatus(DWORD on);
PARLINK_EXPORT LONG GetNetworkSignal(DWORD* percent);
// name must hold 32 units.
PARLINK_EXPORT LONG GetNetworkOperator(WCHAR* name);
PARLINK_EXPORT LONG GetGeneralInfo(DWORD type, WCHAR* buffer, DWORD size);
PARLINK_EXPORT LONG GetMuteStatus(DWORD* muted);
PARLINK_EXPORT LONG SetMuteStatus(DWORD mute);
PARLINK_EXPORT LONG GetRegisterStatus(DWORD* value);
PARLINK_EXPORT LONG SetRegisterStatus(DWORD mode);

// ---- SMS and the data port --------------------------------------------------------------------
PARLINK_EXPORT LONG SendSMS(const WCHAR* number, const WCHAR* text);
// 1 when the bytes were written, 0 when not or when no data port is open.
PARLINK_EXPORT BOOL SendData(const BYTE* buffer, DWORD length, DWORD* written);

// ---- speakerphone, processes, versions and the log --------------------------------------------
// Keeps the low byte as the log switch; returns the argument.
PARLINK_EXPORT DWORD DebugMode(DWORD on);
PARLINK_EXPORT WCHAR* GetLibVersion(WCHAR* buffer, DWORD size);
PARLINK_EXPORT DWORD GetOSMajorVersion(void);
// 0 when the speakerphone was switched, 10 when not.
PARLINK_EXPORT LONG ToggleSpeakerphone(void);
// 0 when a process of that program file name (letters compared without case) was found, -1 not.
PARLINK_EXPORT LONG KillProcess(const WCHAR* name);

}  // extern "C"
