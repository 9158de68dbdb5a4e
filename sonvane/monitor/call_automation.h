// Call automation: the handler the monitor registers with the telephony library. By the
// settings record it silences and restores the ring tone, answers or rejects calls, replies to
// a rejected caller by SMS, switches the speakerphone on when a call connects, brings stereo or
// mono audio back after a call and plays the monitor's notification sounds.
#pragma once

#include <ce/types.h>

// The telephony library's event codes.
enum NetworkEventCode : DWORD {
    NETWORK_EVENT_INCOMING = 0,
    NETWORK_EVENT_OUTGOING = 1,
    NETWORK_EVENT_CONNECTED = 2,
    NETWORK_EVENT_DISCONNECTED = 3,
    NETWORK_EVENT_REJECTED = 4,
    NETWORK_EVENT_CALLERID = 5,
    NETWORK_EVENT_BUSY = 6,
    NETWORK_EVENT_RING = 7,
    NETWORK_EVENT_DIGIT = 8,
    NETWORK_EVENT_RADIO = 9,
    NETWORK_EVENT_REGISTER = 10,
};

// The call type byte of a voice call.
inline constexpr BYTE CALL_TYPE_VOICE = 1;
// NetworkDropCall flags: the current (active or offering) call and the held call.
inline constexpr DWORD DROP_ALL_CALLS = 15;
// The waits of the automation.
inline constexpr DWORD SMS_REPLY_DELAY_MS = 500;
inline constexpr DWORD SPEAKERPHONE_DELAY_MS = 500;
inline constexpr DWORD RESUME_DELAY_MS = 1000;
inline constexpr DWORD RESUME_REPEAT_DELAY_MS = 500;

// The handler: event code, payload (owned by the library, valid during the call; may be null
// when size is 0) and its size in bytes. Runs on the library's event thread.
void OnNetworkEvent(DWORD code, const BYTE* payload, DWORD size);
