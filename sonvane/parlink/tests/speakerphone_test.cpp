// ToggleSpeakerphone on both kinds of device: through "WAV1:" on Pocket PC 2003 (major version
// 4), through the phone-services library on later versions; and what happens when either way
// is not there or refuses.
#include "parlink_fixture.h"

#include "automation/stack_automation.h"

#include <ce/wave.h>

#include <filesystem>

namespace parlinktest {
namespace {

namespace fs = std::filesystem;

// Toggles the speakerphone through the library and judges each call by its result (0 or 10) and
// its exact log lines, and nearly always by the mode asked from the device itself. The profile
// lines handed to the fixture's constructor choose the OS version, and with it the path the
// library takes. A test that needs a phone-services library lays it before the first toggle, and
// the log is cleared beforehand so that it can be compared whole.
class Speakerphone : public ParlinkTest {
  protected:
    explicit Speakerphone(const std::string& profileLines = "")
        : ParlinkTest("qvga", profileLines) {}
    bool On() {
        bool on = false;
        EXPECT_TRUE(handheld::QuerySpeakerphone(automation_, on));
        return on;
    }
    void LayPhoneServices(const char* builtLibrary) {
        fs::copy_file(builtLibrary, device_.HostPath("Windows/ossvcs.dll"),
                      fs::copy_options::overwrite_existing);
    }
};

TEST_F(Speakerphone, Version4TogglesThroughTheWaveDevice) {
    ClearLog();
    EXPECT_EQ(lib.ToggleSpeakerphone(), 0);
    EXPECT_TRUE(On());
    EXPECT_EQ(lib.ToggleSpeakerphone(), 0);
    EXPECT_FALSE(On());
    // One fault is armed, so just the third toggle fails: it returns 10 and the mode stays off, as
    // the second toggle left it.
    ASSERT_EQ(automation_.SetFault("bt", "speakerphone", ERROR_NOT_READY, 1), 0u);
    EXPECT_EQ(lib.ToggleSpeakerphone(), 10);
    EXPECT_FALSE(On());
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"ToggleSpeakerphone, OSMajVer:4, res:0",
                                                    "ToggleSpeakerphone, OSMajVer:4, res:0",
                                                    "ToggleSpeakerphone, OSMajVer:4, res:10"}));
}

class SpeakerphoneOnVersion5 : public Speakerphone {
  protected:
    SpeakerphoneOnVersion5() : Speakerphone("[system]\nos_major=5\n") {}
};

TEST_F(SpeakerphoneOnVersion5, TogglesThroughThePhoneServicesLibrary) {
    LayPhoneServices(PHONE_SERVICES_DLL);
    ClearLog();
    EXPECT_EQ(lib.GetOSMajorVersion(), 5u);
    EXPECT_EQ(lib.ToggleSpeakerphone(), 0);
    EXPECT_TRUE(On());
    EXPECT_EQ(lib.ToggleSpeakerphone(), 0);
    EXPECT_FALSE(On());
    // A setter that reports failure has switched nothing. The getter asks first and takes one
    // fault of its own.
    ASSERT_EQ(automation_.SetFault("bt", "speakerphone", ERROR_NOT_READY, 2), 0u);
    // The getter's fault still leaves a logged mode of 0; the second fault then meets the setter,
    // which gives the 10.
    EXPECT_EQ(lib.ToggleSpeakerphone(), 10);
    EXPECT_FALSE(On());
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  "SPK 2005 current mode:0", "ToggleSpeakerphone, OSMajVer:5, res:0",
                  "SPK 2005 current mode:1", "ToggleSpeakerphone, OSMajVer:5, res:0",
                  "SPK 2005 current mode:0", "ToggleSpeakerphone, OSMajVer:5, res:10"}));
}

TEST_F(SpeakerphoneOnVersion5, WithoutTheSetterTheModeIsStillReadButNothingSwitches) {
    LayPhoneServices(GETTER_ONLY_SERVICES_DLL);
    ClearLog();
    // The getter laid here always answers "on", so the log shows mode 1 although the device's own
    // mode is off; with no setter to call, the result is 10.
    EXPECT_EQ(lib.ToggleSpeakerphone(), 10);
    EXPECT_FALSE(On());
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"SPK 2005 current mode:1",
                                                    "ToggleSpeakerphone, OSMajVer:5, res:10"}));
}

TEST_F(SpeakerphoneOnVersion5, WithoutTheLibraryNothingSwitches) {
    ClearLog();
    EXPECT_EQ(lib.ToggleSpeakerphone(), 10);
    // No "current mode" line is expected here, since there is no getter to ask.
    EXPECT_EQ(LogLines(), std::vector<std::string>{"ToggleSpeakerphone, OSMajVer:5, res:10"});
}

}  // namespace
}  // namespace parlinktest
