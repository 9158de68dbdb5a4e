// The radio as the server keeps it: mode switches and the hardware event they pulse, unknown
// modes, faults armed in the device's fault plan, and the starting mode read from the device
// profile.
#include "server/bluetooth_radio.h"

#include <ce/bluetooth.h>
#include <ce/handheld.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using handheld::BluetoothRadio;
using handheld::FaultPlan;

// A radio whose pulses are recorded by event name, with its fault plan.
struct RecordedRadio {
    std::vector<std::u16string> pulses;
    FaultPlan faults;
    BluetoothRadio radio;
    explicit RecordedRadio(uint32_t mode)
        : radio(mode, faults, [this](const std::u16string& name) { pulses.push_back(name); }) {}

    void Fail(uint32_t error, uint32_t count) { faults.Arm("bt", "radio", error, count); }

    // Switches the radio; `changed` must say whether the hardware event was pulsed.
    uint32_t Set(uint32_t mode) {
        size_t before = pulses.size();
        bool changed = true;
        uint32_t error = radio.SetMode(mode, changed);
        EXPECT_EQ(changed, pulses.size() > before) << mode;
        return error;
    }
};

TEST(BluetoothRadio, EachChangePulsesTheHardwareEventOnce) {
    RecordedRadio r(BTH_CONNECTABLE);
    const struct {
        uint32_t mode;
        size_t pulsesAfter;
    } steps[] = {
        {BTH_POWER_OFF, 1},    {BTH_POWER_OFF, 1},  // the same mode again changes nothing
        {BTH_DISCOVERABLE, 2}, {BTH_CONNECTABLE, 3}, {BTH_CONNECTABLE, 3},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(r.Set(step.mode), static_cast<uint32_t>(ERROR_SUCCESS)) << step.mode;
        EXPECT_EQ(r.radio.mode(), step.mode);
        EXPECT_EQ(r.pulses.size(), step.pulsesAfter) << step.mode;
    }
    for (const auto& name : r.pulses) EXPECT_EQ(name, u"system/events/bluetooth/HardwareChange");
}

TEST(BluetoothRadio, UnknownModesAreRefusedAndChangeNothing) {
    RecordedRadio r(BTH_POWER_OFF);
    for (uint32_t mode : {3u, 4u, 0x100u, 0xFFFFFFFFu}) {
        EXPECT_EQ(r.Set(mode), static_cast<uint32_t>(ERROR_INVALID_PARAMETER)) << mode;
    }
    EXPECT_EQ(r.radio.mode(), static_cast<uint32_t>(BTH_POWER_OFF));
    EXPECT_TRUE(r.pulses.empty());
    // An unknown starting mode (a profile the server could not trust) starts the radio on.
    FaultPlan faults;
    EXPECT_EQ(BluetoothRadio(7, faults, nullptr).mode(), static_cast<uint32_t>(BTH_CONNECTABLE));
}

TEST(BluetoothRadio, CountedFailureFailsThatManySwitchesThenDisarms) {
    RecordedRadio r(BTH_CONNECTABLE);
    r.Fail(ERROR_NOT_READY, 2);
    EXPECT_EQ(r.Set(BTH_POWER_OFF), static_cast<uint32_t>(ERROR_NOT_READY));
    // Setting the mode it already has fails as well: the radio cannot be reached at all.
    EXPECT_EQ(r.Set(BTH_CONNECTABLE), static_cast<uint32_t>(ERROR_NOT_READY));
    EXPECT_EQ(r.radio.mode(), static_cast<uint32_t>(BTH_CONNECTABLE));
    EXPECT_TRUE(r.pulses.empty());
    EXPECT_EQ(r.faults.ErrorOf("bt", "radio"), 0u);
    EXPECT_EQ(r.Set(BTH_POWER_OFF), static_cast<uint32_t>(ERROR_SUCCESS));
    EXPECT_EQ(r.pulses.size(), 1u);
}

TEST(BluetoothRadio, UncountedFailureLastsUntilCleared) {
    RecordedRadio r(BTH_POWER_OFF);
    r.Fail(ERROR_GEN_FAILURE, 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.Set(BTH_CONNECTABLE), static_cast<uint32_t>(ERROR_GEN_FAILURE)) << i;
    }
    // A bad mode is still a bad mode, whatever the radio's state.
    EXPECT_EQ(r.Set(9), static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
    r.faults.Clear("bt");
    EXPECT_EQ(r.Set(BTH_CONNECTABLE), static_cast<uint32_t>(ERROR_SUCCESS));
    EXPECT_EQ(r.radio.mode(), static_cast<uint32_t>(BTH_CONNECTABLE));
    // Error 0 clears as well.
    r.Fail(ERROR_BUSY, 3);
    r.Fail(0, 3);
    EXPECT_EQ(r.faults.CallsLeft("bt", "radio"), 0u);
    EXPECT_EQ(r.Set(BTH_POWER_OFF), static_cast<uint32_t>(ERROR_SUCCESS));
}

// ---- the starting mode from the profile ---------------------------------------------------------

struct ProfileCase {
    const char* name;
    const char* text;  // nullptr: no device.ini at all
    uint32_t mode;     // the radio's starting mode
    bool parses;       // whether the profile parser takes the text
};

const ProfileCase kProfileCases[] = {
    {"NoProfile", nullptr, BTH_CONNECTABLE, true},
    {"NoBluetoothSection", "[screen]\nwidth=240\n", BTH_CONNECTABLE, true},
    {"Off", "[bluetooth]\nradio=off\n", BTH_POWER_OFF, true},
    {"On", "[Bluetooth]\n radio = on \n", BTH_CONNECTABLE, true},
    {"Discoverable", "[bluetooth]\nradio=Discoverable\n", BTH_DISCOVERABLE, true},
    {"OtherSectionsKey", "[system]\nradio=off\n", BTH_CONNECTABLE, true},
    // A malformed value makes the whole profile the default device's.
    {"Malformed", "[bluetooth]\nradio=maybe\n", BTH_CONNECTABLE, false},
    {"Number", "[bluetooth]\nradio=0\n", BTH_CONNECTABLE, false},
    {"Empty", "[bluetooth]\nradio=\n", BTH_CONNECTABLE, false},
};

class RadioProfile : public ::testing::TestWithParam<ProfileCase> {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "radio-profile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::filesystem::path root_;
};

TEST_P(RadioProfile, StartingModeOfTheDevice) {
    const ProfileCase& c = GetParam();
    if (c.text != nullptr) {
        std::ofstream(root_ / "device.ini") << c.text;
        ce::DeviceProfile parsed;
        std::string error;
        EXPECT_EQ(ce::ParseProfile(c.text, parsed, error), c.parses) << error;
        if (c.parses) {
            EXPECT_EQ(parsed.bluetoothRadio, c.mode);
        } else {
            EXPECT_NE(error.find("bluetooth.radio"), std::string::npos) << error;
        }
    }
    EXPECT_EQ(handheld::RadioModeOfDevice(root_.string()), c.mode);
}

INSTANTIATE_TEST_SUITE_P(Profiles, RadioProfile, ::testing::ValuesIn(kProfileCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
