// `handheld bt add/pair/unpair/range/connect/disconnect/disable-service`, `bt status` and
// `handheld sounds` against a device served in the test process, with this process playing the
// device program that uses the stack: a headset put around the handheld and paired from the
// command line, then probed, connected, streamed to and given an SCO link by the program, each
// step seen in `bt status`; and the arguments refused without touching the device.
#include "client/bluetooth/stack_device_drivers.h"
#include "protocol/codec.h"
#include "tests/support/command_on_device.h"
#include "tests/support/wave_images.h"

#include <ce/bluetooth.h>
#include <ce/registry.h>
#include <ce/wave.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

using handheldtest::Result;

// The same address that the program side passes as the number 0x00A0C61E2F3B.
const char* const kHeadset = "00A0C61E2F3B";

// Lets the test act from both sides on one device: the bt commands change what is around, and the
// driver calls stand for the program that uses the stack.
class BtStackCommand : public handheldtest::CommandOnDevice {
  protected:
    // bt status from "speakerphone" on (the radio's part is BtCommand's).
    std::string Stack() {
        std::string status = Ok({"bt", "status"});
        size_t from = status.find("\"speakerphone\"");
        // Puts a brace in front of the cut text so that it reads as a whole object again. If the
        // field is absent, the full status is returned and appears in the failure message.
        return from == std::string::npos ? status : "{" + status.substr(from);
    }
};

// One "BTD0:" request of the program.
DWORD Btd(DWORD code, BTD_BLOCK& block) {
    // The answer comes back in the block that carried the request, so no output buffer is passed.
    // The last error is read only after a failure, since a successful call need not reset it.
    return ce::drivers::StackDeviceControl(proto::kStackDevice, code, &block, sizeof block, nullptr,
                                           0, nullptr)
               ? 0
               : GetLastError();
}

// Each step depends on the one before: pairing allows the signal to be read, the connection gives
// the handle that the status must show, and the stream and the SCO link then run until the headset
// leaves the range.
TEST_F(BtStackCommand, AHeadsetPairedFromTheCommandLineIsUsedByAProgramStepByStep) {
    // The class is given in hex and shown in decimal below: 0x240404 is 2360324. The short names
    // hf and a2dp become the full service identifiers.
    EXPECT_EQ(Ok({"bt", "add", kHeadset, "Stereo Headset", "--class", "0x240404", "--services",
                  "hf,a2dp"}),
              "{\"added\":\"00A0C61E2F3B\"}\n");
    EXPECT_EQ(Ok({"bt", "pair", kHeadset}), "{\"paired\":\"00A0C61E2F3B\"}\n");
    HKEY key = nullptr;
    // Opened by the test itself, which shows that pairing from the command line wrote a key that
    // programs can see.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"software\\microsoft\\bluetooth\\device\\00A0C61E2F3B\\Services\\"
                            u"0000110B-0000-1000-8000-00805F9B34FB",
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Ends after authFails on purpose. This part stays the same while the connection fields that
    // follow it change, so each expected status adds its own ending.
    const std::string device =
        "{\"address\":\"00A0C61E2F3B\",\"name\":\"Stereo Headset\",\"class\":2360324,"
        "\"services\":[{\"service\":\"hf\",\"id\":\"0000111E-0000-1000-8000-00805F9B34FB\","
        "\"enabled\":true},{\"service\":\"a2dp\",\"id\":\"0000110B-0000-1000-8000-00805F9B34FB\","
        "\"enabled\":true}],\"paired\":true,\"inRange\":true,\"authFails\":false,";
    EXPECT_EQ(Stack(), "{\"speakerphone\":false,\"a2dp\":null,\"sco\":null,\"devices\":[" + device +
                           "\"connection\":null,\"scoConnection\":null}],\"connections\":[]}\n");

    // The program: in range, then a connection of its own, listed.
    BTD_BLOCK block{};
    block.device.address = 0x00A0C61E2F3B;
    ASSERT_EQ(Btd(IOCTL_BTD_READ_SIGNAL, block), 0u);
    ASSERT_EQ(Btd(IOCTL_BTD_CREATE_CONNECTION, block), 0u);
    // The server chooses the number, so the expected texts are built from the one it returned.
    const std::string handle = std::to_string(block.device.out.connection);
    WORD handles[5] = {};
    // The block is used again for a different request, so the address and handle of the last one
    // are wiped first.
    std::memset(&block, 0, sizeof block);
    block.list.capacity = 5;
    // The caller provides the array, and the capacity above must match its length of 5. The answer
    // fills it and gives the number of handles separately.
    block.list.array = handles;
    ASSERT_EQ(Btd(IOCTL_BTD_LIST_CONNECTION_HANDLES, block), 0u);
    EXPECT_EQ(block.listed.count, 1u);
    EXPECT_EQ(std::to_string(handles[0]), handle);
    EXPECT_EQ(Stack(), "{\"speakerphone\":false,\"a2dp\":null,\"sco\":null,\"devices\":[" + device +
                           "\"connection\":" + handle +
                           ",\"scoConnection\":null}],\"connections\":[{\"handle\":" + handle +
                           ",\"address\":\"00A0C61E2F3B\",\"sco\":false}]}\n");

    // Stereo on, then the SCO link.
    ASSERT_EQ(waveOutMessage(reinterpret_cast<HWAVEOUT>(1), WODM_BT_A2DP_STREAM, 1, 0),
              static_cast<MMRESULT>(MMSYSERR_NOERROR));
    // Streaming alone must not open an SCO link, hence the null beside the headset's address.
    EXPECT_NE(Stack().find("\"a2dp\":\"00A0C61E2F3B\",\"sco\":null"), std::string::npos);
    ASSERT_TRUE(ce::drivers::StackDeviceControl(proto::kAudioGateway, IOCTL_BAG_OPEN_AUDIO, nullptr,
                                                0, nullptr, 0, nullptr));
    const std::string both = Stack();
    EXPECT_NE(both.find("\"a2dp\":\"00A0C61E2F3B\",\"sco\":\"00A0C61E2F3B\""), std::string::npos)
        << both;
    // The closing bracket is part of the search, so the SCO link has to be the last entry in the
    // list of connections.
    EXPECT_NE(both.find("\"sco\":true}]"), std::string::npos) << both;

    // The headset walks out of range: everything on it stops.
    EXPECT_EQ(Ok({"bt", "range", kHeadset, "off"}),
              "{\"device\":\"00A0C61E2F3B\",\"inRange\":false}\n");
    // One range command ends the stream, the SCO link and the connection, without the program
    // closing any of them.
    EXPECT_NE(Stack().find("\"a2dp\":null,\"sco\":null"), std::string::npos);
    EXPECT_NE(Stack().find("\"connections\":[]"), std::string::npos);
}

