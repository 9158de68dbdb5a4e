// The wave output devices as the server keeps them: the list that follows the radio, the
// capability records, the streaming message's rules, and the speakerphone switch.
#include "server/wave_devices.h"

#include "tests/support/scratch_folder.h"

#include <ce/bluetooth.h>
#include <ce/wave.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using handheld::BluetoothStack;
using handheld::WaveDevices;

// Tests the server's wave devices directly, without a running device, on top of a real Bluetooth
// stack. The tests change the stack through its radio mode, added devices and pairing, then ask
// the wave devices for their list or send them messages. The wave devices follow the stack's
// present state, so the order of the steps within a test matters.
constexpr uint64_t kStereo = 0x00A0C61E2F3B;

class WaveDevicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.ok());
        ce::SetDeviceRoot(scratch_.path().string());
    }
    // Expects the index to be listed. Use Capabilities directly where a refusal is the point.
    std::u16string Name(uint32_t index) {
        WAVEOUTCAPSW caps;
        EXPECT_EQ(waves_.Capabilities(index, caps), static_cast<MMRESULT>(MMSYSERR_NOERROR));
        return caps.szPname;
    }
    void AddStereoHeadset(bool paired) {
        ce::BluetoothDeviceEntry entry;
        entry.address = kStereo;
        entry.name = u"Stereo Headset";
        entry.services = {ce::kHandsfreeServiceId, ce::kAudioSinkServiceId};
        entry.paired = paired;
        ASSERT_EQ(stack_.AddDevice(entry), 0u);
    }
    // Sets the mode and ignores whether it was a change.
    void Radio(uint32_t mode) {
        bool changed = false;
        ASSERT_EQ(stack_.SetRadioMode(mode, changed), 0u);
    }

    handheldtest::ScratchFolder scratch_{"wave-devices"};
    handheld::FaultPlan faults_;
    BluetoothStack stack_{BTH_CONNECTABLE, faults_, nullptr};
    // Declared after the stack it is built from, as the stack is after its fault plan: members are
    // built in this order and destroyed in reverse.
    WaveDevices waves_{stack_};
};

TEST_F(WaveDevicesTest, TheBluetoothOutputIsListedWhileTheRadioIsOn) {
    ASSERT_EQ(waves_.Count(), 2u);
    EXPECT_EQ(Name(0), u"Audio Output");
    EXPECT_EQ(Name(1), u"Bluetooth Advanced Audio Output");
    WAVEOUTCAPSW caps;
    EXPECT_EQ(waves_.Capabilities(2, caps), static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));
    Radio(BTH_POWER_OFF);
    ASSERT_EQ(waves_.Count(), 1u);
    EXPECT_EQ(Name(0), u"Audio Output");
    // Index 1 was valid a moment ago. The list is worked out from the radio's current mode, so
    // nothing needs refreshing.
    EXPECT_EQ(waves_.Capabilities(1, caps), static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));
    // A different mode from the one the stack started in: being discoverable lists the output just
    // as being connectable does.
    Radio(BTH_DISCOVERABLE);
    EXPECT_EQ(waves_.Count(), 2u);
}

TEST_F(WaveDevicesTest, StreamingMessageRules) {
    struct Case {
        const char* what;
        uint32_t index, message;
        uint64_t param1, param2;
        MMRESULT result;
        // Checked after refused messages too, so a row that fails must also leave streaming as it
        // was.
        bool streaming;  // afterwards
    };
    AddStereoHeadset(false);
    // Stopping succeeds even without a headset, because there is nothing left to stop.
    const Case unpaired[] = {
        {"no paired headset", 1, WODM_BT_A2DP_STREAM, 1, 0, MMSYSERR_ERROR, false},
        {"stop while not streaming", 1, WODM_BT_A2DP_STREAM, 0, 0, MMSYSERR_NOERROR, false},
    };
    // The rows share one stack and run in order. The refusals come first, while nothing streams. A
    // second start is accepted and changes nothing, and the stop needs the start before it.
    const Case paired[] = {
        {"speaker output", 0, WODM_BT_A2DP_STREAM, 1, 0, MMSYSERR_NOTSUPPORTED, false},
        {"other message", 1, 0x206, 1, 0, MMSYSERR_NOTSUPPORTED, false},
        {"first parameter 2", 1, WODM_BT_A2DP_STREAM, 2, 0, MMSYSERR_INVALPARAM, false},
        {"second parameter set", 1, WODM_BT_A2DP_STREAM, 1, 1, MMSYSERR_INVALPARAM, false},
        {"past the list", 2, WODM_BT_A2DP_STREAM, 1, 0, MMSYSERR_BADDEVICEID, false},
        {"start", 1, WODM_BT_A2DP_STREAM, 1, 0, MMSYSERR_NOERROR, true},
        {"start again", 1, WODM_BT_A2DP_STREAM, 1, 0, MMSYSERR_NOERROR, true},
        {"stop", 1, WODM_BT_A2DP_STREAM, 0, 0, MMSYSERR_NOERROR, false},
    };
    // Sends one row's message, then compares both the answer and the resulting state, naming the
    // row on failure.
    auto run = [&](const Case& c) {
        EXPECT_EQ(waves_.Message(c.index, c.message, c.param1, c.param2), c.result) << c.what;
        EXPECT_EQ(stack_.streamingTo().has_value(), c.streaming) << c.what;
    };
    for (const Case& c : unpaired) run(c);
    // Pairing is the only change between the two tables, so the first row of one and the start row
    // of the other differ in nothing else.
    ASSERT_EQ(stack_.Pair(kStereo), 0u);
    for (const Case& c : paired) run(c);
    // With the radio off the output is gone.
    Radio(BTH_POWER_OFF);
    EXPECT_EQ(waves_.Message(1, WODM_BT_A2DP_STREAM, 1, 0),
              static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));
}

TEST_F(WaveDevicesTest, SpeakerphoneTogglesAndSets) {
    EXPECT_FALSE(waves_.speakerphone());
    waves_.ToggleSpeakerphone();
    EXPECT_TRUE(waves_.speakerphone());
    // Already on: setting it again must keep it on, where a toggle would turn it off.
    waves_.SetSpeakerphone(true);
    EXPECT_TRUE(waves_.speakerphone());
    waves_.ToggleSpeakerphone();
    EXPECT_FALSE(waves_.speakerphone());
}

}  // namespace
