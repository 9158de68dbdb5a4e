// Call automation as a table: for each telephony event and settings, the library calls made, the
// monitor's log lines (sounds show as their PlayKBSoundMem lines), the waits and the ring tone
// left; then the caller number's widening, the handler reached through the library, the sounds
// reaching the device and audio resumed on the stack after a call.
#include "monitor_fixture.h"

#include "call_automation.h"
#include "registry_values.h"
#include "ring_tone.h"
#include "sound_slots.h"
#include "telephony_binding.h"

#include "tests/support/wave_images.h"

#include <ce/registry.h>

using namespace monitortest;

namespace {

// Each table case writes this to "Sound" before its event; a case that expects it afterwards
// therefore shows that the ring tone was left alone or put back.
constexpr WCHAR kRingTone[] = u"\\Windows\\Ring.wav";

// An aggregate filled by position: members left off the end of a row keep their defaults, so a row
// without soundAfter expects the ring tone unchanged.
struct AutomationCase {
    const char* name;
    std::vector<SettingIndex> switches;  // the settings switched on
    BYTE stereo = 0;                     // A2DP_Status
    BYTE mono = 0;                       // MONO_Status
    DWORD code = 0;
    std::vector<BYTE> payload;
    std::vector<std::string> calls;  // of the telephony library
    std::vector<std::string> log;
    std::vector<DWORD> sleeps;
    const char16_t* soundAfter = kRingTone;  // "Sound" after the event
};

// GoogleTest finds this overload by the argument's type and shows the case's name in its messages
// instead of a dump of the bytes.
void PrintTo(const AutomationCase& c, std::ostream* out) {
    *out << c.name;
}

// The closing zero is part of the payload, so its size is 9 for 8 visible characters; the expected
// log shows the number without it.
const std::vector<BYTE> kCaller = {'+', '4', '9', '3', '0', '1', '2', '3', 0};
const std::vector<BYTE> kVoice = {CALL_TYPE_VOICE};

// Each row reads: name, switches, stereo, mono, event code, payload, library calls, log lines,
// waits, ring tone. In the first row stereo is on and RingTone is not among the switches, so
// "Sound" ends as "*none*"; the call is dropped, the reply is sent and one wait of 500 is
// recorded. In the disconnect rows the payload byte appears as CallDisc, while Type is 1 for a
// payload of one byte and 0 for an empty one.
const AutomationCase kCases[] = {
    {"IncomingWithStereoRejectsRepliesAndSilences",
     {Autoreject, Autosms, Notifications},
     1,
     0,
     NETWORK_EVENT_INCOMING,
     kCaller,
     {"NetworkDropCall(15)", "SendSMS(+4930123,Busy now)"},
     {"EVENT (CALLIN): [+4930123] ", "+Autoreject", "PlayKBSoundMem(3)",
      "+Autosms[+4930123][Busy now]", "PlayKBSoundMem(1)"},
     {500},
     u"*none*"},
    {"IncomingWithRingToneKeptRestoresIt",
     {RingTone},
     0,
     1,
     NETWORK_EVENT_INCOMING,
     kCaller,
     {},
     {"EVENT (CALLIN): [+4930123] ", "- no Autoreject"},
     {}},
    {"IncomingWithoutHeadsetAudioLeavesTheRingTone",
     {Autoreject},
     0,
     0,
     NETWORK_EVENT_INCOMING,
     {},
     {"NetworkDropCall(15)"},
     {"EVENT (CALLIN): [] ", "+Autoreject"},
     {}},
    {"RingWithAutoanswer",
     {Autoanswer, Notifications},
     0,
     0,
     NETWORK_EVENT_RING,
     {},
     {"NetworkAnswerCall"},
     {"EVENT (CALL RING)", "+Autoanswer", "PlayKBSoundMem(2)"},
     {}},
    {"RingWithoutAutoanswer",
     {Notifications},
     0,
     0,
     NETWORK_EVENT_RING,
     {},
     {},
     {"EVENT (CALL RING)", "-no Autoanswer"},
     {}},
    {"VoiceCallConnectedSwitchesTheSpeakerphoneOn",
     {Autospeakerphone, Notifications},
     0,
     0,
     NETWORK_EVENT_CONNECTED,
     kVoice,
     {"ToggleSpeakerphone"},
     {"EVENT (CALL CONNECTED) Type: 1", "EVENT (VOICE CALL CONNECTED)", "+Autospeakerphone",
      "PlayKBSoundMem(4)"},
     {500}},
    {"VoiceCallConnectedWithoutAutospeakerphone",
     {},
     0,
     0,
     NETWORK_EVENT_CONNECTED,
     kVoice,
     {},
     {"EVENT (CALL CONNECTED) Type: 1", "EVENT (VOICE CALL CONNECTED)", "- no Autospeakerphone"},
     {}},
    {"OtherCallConnectedIsOnlyLogged",
     {Autospeakerphone},
     0,
     0,
     NETWORK_EVENT_CONNECTED,
     {0},
     {},
     {"EVENT (CALL CONNECTED) Type: 0"},
     {}},
    {"VoiceCallEndedResumesStereoTwice",
     {AftercallResume, Notifications},
     1,
     0,
     NETWORK_EVENT_DISCONNECTED,
     {0},
     {},
     {"EVENT (CALL DISCONNECTED) Type:1 CallDisc:0", "EVENT (VOICE CALL DISCONNECTED)",
      "+Aftercall resume", "+Resume A2DP", "PlayKBSoundMem(0)"},
     {1000, 500}},
    {"RejectedCallResumesMono",
     {AftercallResume, Notifications},
     0,
     1,
     NETWORK_EVENT_REJECTED,
     kVoice,
     {},
     {"EVENT (CALL REJECTED) Type: 1 ", "+Aftercall resume", "+Resume Mono", "PlayKBSoundMem(0)"},
     {1000, 500}},
    {"CallEndedWithNothingToResumePlaysNothing",
     {AftercallResume, Notifications},
     0,
     0,
     NETWORK_EVENT_DISCONNECTED,
     {1},
     {},
     {"EVENT (CALL DISCONNECTED) Type:1 CallDisc:1", "EVENT (VOICE CALL DISCONNECTED)",
      "+Aftercall resume"},
     {1000}},
    {"CallEndedWithoutAftercallResume",
     {Notifications},
     1,
     1,
     NETWORK_EVENT_DISCONNECTED,
     {1},
     {},
     {"EVENT (CALL DISCONNECTED) Type:1 CallDisc:1", "EVENT (VOICE CALL DISCONNECTED)"},
     {}},
    {"DisconnectOfAnotherSizeIsOnlyLogged",
     {AftercallResume},
     1,
     0,
     NETWORK_EVENT_DISCONNECTED,
     {},
     {},
     {"EVENT (CALL DISCONNECTED) Type:0 CallDisc:0"},
     {}},
    {"OutgoingVoiceCall",
     {},
     0,
     0,
     NETWORK_EVENT_OUTGOING,
     kVoice,
     {},
     {"EVENT (VOICE CALLOUT)"},
     {}},
    {"OutgoingOtherCall", {}, 0, 0, NETWORK_EVENT_OUTGOING, {0}, {}, {}, {}},
    {"CallerId",
     {Autoreject},
     1,
     0,
     NETWORK_EVENT_CALLERID,
     kCaller,
     {},
     {"EVENT (CALLINFO): [+4930123]"},
     {}},
    {"Busy", {}, 0, 0, NETWORK_EVENT_BUSY, {0}, {}, {"EVENT (CALL BUSY)"}, {}},
    {"Radio", {}, 0, 0, NETWORK_EVENT_RADIO, {1}, {}, {"EVENT (RADIOSTATUS): [1]"}, {}},
    {"Registration",
     {},
     0,
     0,
     NETWORK_EVENT_REGISTER,
     {5},
     {},
     {"EVENT (REGISTERSTATUS): [5]"},
     {}},
    {"Digit", {Autoanswer}, 0, 0, 8, {'5'}, {}, {"ERR Unhandled event"}, {}},
    {"DataAndFailedReplies", {}, 0, 0, 13, {1, 2, 3}, {}, {"ERR Unhandled event"}, {}},
    {"UnknownCode", {}, 0, 0, 255, std::vector<BYTE>(8, 0), {}, {"ERR Unhandled event"}, {}},
};

// Serves both the table and the single tests. GetParam() has a value only in TEST_P, so the TEST_F
// tests must not call it.
class CallAutomation : public MonitorTest, public ::testing::WithParamInterface<AutomationCase> {
  protected:
    void SetUp() override {
        MonitorTest::SetUp();
        // The library has to lie in the install folder before BindTelephony loads it from there by
        // its file name.
        LayTelephonyLibrary(FAKE_PARLINK);
        ASSERT_EQ(BindTelephony(MakeModulePath(&g_InstallFolder, u"", TELEPHONY_LIBRARY_FILE)), 0);
        // The result is dropped on purpose: calls recorded so far must not show up in the test's
        // own list.
        TakeLibraryCalls();
    }
    void TearDown() override {
        // Slots and binding are global to the process and would carry over into the next test;
        // both are given up before the base fixture is taken down.
        FreeSoundSlots();
        ReleaseTelephony();
        MonitorTest::TearDown();
    }
    // Starts from an all-zero record, so switches not listed are off. The reply text is set even
    // without Autosms, so rows that expect no SendSMS show that the switch decides and not the
    // text.
    static void Publish(const std::vector<SettingIndex>& switches) {
        SettingsRecord settings = {};
        for (SettingIndex index : switches) settings.Switch[index] = 1;
        SetSettingText(&settings, Autosms, u"Busy now");
        PublishSettings(settings);
    }
    static std::u16string RingToneValue(const WCHAR* name) {
        WCHAR text[300] = {};
        // At most 520 bytes, or 260 characters, are read into 300 zeroed ones, so the text stays
        // terminated even if the stored value has no zero.
        RegReadValue(HKEY_CURRENT_USER, RING_TONE_KEY, name, REG_SZ, text, 520);
        return text;
    }
    // The size is in bytes and includes the terminating zero: the 17 characters of kRingTone give
    // (17 + 1) * 2 = 36.
    static void SetRingTone(const WCHAR* text) {
        RegWriteValue(HKEY_CURRENT_USER, RING_TONE_KEY, RING_TONE_VALUE, REG_SZ, text,
                      static_cast<DWORD>((std::char_traits<char16_t>::length(text) + 1) * 2));
    }
};

TEST_P(CallAutomation, EventGivesItsActions) {
    const AutomationCase& c = GetParam();
    Publish(c.switches);
    A2DP_Status = c.stereo;
    MONO_Status = c.mono;
    SetRingTone(kRingTone);
    // Drops lines logged during the preparation, so that the comparison below sees the event's
    // lines alone.
    TakeLog();

    // data() of an empty vector may or may not be null; passing nullptr outright makes the empty
    // payload the same on every run.
    OnNetworkEvent(c.code, c.payload.empty() ? nullptr : c.payload.data(),
                   static_cast<DWORD>(c.payload.size()));

    EXPECT_EQ(TakeLibraryCalls(), c.calls);
    EXPECT_EQ(TakeLog(), c.log);
    EXPECT_EQ(TakeSleeps(), c.sleeps);
    EXPECT_EQ(RingToneValue(RING_TONE_VALUE), std::u16string(c.soundAfter));
}

// The case name becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Events, CallAutomation, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// All switches are off, AftercallResume too, so the ring tone's return does not depend on that
// switch. The backup is checked between the two events because it is the only copy while "Sound"
// holds "*none*".
TEST_F(CallAutomation, SilencedRingToneComesBackWhenTheCallEnds) {
    Publish({});
    A2DP_Status = 1;
    SetRingTone(kRingTone);
    OnNetworkEvent(NETWORK_EVENT_INCOMING, kCaller.data(), static_cast<DWORD>(kCaller.size()));
    EXPECT_EQ(RingToneValue(RING_TONE_VALUE), u"*none*");
    EXPECT_EQ(RingToneValue(RING_TONE_BACKUP_VALUE), kRingTone);
    OnNetworkEvent(NETWORK_EVENT_DISCONNECTED, kVoice.data(), 1);
    EXPECT_EQ(RingToneValue(RING_TONE_VALUE), kRingTone);
}

TEST_F(CallAutomation, CallerNumbersAreWidenedAsSignedBytesAndCut) {
    WCHAR number[CALLER_NUMBER_CHARS + 1];
    const BYTE high[] = {'1', 0x80, 0xFF, '2'};
    CallerNumberOf(high, sizeof(high), number);
    // As a signed byte 0x80 is -128, which widens to 0xFF80, and 0xFF is -1, which widens to
    // 0xFFFF. The literal is split because a hex escape takes in all the hex digits that follow,
    // so the "2" would otherwise join it.
    EXPECT_EQ(std::u16string(number), std::u16string(u"1\xFF80\xFFFF"
                                                     u"2"));

    // Only `size` bytes count, and never more than 255 of them: the buffer keeps its zero.
    CallerNumberOf(high, 2, number);
    EXPECT_EQ(std::u16string(number), std::u16string(u"1\xFF80"));
    const std::vector<BYTE> long_(600, '7');
    CallerNumberOf(long_.data(), static_cast<DWORD>(long_.size()), number);
    EXPECT_EQ(std::u16string(number), std::u16string(255, u'7'));
    // A null payload gives an empty text even with a size of 10, and it must also wipe the 255
    // characters left by the call before.
    CallerNumberOf(nullptr, 10, number);
    EXPECT_EQ(std::u16string(number), u"");
}

TEST_F(CallAutomation, EventsOfTheLibraryReachTheRegisteredHandler) {
    Publish({Autoanswer});
    ASSERT_EQ(SetNetworkEventCallback(OnNetworkEvent), 0);
    // Registering the callback goes through the library as well, so its record is emptied before
    // the event that is under test.
    TakeLibraryCalls();
    TakeLog();
    // The event takes the whole way round: from the library to OnNetworkEvent and back into the
    // library through the NetworkAnswerCall slot. Notifications is off, so no PlayKBSoundMem line
    // is expected.
    ASSERT_TRUE(RaiseLibraryEvent(NETWORK_EVENT_RING, {}));
    EXPECT_EQ(TakeLibraryCalls(), std::vector<std::string>{"NetworkAnswerCall"});
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"EVENT (CALL RING)", "+Autoanswer"}));
}