// Plays the headset's side from the command line and looks at the status after each change.
TEST_F(BtStackCommand, HeadsetConnectsDisconnectsAndLosesAService) {
    Ok({"bt", "add", kHeadset, "Stereo Headset", "--services", "hf,a2dp"});
    Result refused = Run({"bt", "connect", kHeadset});
    // A command refused because of the device's state exits with 2, just like one with malformed
    // arguments.
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("not paired"), std::string::npos) << refused.err;
    Ok({"bt", "pair", kHeadset});
    EXPECT_EQ(Ok({"bt", "connect", kHeadset}), "{\"connected\":\"00A0C61E2F3B\"}\n");
    EXPECT_NE(Stack().find("\"sco\":false}]"), std::string::npos);
    EXPECT_EQ(Ok({"bt", "disconnect", kHeadset}), "{\"disconnected\":\"00A0C61E2F3B\"}\n");
    EXPECT_NE(Stack().find("\"connections\":[]"), std::string::npos);
    EXPECT_EQ(Ok({"bt", "disable-service", kHeadset, "a2dp"}),
              "{\"device\":\"00A0C61E2F3B\",\"disabled\":\"a2dp\"}\n");
    EXPECT_NE(Stack().find("\"service\":\"a2dp\",\"id\":\"0000110B-0000-1000-8000-00805F9B34FB\","
                           "\"enabled\":false"),
              std::string::npos);
    EXPECT_EQ(Ok({"bt", "unpair", kHeadset}), "{\"unpaired\":\"00A0C61E2F3B\"}\n");
    // The device is still listed after unpairing; it is only no longer paired.
    EXPECT_NE(Stack().find("\"paired\":false"), std::string::npos);
}

