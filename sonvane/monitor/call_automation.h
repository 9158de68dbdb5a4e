// Call automation: the handler the monitor registers with the telephony library. By the settings
// of the latest refresh it silences and restores the ring tone while headset audio is on,
// answers or rejects incoming calls, replies to a rejected caller by SMS, switches the
// speakerphone on when a call connects, switches stereo or mono back on after a call and plays
// its notification sounds. It runs on the library's event thread; its waits hold up the next
// event for that long.
#pragma once

#include <ce/types.h>

// The telephony library's event codes.
enum NetworkEventCode : DWORD {
    NETWORK_EVENT_INCOMING = 0,      // payload: caller id text
    NETWORK_EVENT_OUTGOING = 1,      // payload: call type
    NETWORK_EVENT_CONNECTED = 2,     // payload: call type
    NETWORK_EVENT_DISCONNECTED = 3,  // payload: calls left; the size is read as the call type
    NETWORK_EVENT_REJECTED = 4,      // payload: call type
    NETWORK_EVENT_CALLERID = 5,      // payload: caller id text
    NETWORK_EVENT_BUSY = 6,
    NETWORK_EVENT_RING = 7,  // no payload
    NETWORK_EVENT_DIGIT = 8,
    NETWORK_EVENT_RADIO = 9,      // payload: 1 when the radio is fully on
    NETWORK_EVENT_REGISTER = 10,  // payload: registration value
};

// The call type of a voice call, in the first payload byte.
inline constexpr BYTE CALL_TYPE_VOICE = 1;

// The waits of the automation, in milliseconds.
inline constexpr DWORD AUTO_SMS_DELAY_MS = 500;           // after the reject, before the SMS
inline constexpr DWORD AUTO_SPEAKERPHONE_DELAY_MS = 500;  // after the connect
inline constexpr DWORD AFTERCALL_DELAY_MS = 1000;         // after the call ended
inline constexpr DWORD AFTERCALL_REPEAT_MS = 500;         // between the two resume switches

// The longest caller number kept, in characters; the buffer holds one more for the zero.
inline constexpr int CALLER_NUMBER_CHARS = 255;

// The caller number of a caller-id payload: at most `size` bytes and never more than 255, each
// widened as a signed byte, in a zero-filled buffer of 256 characters. A null payload gives "".
void CallerNumberOf(const BYTE* payload, DWORD size, WCHAR (&number)[CALLER_NUMBER_CHARS + 1]);

// The handler registered with SetNetworkEventCallback. The payload belongs to the library and
// is read only during the call.
void OnNetworkEvent(DWORD code, const BYTE* payload, DWORD size);