TEST_F(CallAutomation, LoadedSoundsReachTheDeviceInTheOrderPlayed) {
    // Each sound of its own length, so the device's record tells them apart.
    const wavetest::Bytes reject = wavetest::PcmImage(1, 8000, 16, 200);
    const wavetest::Bytes sms = wavetest::PcmImage(1, 8000, 16, 400);
    WriteHostFile(u"\\sounds\\icr.wav", std::string(reject.begin(), reject.end()));
    WriteHostFile(u"\\sounds\\asms.wav", std::string(sms.begin(), sms.end()));
    // Loading gives 1 only if the RIFF length in the image fits the file, so the files must be
    // complete images and must be written first.
    ASSERT_EQ(LoadSoundSlot(u"\\sounds\\icr.wav", SOUND_AUTO_REJECT), 1);
    ASSERT_EQ(LoadSoundSlot(u"\\sounds\\asms.wav", SOUND_AUTO_SMS), 1);
    Publish({Autoreject, Autosms, Notifications});
    OnNetworkEvent(NETWORK_EVENT_INCOMING, kCaller.data(), static_cast<DWORD>(kCaller.size()));
    // A slot holds the whole file, header included, so the device is expected to see the full
    // image sizes, the rejection sound ahead of the reply sound.
    EXPECT_EQ(SoundSizesPlayed(), (std::vector<uint64_t>{reject.size(), sms.size()}));
}

TEST_F(CallAutomation, StereoComesBackOnTheStackAfterTheCall) {
    constexpr uint64_t kHeadset = 0x00A0C61E2F3B;
    AddHeadset(kHeadset, u"Stereo", {ce::kHandsfreeServiceId, ce::kAudioSinkServiceId});
    Publish({AftercallResume});
    A2DP_Status = 1;  // what the user last switched on
    // Setting A2DP_Status does not start streaming by itself; this check makes sure that the
    // stream seen at the end was started by the event.
    ASSERT_FALSE(Stack().streamingTo.has_value());
    OnNetworkEvent(NETWORK_EVENT_REJECTED, kVoice.data(), 1);
    EXPECT_EQ(Stack().streamingTo, std::optional<uint64_t>(kHeadset));
}

}  // namespace
