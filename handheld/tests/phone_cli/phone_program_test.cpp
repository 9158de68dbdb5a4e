// The phone on a running device, from both ends: a device program of its own process follows a
// call that `handheld phone incoming` starts and `phone remote-hangup` ends, answers it and sends
// its caller a text that `phone outbox` lists; on the `nophone` profile a program finds no line.
#include <gtest/gtest.h>

#include "tests/support/handheld_runner.h"
#include "tests/support/scratch_folder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using handheldtest::ReadFile;
using handheldtest::Result;

const std::string kHelper = SONVANE_BINARY_DIR "/handheld/tests/phone_cli/phone_helper.exe";
// Generous: programs start slowly under the sanitizers on a busy machine.
const std::string kPatience = "30000";

// A fresh device with the phone helper in its \Windows folder, stopped at the end.
class PhoneProgram : public ::testing::Test {
  protected:
    void TearDown() override {
        if (!root_.empty()) Run({"stop"});
    }

    void StartDevice(const std::string& profile) {
        ASSERT_TRUE(scratch_.ok());
        root_ = scratch_.path() / "device";
        Result started = Run({"run", "--headless", "--bare", "--profile", profile});
        ASSERT_EQ(started.exitCode, 0) << started.err;
        fs::create_directories(root_ / "fs" / "Windows");
        fs::copy_file(kHelper, root_ / "fs" / "Windows" / "phone_helper.exe");
    }
    Result Run(const std::vector<std::string>& words) {
        return handheldtest::RunHandheld(root_, scratch_.path(), words);
    }
    std::string Ok(const std::vector<std::string>& words) {
        Result result = Run(words);
        EXPECT_EQ(result.exitCode, 0) << words.at(0) << " " << words.at(1) << ": " << result.err;
        return result.out;
    }
    // Waits until the program has written the device file, then reads it.
    std::string WaitFor(const std::string& name) {
        Ok({"wait", "file", "\\" + name, "--timeout", kPatience});
        return ReadFile(root_ / "fs" / name);
    }

    handheldtest::ScratchFolder scratch_{"phone-program-test"};
    fs::path root_;
};

TEST_F(PhoneProgram, FollowsAndAnswersACallTheNetworkStartsAndEnds) {
    StartDevice("qvga");
    Ok({"start", "\\Windows\\phone_helper.exe", "follow"});
    EXPECT_EQ(WaitFor("phone_ready.txt"), "ready\n");

    Ok({"phone", "incoming", "+15551234"});
    EXPECT_EQ(WaitFor("phone_connected.txt"), "connected\n");
    const std::string status = Ok({"phone", "status"});
    EXPECT_NE(status.find("\"state\":\"connected\",\"number\":\"+15551234\""), std::string::npos)
        << status;
    const std::string outbox = Ok({"phone", "outbox"});
    EXPECT_NE(outbox.find("\"to\":\"+15551234\""), std::string::npos) << outbox;
    EXPECT_NE(outbox.find("\"text\":\"Call you back\""), std::string::npos) << outbox;

    Ok({"phone", "remote-hangup"});
    EXPECT_EQ(WaitFor("phone_result.txt"),
              "OFFERING +15551234\n"
              "CONNECTED\n"
              "REPLY answer 0\n"
              "SMS 0\n"
              "DISCONNECTED 1\n"  // LINEDISCONNECTMODE_NORMAL
              "IDLE\n"
              "DEALLOCATE 0\n");
}

TEST_F(PhoneProgram, ADeviceWithoutAPhoneModuleHasNoLine) {
    StartDevice("nophone");
    Ok({"start", "\\Windows\\phone_helper.exe", "count"});
    EXPECT_EQ(WaitFor("phone_result.txt"), "devices 0\n");
}

}  // namespace
