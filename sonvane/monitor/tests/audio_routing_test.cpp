// The stereo and mono switches against the device's Bluetooth stack: streaming and the SCO link
// follow them, and they fail where the platform offers no path (no headset, radio off).
#include "monitor_fixture.h"

#include "audio_routing.h"

#include <ce/bluetooth.h>

using namespace monitortest;

namespace {

constexpr uint64_t kStereo = 0x00A0C61E2F3B;
constexpr uint64_t kHandsfree = 0x001122334455;

class AudioRouting : public MonitorTest {};

TEST_F(AudioRouting, StereoSwitchStartsAndStopsStreaming) {
    AddHeadset(kStereo, u"Stereo", {ce::kHandsfreeServiceId, ce::kAudioSinkServiceId});
    EXPECT_EQ(CO_SetA2DP(1), 1);
    EXPECT_EQ(Stack().streamingTo, std::optional<uint64_t>(kStereo));
    EXPECT_EQ(CO_SetA2DP(0), 1);
    EXPECT_FALSE(Stack().streamingTo.has_value());
}

TEST_F(AudioRouting, StereoSwitchFailsWithoutAHeadsetOrWithTheRadioOff) {
    EXPECT_EQ(CO_SetA2DP(1), 0);  // the output is there, but no headset to stream to
    AddHeadset(kStereo, u"Stereo", {ce::kAudioSinkServiceId});
    ASSERT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_SUCCESS);
    // With the radio off only "Audio Output" is left, which does not make the switch succeed.
    EXPECT_EQ(CO_SetA2DP(1), 0);
    EXPECT_FALSE(Stack().streamingTo.has_value());
}

TEST_F(AudioRouting, MonoSwitchOpensAndClosesTheGatewaysLink) {
    AddHeadset(kHandsfree, u"Mono", {ce::kHandsfreeServiceId});
    EXPECT_EQ(CO_SetMono(1), 1);
    EXPECT_EQ(Stack().scoWith, std::optional<uint64_t>(kHandsfree));
    EXPECT_EQ(CO_SetMono(0), 1);
    EXPECT_FALSE(Stack().scoWith.has_value());
}

TEST_F(AudioRouting, MonoSwitchAnswersWhatTheGatewayReports) {
    EXPECT_EQ(CO_SetMono(1), 0);  // no hands-free device in range
    EXPECT_EQ(CO_SetMono(0), 1);  // nothing to close: the gateway says the state holds
    AddHeadset(kHandsfree, u"Mono", {ce::kHandsfreeServiceId}, /*inRange=*/false);
    EXPECT_EQ(CO_SetMono(1), 0);
}

}  // namespace
