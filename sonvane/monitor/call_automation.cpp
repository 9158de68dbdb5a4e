// What the monitor does on each telephony event. Results of the telephony and audio calls are
// not looked at: a failure shows in the library's own log and in the lines written here.
#include "call_automation.h"

#include "audio_routing.h"
#include "debug_log.h"
#include "monitor_sleep.h"
#include "monitor_state.h"
#include "ring_tone.h"
#include "sound_slots.h"
#include "telephony_binding.h"

namespace {

// The first payload byte; 0 when the event carries none.
BYTE FirstByte(const BYTE* payload, DWORD size) {
    return payload != nullptr && size > 0 ? payload[0] : 0;
}

// Takes the caller's copy of the settings, so the sound follows the same settings as the action it
// reports.
void Notify(const SettingsRecord& settings, SoundSlot slot) {
    if (settings.Switch[Notifications] != 0) PlayKBSoundMem(slot);
}

void OnIncomingCall(const WCHAR* caller) {
    // A copy: a refresh during the wait below does not change the decisions for this call.
    const SettingsRecord settings = CurrentSettings();
    // The ring tone is touched only while one of the headset paths is marked on; it then takes the
    // value of the RingTone switch.
    if (A2DP_Status.load() == 1 || MONO_Status.load() == 1) {
        CO_RingTone(settings.Switch[RingTone]);
    }
    if (settings.Switch[Autoreject] == 0) {
        DebugLog(u"- no Autoreject");
        return;
    }
    DebugLog(u"+Autoreject");
    NetworkDropCall(15);
    Notify(settings, SOUND_AUTO_REJECT);
    // Reached only after a reject, so Autosms without Autoreject sends nothing.
    if (settings.Switch[Autosms] == 0) return;
    WCHAR reply[SETTING_TEXT_CHARS] = {};
    GetSettingText(&settings, Autosms, reply, SETTING_TEXT_CHARS);
    DebugLog(u"+Autosms[%s][%s]", caller, reply);
    // Blocks the event thread between the reject and the SMS.
    MonitorSleep(AUTO_SMS_DELAY_MS);
    SendSMS(caller, reply);
    Notify(settings, SOUND_AUTO_SMS);
}

void OnCallConnected() {
    DebugLog(u"EVENT (VOICE CALL CONNECTED)");
    // Stands before the Autospeakerphone test so that its early return cannot leave the ring tone
    // as OnIncomingCall set it.
    CO_RingTone(1);
    const SettingsRecord settings = CurrentSettings();
    if (settings.Switch[Autospeakerphone] == 0) {
        DebugLog(u"- no Autospeakerphone");
        return;
    }
    MonitorSleep(AUTO_SPEAKERPHONE_DELAY_MS);
    DebugLog(u"+Autospeakerphone");
    ToggleSpeakerphone();
    Notify(settings, SOUND_AUTO_SPEAKERPHONE);
}

void OnRing() {
    const SettingsRecord settings = CurrentSettings();
    if (settings.Switch[Autoanswer] == 0) {
        DebugLog(u"-no Autoanswer");
        return;
    }
    DebugLog(u"+Autoanswer");
    NetworkAnswerCall();
    Notify(settings, SOUND_AUTO_ANSWER);
}

// The status flags still say what the user last switched on, which is what comes back. Each
// path is switched twice, since a headset that is still busy with the call may miss the first.
void AfterTheCall() {
    const SettingsRecord settings = CurrentSettings();
    if (settings.Switch[AftercallResume] == 0) return;
    DebugLog(u"+Aftercall resume");
    MonitorSleep(AFTERCALL_DELAY_MS);
    // Read after the wait, not before: a client's set request handled on the main thread in the
    // meantime still counts.
    if (A2DP_Status.load() == 1) {
        DebugLog(u"+Resume A2DP");
        CO_SetA2DP(1);
        MonitorSleep(AFTERCALL_REPEAT_MS);
        CO_SetA2DP(1);
    }
    // Not an alternative to stereo: with both flags at 1 both paths are resumed, and the waits add
    // up to 1000 + 500 + 500 = 2000 ms.
    if (MONO_Status.load() == 1) {
        DebugLog(u"+Resume Mono");
        CO_SetMono(1);
        MonitorSleep(AFTERCALL_REPEAT_MS);
        CO_SetMono(1);
    }
    // Follows the flags, not the results of the switches, so the sound also plays when a resume
    // failed.
    if (A2DP_Status.load() == 1 || MONO_Status.load() == 1) {
        Notify(settings, SOUND_AFTERCALL_RESUME);
    }
}

}  // namespace