// Mixes malformed words with well-formed ones that the device's state rules out, such as an
// address already around or a service that this headset, added with hf only, does not offer.
// 0x1000000 is the first number that needs more than 24 bits.
TEST_F(BtStackCommand, BadArgumentsGiveOneLineAndChangeNothing) {
    Ok({"bt", "add", kHeadset, "Headset", "--services", "hf"});
    // The full status is kept, radio included, and compared at the end, so a change by any of the
    // refused commands would show.
    const std::string before = Ok({"bt", "status"});
    const struct {
        std::vector<std::string> words;
        const char* says;  // a piece of the one line on standard error
    } refused[] = {
        {{"bt", "add"}, "needs a device address"},
        {{"bt", "add", "00A0C61E2F3"}, "is not a device address"},
        {{"bt", "add", "00:A0:C6:1E:2F:3B", "X"}, "is not a device address"},
        {{"bt", "add", "0012A1B2C3D4"}, "needs: ADDR NAME"},
        {{"bt", "add", "0012A1B2C3D4", "X", "Y"}, "needs: ADDR NAME"},
        {{"bt", "add", "0012A1B2C3D4", "X", "--services", "hf,fm"}, "unknown service \"fm\""},
        {{"bt", "add", "0012A1B2C3D4", "X", "--class", "0x1000000"}, "not a 24-bit number"},
        {{"bt", "add", "0012A1B2C3D4", "X", "--loud"}, "needs: ADDR NAME"},
        {{"bt", "add", kHeadset, "Again"}, "already around"},
        {{"bt", "pair"}, "needs a device address"},
        {{"bt", "pair", "0012A1B2C3D4"}, "no device 0012A1B2C3D4"},
        {{"bt", "pair", kHeadset, "now"}, "takes only the address"},
        {{"bt", "unpair", "GGGGGGGGGGGG"}, "is not a device address"},
        {{"bt", "range", kHeadset}, "ADDR on|off"},
        {{"bt", "range", kHeadset, "maybe"}, "ADDR on|off"},
        {{"bt", "connect", "0012A1B2C3D4"}, "no device"},
        {{"bt", "disconnect"}, "needs a device address"},
        {{"bt", "disable-service", kHeadset}, "needs: ADDR SERVICE"},
        {{"bt", "disable-service", kHeadset, "fm"}, "unknown service"},
        {{"bt", "disable-service", kHeadset, "a2dp"}, "offers no service a2dp"},
        {{"bt", "disable-service", kHeadset, "hf,a2dp"}, "one service"},
        {{"bt", "fail", "pairing", "21"}, "handheld: "},
        {{"sounds", "all"}, "takes no arguments"},
    };
    for (const auto& r : refused) {
        Result result = Run(r.words);
        std::string line;
        for (const auto& w : r.words) line += w + " ";
        EXPECT_EQ(result.exitCode, 2) << line;
        EXPECT_TRUE(result.out.empty()) << line << result.out;
        EXPECT_NE(result.err.find(r.says), std::string::npos) << line << result.err;
        // Exactly one line break: the reason is given on a single line, with no usage text after
        // it.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << line;
    }
    EXPECT_EQ(Ok({"bt", "status"}), before);
}

// Faults are armed by the name of the operation they hit. The signal fault has a count and ends by
// itself; the connect fault has none and has to be cleared.
TEST_F(BtStackCommand, FaultsOfTheStackAreArmedAndClearedFromTheCommandLine) {
    Ok({"bt", "add", kHeadset, "Headset", "--services", "hf"});
    Ok({"bt", "pair", kHeadset});
    // The error is given by name and answered as its number, 1460.
    EXPECT_EQ(Ok({"bt", "fail", "signal", "ERROR_TIMEOUT", "--count", "1"}),
              "{\"fail\":\"signal\",\"error\":1460,\"count\":1}\n");
    BTD_BLOCK block{};
    block.device.address = 0x00A0C61E2F3B;
    EXPECT_EQ(Btd(IOCTL_BTD_READ_SIGNAL, block), static_cast<DWORD>(ERROR_TIMEOUT));
    // The same request again, with the address still in the block. The one armed failure has been
    // used, so it now succeeds.
    EXPECT_EQ(Btd(IOCTL_BTD_READ_SIGNAL, block), 0u);
    Ok({"bt", "fail", "connect", "ERROR_BUSY"});
    EXPECT_EQ(Btd(IOCTL_BTD_CREATE_CONNECTION, block), static_cast<DWORD>(ERROR_BUSY));
    Ok({"bt", "fail", "clear"});
    // Only the clearing lies between this call and the failed one before it, so the refusal came
    // from the fault and not from the device.
    EXPECT_EQ(Btd(IOCTL_BTD_CREATE_CONNECTION, block), 0u);
}

TEST_F(BtStackCommand, SoundsListsWhatTheProgramsPlayed) {
    EXPECT_EQ(Ok({"sounds"}), "{\"sounds\":[],\"dropped\":0}\n");
    // The last argument counts bytes of sound: 8000 samples a second at 2 bytes each make 16000
    // bytes a second, so 4000 bytes last 250 ms. With the 44 bytes of header the image is 4044
    // bytes, the size listed below.
    const wavetest::Bytes image = wavetest::PcmImage(1, 8000, 16, 4000);  // 250 ms
    // With SND_MEMORY the first argument is the image itself and not a file name, hence the cast.
    // With SND_ASYNC the call returns without waiting for the end, so the image has to outlive the
    // playing.
    ASSERT_TRUE(
        PlaySoundW(reinterpret_cast<LPCWSTR>(image.data()), nullptr, SND_MEMORY | SND_ASYNC));
    const std::string listed = Ok({"sounds"});
    // The time differs from run to run, so only its form is checked: a UTC time with milliseconds.
    EXPECT_TRUE(std::regex_search(
        listed, std::regex(R"(^\{"sounds":\[\{"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z",)")))
        << listed;
    EXPECT_NE(listed.find("\"size\":4044,\"sha256\":\""), std::string::npos) << listed;
    // The text runs to the end of the output, which shows that this is the last sound listed and
    // that none were dropped.
    EXPECT_NE(listed.find("\"channels\":1,\"rate\":8000,\"bits\":16,\"durationMs\":250,"
                          "\"heard\":false}],\"dropped\":0}\n"),
              std::string::npos)
        << listed;
}

}  // namespace
