// Call automation on a real device: with stereo on, an incoming call is rejected and answered
// by SMS, or answered with the speakerphone switched on and stereo brought back after the call;
// the phone's outbox, the sounds played, the speakerphone, the ring tone and the stack's links
// read back through `handheld`. The settings are switched with taps on `main`'s Settings group,
// or written to "config.dat" as `main` saves them.
#include "monitor_scenario.h"

namespace {

using namespace e2e;

constexpr const char* kCaller = "+4930123456";
constexpr const char* kReply = "In a meeting, call you later";
constexpr const char* kRingToneKey = "HKCU\\ControlPanel\\Sounds\\RingTone0";
constexpr const char* kRingTone = "\\Windows\\Ring.wav";

class CallScenario : public MonitorScenario {
  protected:
    // The settings `main` would have saved, in place before the monitor's next refresh (which
    // `main` asks for as its grid gets the focus).
    void UseSettings(const std::vector<int>& switches, const char16_t* reply = u"") {
        SettingsRecord settings{};
        for (int on : switches) settings.Switch[on] = 1;
        std::u16string text(reply);
        std::copy(text.begin(), text.end(), settings.SettingText[Autosms]);
        WriteSettings(settings);
    }
    // Taps the item of setting n in the open Settings group and answers the box that explains
    // it (the Notifications setting is on).
    void TapSetting(int n) {
        TapItem(n);
        AnswerMessageBox();
    }
    std::string RingToneValue(const char* value) {
        return JsonText(Run({"reg", "get", kRingToneKey, value}).out, "value");
    }
    // The sizes of the sounds played, oldest first, and of the device's sound files by name.
    std::vector<std::string> SoundsPlayed() {
        const std::string listing = Run({"sounds"}).out;
        std::vector<std::string> sizes;
        const std::string key = "\"size\":";
        for (size_t at = listing.find(key); at != std::string::npos;
             at = listing.find(key, at + 1)) {
            const size_t start = at + key.size();
            sizes.push_back(listing.substr(start, listing.find_first_of(",}", start) - start));
        }
        return sizes;
    }
    std::string SizeOf(const std::string& sound) {
        return std::to_string(ReadHostFile("Program Files/Sonvane/sounds/" + sound).size());
    }
    // Polls `check` for about ten seconds.
    static bool Eventually(const std::function<bool()>& check) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (check()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return check();
    }
};

TEST_F(CallScenario, IncomingCallIsRejectedAndAnsweredBySms) {
    SKIP_WITHOUT_TELEPHONY_LIBRARY();
    ASSERT_NO_FATAL_FAILURE(StartMonitoredDevice());
    RunOk({"reg", "set", kRingToneKey, "Sound", "sz", kRingTone});
    ASSERT_NO_FATAL_FAILURE(SwitchStereoOn());
    // From the headset's group back to the top and into Settings (Notifications is on by
    // default): the ring tone silenced during calls, calls rejected, the reply typed.
    RunOk({"key", "F1"});  // Back
    Tap(CentreX(Cell(grid_, kSettingsGroup)), CentreY(Cell(grid_, kSettingsGroup)));
    TapSetting(RingTone);
    TapSetting(Autoreject);
    TapSetting(Autosms);
    WaitForTitle(kTextPageTitle);
    RunOk({"type", kReply});
    RunOk({"key", "F1"});  // OK
    EXPECT_EQ(AnswerMessageBox(), kReply);
    // The monitor has taken the settings up once its menu shows them.
    const ShellDocument menu = MenuWhen([](const ShellDocument& d) {
        const ShellItem* items = d.groups[kSettingsGroup].items;
        return items[RingTone].state == 0 && items[Autoreject].state == 1 &&
               items[Autosms].state == 1;
    });
    ASSERT_EQ(menu.groups[kSettingsGroup].items[Autosms].state, 1) << "the settings never came";
    const size_t soundsBefore = SoundsPlayed().size();

    RunOk({"phone", "incoming", kCaller});
    // No ring tone while the monitor rejects the call and sends the reply (half a second).
    EXPECT_TRUE(Eventually([&] { return RingToneValue("Sound") == "*none*"; }))
        << RingToneValue("Sound");
    EXPECT_TRUE(Eventually([&] {
        const std::string outbox = Run({"phone", "outbox"}).out;
        return outbox.find(kCaller) != std::string::npos &&
               outbox.find(kReply) != std::string::npos;
    })) << Run({"phone", "outbox"}).out;
    // Silenced while the call came in (the tone saved aside), restored once it was dropped.
    EXPECT_EQ(RingToneValue("BackupSound"), kRingTone);
    EXPECT_TRUE(Eventually([&] { return RingToneValue("Sound") == kRingTone; }));
    EXPECT_TRUE(Eventually([&] { return SoundsPlayed().size() >= soundsBefore + 2; }));
    const std::vector<std::string> sounds = SoundsPlayed();
    ASSERT_GE(sounds.size(), soundsBefore + 2);
    EXPECT_EQ(sounds[soundsBefore], SizeOf("icr.wav"));
    EXPECT_EQ(sounds[soundsBefore + 1], SizeOf("asms.wav"));
    const std::string log = MonitorLog();
    const size_t reject = log.find("+Autoreject");
    EXPECT_NE(reject, std::string::npos);
    EXPECT_NE(log.find(std::string("+Autosms[") + kCaller + "][" + kReply + "]", reject),
              std::string::npos);
}

TEST_F(CallScenario, AnsweredWithTheSpeakerphoneAndStereoResumedAfterwards) {
    SKIP_WITHOUT_TELEPHONY_LIBRARY();
    ASSERT_NO_FATAL_FAILURE(StartMonitoredDevice());
    UseSettings({Autoanswer, Autospeakerphone, AftercallResume, Notifications});
    ASSERT_NO_FATAL_FAILURE(SwitchStereoOn());
    const size_t soundsBefore = SoundsPlayed().size();

    RunOk({"phone", "incoming", kCaller});  // it rings, and the monitor answers the ring
    EXPECT_TRUE(Eventually([&] {
        return Run({"bt", "status"}).out.find("\"speakerphone\":true") != std::string::npos;
    })) << Run({"bt", "status"}).out;
    RunOk({"phone", "remote-hangup"});
    EXPECT_TRUE(Eventually([&] { return MonitorLog().find("+Resume A2DP") != std::string::npos; }));
    EXPECT_EQ(StackLink("a2dp", std::string("\"") + kStereo), std::string("\"") + kStereo);
    EXPECT_TRUE(Eventually([&] { return SoundsPlayed().size() >= soundsBefore + 3; }));
    const std::vector<std::string> sounds = SoundsPlayed();
    ASSERT_GE(sounds.size(), soundsBefore + 3);
    EXPECT_EQ(std::vector<std::string>(sounds.begin() + soundsBefore, sounds.end()),
              (std::vector<std::string>{SizeOf("icc.wav"), SizeOf("spka.wav"), SizeOf("acr.wav")}));
    const std::string log = MonitorLog();
    const size_t answer = log.find("+Autoanswer");
    EXPECT_NE(answer, std::string::npos);
    EXPECT_NE(log.find("+Autospeakerphone", answer), std::string::npos);
    EXPECT_NE(log.find("+Aftercall resume", answer), std::string::npos);
}

}  // namespace
