// `handheld bt status`, `bt radio` and `bt fail` against a device served in the test process:
// the radio as JSON, switching it, making it fail, and the arguments the command refuses.
#include "tests/support/command_on_device.h"
#include "tests/support/scratch_folder.h"

#include <ce/bluetooth.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using handheldtest::Result;

// Runs the command line against a device served in this process. The test can therefore call the
// Bluetooth functions itself and compare what a program sees with what the command prints.
class BtCommand : public handheldtest::CommandOnDevice {
  protected:
    // The start of bt status: the radio's name and mode.
    std::string Radio() {
        std::string status = Ok({"bt", "status"});
        // Cuts the object off in the middle, so the expected texts below have no closing brace.
        // Without a speakerphone field the whole status would be returned and the comparison would
        // show it.
        return status.substr(0, status.find(",\"speakerphone\""));
    }
};

TEST_F(BtCommand, StatusFollowsTheRadio) {
    EXPECT_EQ(Radio(), "{\"radio\":\"on\",\"mode\":1");
    EXPECT_EQ(Ok({"bt", "radio", "off"}), "{\"radio\":\"off\",\"changed\":true}\n");
    EXPECT_EQ(Radio(), "{\"radio\":\"off\",\"mode\":0");
    // Switching to the mode the radio already has is a success that reports no change.
    EXPECT_EQ(Ok({"bt", "radio", "off"}), "{\"radio\":\"off\",\"changed\":false}\n");
    // The command and the device's programs see one radio.
    DWORD mode = 9;
    // The variable starts at 9, which is no radio mode, so the 0 compared below must have been
    // stored by this call.
    EXPECT_EQ(BthGetMode(&mode), ERROR_SUCCESS);
    EXPECT_EQ(mode, static_cast<DWORD>(BTH_POWER_OFF));
    ASSERT_EQ(BthSetMode(BTH_DISCOVERABLE), ERROR_SUCCESS);
    EXPECT_EQ(Radio(), "{\"radio\":\"discoverable\",\"mode\":2");
    // "on" stands for the connectable mode, so coming from discoverable it is a real change.
    EXPECT_EQ(Ok({"bt", "radio", "on"}), "{\"radio\":\"on\",\"changed\":true}\n");
}

TEST_F(BtCommand, FailedRadioRefusesToSwitchUntilCleared) {
    // Without --count the fault is armed with a count of 0, which means that it lasts until it is
    // cleared.
    EXPECT_EQ(Ok({"bt", "fail", "radio", "ERROR_NOT_READY"}),
              "{\"fail\":\"radio\",\"error\":21,\"count\":0}\n");
    // "on" is the mode the radio already has, and it must fail as well: the fault is met before
    // the modes are compared.
    for (const char* mode : {"off", "on"}) {
        Result r = Run({"bt", "radio", mode});
        EXPECT_NE(r.exitCode, 0) << mode;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find("ERROR_NOT_READY (21)"), std::string::npos) << r.err;
    }
    // Programs get the same error as the command, and the status below shows that none of the
    // attempts moved the mode.
    EXPECT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_NOT_READY);
    EXPECT_EQ(Radio(), "{\"radio\":\"on\",\"mode\":1");
    EXPECT_EQ(Ok({"bt", "fail", "clear"}), "{\"fail\":null}\n");
    EXPECT_EQ(Ok({"bt", "radio", "off"}), "{\"radio\":\"off\",\"changed\":true}\n");
}

TEST_F(BtCommand, CountedFailureByNumber) {
    // Errors are also taken as hex numbers: 0x1f is 31, ERROR_GEN_FAILURE. The count of 1 is used
    // up by the first switch, so the second one succeeds.
    EXPECT_EQ(Ok({"bt", "fail", "radio", "0x1f", "--count", "1"}),
              "{\"fail\":\"radio\",\"error\":31,\"count\":1}\n");
    EXPECT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_GEN_FAILURE);
    EXPECT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_SUCCESS);
    EXPECT_EQ(Radio(), "{\"radio\":\"off\",\"mode\":0");
}

// The near misses mark the limits: "On" shows that the words are case-sensitive, 4294967296 is the
// first number too large for 32 bits, and 0 is refused as an error or a count although the fault
// plan itself accepts both.
TEST_F(BtCommand, MalformedArgumentsAreRefusedBeforeTheDeviceIsTouched) {
    const std::vector<std::vector<std::string>> refused = {
        {"bt", "status", "now"},
        {"bt", "radio"},
        {"bt", "radio", "maybe"},
        {"bt", "radio", "On"},
        {"bt", "radio", "on", "off"},
        {"bt", "fail"},
        {"bt", "fail", "radio"},
        {"bt", "fail", "radio", "0"},
        {"bt", "fail", "radio", "-3"},
        {"bt", "fail", "radio", "21x"},
        {"bt", "fail", "radio", "ERROR_NOPE"},
        {"bt", "fail", "radio", "4294967296"},
        {"bt", "fail", "radio", "21", "--count", "0"},
        {"bt", "fail", "radio", "21", "--count"},
        {"bt", "fail", "modem", "21"},
        {"bt", "fail", "clear", "--count", "2"},
    };
    for (const auto& words : refused) {
        Result r = Run(words);
        std::string line;
        // The words are joined only to show in a failure message which command line was at fault.
        for (const auto& w : words) line += w + " ";
        EXPECT_EQ(r.exitCode, 2) << line;
        EXPECT_TRUE(r.out.empty()) << line << r.out;
        EXPECT_NE(r.err.find("handheld: "), std::string::npos) << line << r.err;
    }
    // Nothing reached the radio: it still switches and is still on.
    EXPECT_EQ(Ok({"bt", "radio", "on"}), "{\"radio\":\"on\",\"changed\":false}\n");
}

// No server is started for the scratch folder, so well-formed commands must fail with a message
// and print nothing on standard output.
TEST(BtCommandWithoutDevice, SaysThereIsNoDevice) {
    handheldtest::ScratchFolder scratch("bt-nodevice");
    ASSERT_TRUE(scratch.ok());
    for (const std::vector<std::string>& words : {std::vector<std::string>{"bt", "status"},
                                                  {"bt", "radio", "on"},
                                                  {"bt", "fail", "clear"}}) {
        Result r = handheldtest::RunHandheld(scratch.path(), scratch.path(), words);
        EXPECT_NE(r.exitCode, 0) << words[1];
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find("no device server"), std::string::npos) << r.err;
    }
}

}  // namespace