void CallerNumberOf(const BYTE* payload, DWORD size, WCHAR (&number)[CALLER_NUMBER_CHARS + 1]) {
    // Zeroing the whole buffer first ends the text wherever the copy stops, and makes the null
    // payload's early return give an empty string.
    for (WCHAR& c : number) c = 0;
    if (payload == nullptr) return;
    // With a size of 300, 255 bytes are copied and number[255] keeps its zero; with a size of 4,
    // number[4] ends the text.
    const DWORD count = size < CALLER_NUMBER_CHARS ? size : CALLER_NUMBER_CHARS;
    for (DWORD i = 0; i < count; ++i) {
        // Sign extension: byte 0x35 becomes 0x0035, but 0xE9 becomes 0xFFE9. Plain digits are
        // unaffected.
        number[i] = static_cast<WCHAR>(static_cast<int16_t>(static_cast<int8_t>(payload[i])));
    }
}

void OnNetworkEvent(DWORD code, const BYTE* payload, DWORD size) {
    // Left unset here; only the two events that carry caller id text fill it before reading it.
    WCHAR caller[CALLER_NUMBER_CHARS + 1];
    const BYTE first = FirstByte(payload, size);
    switch (code) {
        case NETWORK_EVENT_INCOMING:
            CallerNumberOf(payload, size, caller);
            DebugLog(u"EVENT (CALLIN): [%s] ", caller);
            OnIncomingCall(caller);
            break;
        case NETWORK_EVENT_OUTGOING:
            if (first == CALL_TYPE_VOICE) DebugLog(u"EVENT (VOICE CALLOUT)");
            break;
        case NETWORK_EVENT_CONNECTED:
            DebugLog(u"EVENT (CALL CONNECTED) Type: %d", first);
            // Other call types are logged but leave the ring tone and speakerphone alone.
            if (first == CALL_TYPE_VOICE) OnCallConnected();
            break;
        case NETWORK_EVENT_DISCONNECTED:
            // The library puts the calls left in the payload; its size stands for the type.
            DebugLog(u"EVENT (CALL DISCONNECTED) Type:%d CallDisc:%d", size & 0xFF, first);
            // A size of 1 with a first byte of 0 is a voice call that ended with no calls left.
            // The first byte is only logged and decides nothing.
            if ((size & 0xFF) == CALL_TYPE_VOICE) {
                DebugLog(u"EVENT (VOICE CALL DISCONNECTED)");
                // Comes before AfterTheCall, whose waits would otherwise delay the ring tone's
                // return.
                CO_RingTone(1);
                AfterTheCall();
            }
            break;
        case NETWORK_EVENT_REJECTED:
            DebugLog(u"EVENT (CALL REJECTED) Type: %d ", first);
            if (first == CALL_TYPE_VOICE) {
                // A rejected call may never connect, so the ring tone is restored here as well as
                // in OnCallConnected.
                CO_RingTone(1);
                AfterTheCall();
            }
            break;
        case NETWORK_EVENT_CALLERID:
            // Only logged; the automatic reject and reply start from NETWORK_EVENT_INCOMING.
            CallerNumberOf(payload, size, caller);
            DebugLog(u"EVENT (CALLINFO): [%s]", caller);
            break;
        case NETWORK_EVENT_BUSY:
            DebugLog(u"EVENT (CALL BUSY)");
            break;
        case NETWORK_EVENT_RING:
            DebugLog(u"EVENT (CALL RING)");
            OnRing();
            break;
        case NETWORK_EVENT_RADIO:
            DebugLog(u"EVENT (RADIOSTATUS): [%d]", first);
            break;
        case NETWORK_EVENT_REGISTER:
            DebugLog(u"EVENT (REGISTERSTATUS): [%d]", first);
            break;
        // NETWORK_EVENT_DIGIT has no case of its own and ends here too.
        default:
            DebugLog(u"ERR Unhandled event");
            break;
    }
}
