// The call automation handler: one branch per event code, each reading the settings record as
// the latest refresh loaded it and the status flags, neither of which it changes.
#include "call_automation.h"

#include "audio_routing.h"
#include "debug_log.h"
#include "monitor_sleep.h"
#include "monitor_state.h"
#include "ring_tone.h"
#include "sound_slots.h"
#include "telephony_binding.h"

namespace {

// The caller number: at most 255 of the payload's bytes, each widened as a signed byte (0x80
// to 0xFF become 0xFF80 to 0xFFFF), zero-terminated.
constexpr DWORD kCallerNumberChars = 256;
struct CallerNumber {
    WCHAR text[kCallerNumberChars] = {};
};

CallerNumber CallerNumberOf(const BYTE* payload, DWORD size) {
    CallerNumber number;
    if (payload == nullptr) return number;
    const DWORD length = size < kCallerNumberChars - 1 ? size : kCallerNumberChars - 1;
    for (DWORD i = 0; i < length; ++i) {
        number.text[i] = static_cast<WCHAR>(static_cast<int16_t>(static_cast<int8_t>(payload[i])));
    }
    return number;
}

// The first payload byte (the call type, or the radio or registration value); 0 when there is
// none.
BYTE FirstByte(const BYTE* payload, DWORD size) {
    return payload != nullptr && size > 0 ? payload[0] : 0;
}

bool AudioOn() {
    return A2DP_Status.load() == 1 || MONO_Status.load() == 1;
}

void Notify(const SettingsRecord& settings, int slot) {
    if (settings.Switch[Notifications] != 0) PlayKBSoundMem(slot);
}

void OnIncomingCall(const SettingsRecord& settings, const CallerNumber& caller) {
    if (AudioOn()) CO_RingTone(settings.Switch[RingTone]);
    if (settings.Switch[Autoreject] == 0) {
        DebugLog(u"- no Autoreject");
        return;
    }
    DebugLog(u"+Autoreject");
    NetworkDropCall(DROP_ALL_CALLS);
    Notify(settings, SOUND_AUTO_REJECT);
    if (settings.Switch[Autosms] == 0) return;
    WCHAR reply[SETTING_TEXT_CHARS] = {};
    GetSettingText(&settings, Autosms, reply, SETTING_TEXT_CHARS);
    DebugLog(u"+Autosms[%s][%s]", caller.text, reply);
    MonitorSleep(SMS_REPLY_DELAY_MS);
    SendSMS(caller.text, reply);
    Notify(settings, SOUND_AUTO_SMS);
}

void OnVoiceCallConnected(const SettingsRecord& settings) {
    DebugLog(u"EVENT (VOICE CALL CONNECTED)");
    CO_RingTone(1);
    if (settings.Switch[Autospeakerphone] == 0) {
        DebugLog(u"- no Autospeakerphone");
        return;
    }
    MonitorSleep(SPEAKERPHONE_DELAY_MS);
    DebugLog(u"+Autospeakerphone");
    ToggleSpeakerphone();
    Notify(settings, SOUND_SPEAKERPHONE);
}

void OnRing(const SettingsRecord& settings) {
    if (settings.Switch[Autoanswer] == 0) {
        DebugLog(u"-no Autoanswer");
        return;
    }
    DebugLog(u"+Autoanswer");
    NetworkAnswerCall();
    Notify(settings, SOUND_AUTO_ANSWER);
}

// Switches a path on, waits and switches it on again: the headset may not take the first
// request while the phone still releases the call audio.
void ResumeTwice(int (*switchOn)(int)) {
    switchOn(1);
    MonitorSleep(RESUME_REPEAT_DELAY_MS);
    switchOn(1);
}

// After a call: the status flags still say what the user last switched on.
void AfterTheCall(const SettingsRecord& settings) {
    if (settings.Switch[AftercallResume] == 0) return;
    DebugLog(u"+Aftercall resume");
    MonitorSleep(RESUME_DELAY_MS);
    if (A2DP_Status.load() == 1) {
        DebugLog(u"+Resume A2DP");
        ResumeTwice(CO_SetA2DP);
    }
    if (MONO_Status.load() == 1) {
        DebugLog(u"+Resume Mono");
        ResumeTwice(CO_SetMono);
    }
    if (AudioOn()) Notify(settings, SOUND_AFTERCALL_RESUME);
}

}  // namespace

void OnNetworkEvent(DWORD code, const BYTE* payload, DWORD size) {
    const SettingsRecord settings = CurrentSettings();
    const BYTE first = FirstByte(payload, size);
    switch (code) {
        case NETWORK_EVENT_INCOMING: {
            const CallerNumber caller = CallerNumberOf(payload, size);
            DebugLog(u"EVENT (CALLIN): [%s] ", caller.text);
            OnIncomingCall(settings, caller);
            break;
        }
        case NETWORK_EVENT_OUTGOING:
            if (first == CALL_TYPE_VOICE) DebugLog(u"EVENT (VOICE CALLOUT)");
            break;
        case NETWORK_EVENT_CONNECTED:
            DebugLog(u"EVENT (CALL CONNECTED) Type: %d", first);
            if (first == CALL_TYPE_VOICE) OnVoiceCallConnected(settings);
            break;
        case NETWORK_EVENT_DISCONNECTED: {
            // The library sends the calls left as the payload and 1 as the size, which the
            // monitor reads as the call type.
            const BYTE type = static_cast<BYTE>(size & 0xFF);
            DebugLog(u"EVENT (CALL DISCONNECTED) Type:%d CallDisc:%d", type, first);
            if (type == CALL_TYPE_VOICE) {
                DebugLog(u"EVENT (VOICE CALL DISCONNECTED)");
                CO_RingTone(1);
                AfterTheCall(settings);
            }
            break;
        }
        case NETWORK_EVENT_REJECTED:
            DebugLog(u"EVENT (CALL REJECTED) Type: %d ", first);
            if (first == CALL_TYPE_VOICE) {
                CO_RingTone(1);
                AfterTheCall(settings);
            }
            break;
        case NETWORK_EVENT_CALLERID:
            DebugLog(u"EVENT (CALLINFO): [%s]", CallerNumberOf(payload, size).text);
            break;
        case NETWORK_EVENT_BUSY:
            DebugLog(u"EVENT (CALL BUSY)");
            break;
        case NETWORK_EVENT_RING:
            DebugLog(u"EVENT (CALL RING)");
            OnRing(settings);
            break;
        case NETWORK_EVENT_RADIO:
            DebugLog(u"EVENT (RADIOSTATUS): [%d]", first);
            break;
        case NETWORK_EVENT_REGISTER:
            DebugLog(u"EVENT (REGISTERSTATUS): [%d]", first);
            break;
        default:
            DebugLog(u"ERR Unhandled event");
            break;
    }
}
