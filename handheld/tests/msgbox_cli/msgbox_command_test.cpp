// `handheld msgbox`, `msgbox answer` and `wait msgbox` on a running device, with a device
// program that shows one box and writes the button it got; and a platform program started,
// found and listed through the same command.
#include <gtest/gtest.h>

#include "tests/support/handheld_runner.h"
#include "tests/support/scratch_folder.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string& kHandheld = handheldtest::kHandheldBinary;
const std::string kHelper = SONVANE_BINARY_DIR "/handheld/tests/msgbox_cli/msgbox_helper.exe";
const std::string kBonding = SONVANE_BINARY_DIR "/handheld/programs/bthbond.exe";
// Generous: programs start slowly under the sanitizers on a busy machine.
const std::string kPatience = "20000";

using handheldtest::Quote;
using handheldtest::ReadFile;
using Result = handheldtest::Result;

// One device serves the whole suite. SetUpTestSuite starts it in a scratch folder, and each test
// drives it by running the command through Run. What one test leaves behind, such as an open box
// or a result file, is therefore visible to the next, so StartHelper and HelperResult clear up
// around every box.
class MsgBoxCommand : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        scratch_ = std::make_unique<handheldtest::ScratchFolder>("msgbox-test");
        ASSERT_TRUE(scratch_->ok());
        work_ = scratch_->path();
        root_ = work_ / "device";
        Result started = Run({"run", "--headless", "--bare"});
        ASSERT_EQ(started.exitCode, 0) << started.err;
        // The device's file tree lies under fs, so \Windows\msgbox_helper.exe on the device is the
        // file copied to fs/Windows here.
        fs::create_directories(root_ / "fs" / "Windows");
        fs::copy_file(kHelper, root_ / "fs" / "Windows" / "msgbox_helper.exe");
        fs::copy_file(kBonding, root_ / "fs" / "Windows" / "bthbond.exe");
    }
    static void TearDownTestSuite() {
        // The device works inside the scratch folder, so it is stopped before the folder object
        // goes.
        Run({"stop"});
        scratch_.reset();
    }
    // A failed ASSERT in SetUpTestSuite leaves only that function. This check stops a test at once
    // when the device has no socket.
    void SetUp() override { ASSERT_TRUE(fs::exists(root_ / "device.sock")) << "no device"; }

    // Static because the suite's setup and teardown call it when no test object exists.
    static Result Run(const std::vector<std::string>& words) {
        return handheldtest::RunHandheld(root_, work_, words);
    }

    // Starts the helper with a box of this mode; the handle of its owner window as text.
    std::string StartHelper(const std::string& mode) {
        // Without this, the wait in HelperResult would be met by the file of the case before.
        // Removing a file that does not exist is no error.
        fs::remove(root_ / "fs" / "msgbox_result.txt");
        Result started = Run({"start", "\\Windows\\msgbox_helper.exe", mode});
        EXPECT_EQ(started.exitCode, 0) << started.err;
        Result owner = Run({"wait", "window", "msgbox.Owner", "--timeout", kPatience});
        EXPECT_EQ(owner.exitCode, 0) << owner.err;
        // {"window":N}
        size_t colon = owner.out.find(':');
        // For {"window":42} the colon is at 9 and the brace at 12, so two characters from 10 are
        // taken: "42". Output without both marks gives "?", which fails the caller's comparison
        // with the box's JSON.
        size_t close = owner.out.find('}');
        if (colon == std::string::npos || close == std::string::npos) return "?";
        return owner.out.substr(colon + 1, close - colon - 1);
    }

    // The button the helper's MessageBoxW returned, once it has written it.
    std::string HelperResult() {
        Result waited = Run({"wait", "file", "\\msgbox_result.txt", "--timeout", kPatience});
        EXPECT_EQ(waited.exitCode, 0) << waited.err;
        // The next StartHelper waits for a window of this same class, so the old one must be gone
        // or it would be taken for the new one.
        Result gone = Run({"wait", "gone", "msgbox.Owner", "--timeout", kPatience});
        EXPECT_EQ(gone.exitCode, 0) << gone.err;
        return ReadFile(root_ / "fs" / "msgbox_result.txt");
    }

    static std::unique_ptr<handheldtest::ScratchFolder> scratch_;
    static fs::path work_;
    static fs::path root_;
};

std::unique_ptr<handheldtest::ScratchFolder> MsgBoxCommand::scratch_;
fs::path MsgBoxCommand::work_;
fs::path MsgBoxCommand::root_;

TEST_F(MsgBoxCommand, WithNoBoxOpenThereIsNothingToReadOrAnswer) {
    // Reading with no box open succeeds and prints null; answering with none open is an error.
    Result shown = Run({"msgbox"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out, "null\n");

    Result answered = Run({"msgbox", "answer", "ok"});
    EXPECT_NE(answered.exitCode, 0);
    EXPECT_NE(answered.err.find("no message box is open"), std::string::npos) << answered.err;

    // The timeout is the expected outcome here, so it is short instead of kPatience.
    Result waited = Run({"wait", "msgbox", "--timeout", "100"});
    EXPECT_NE(waited.exitCode, 0);
    EXPECT_NE(waited.err.find("timed out"), std::string::npos) << waited.err;
}

TEST_F(MsgBoxCommand, BadArgumentsAreRefused) {
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"msgbox", "extra"},
             {"msgbox", "answer"},
             {"msgbox", "answer", "maybe"},
             {"msgbox", "answer", "cancel"},
             {"msgbox", "answer", "yes", "no"},
             {"wait", "msgbox", "--timeout"},
             {"wait", "msgbox", "--timeout", "-5"},
             {"wait", "msgbox", "--timeout", "12ms"},
             {"wait", "msgbox", "now"},
         }) {
        // A refused command must keep standard output empty and give its reason on standard error.
        // The last word of the row identifies it in a failure.
        Result result = Run(words);
        EXPECT_NE(result.exitCode, 0) << words.back();
        EXPECT_EQ(result.out, "") << words.back();
        EXPECT_FALSE(result.err.empty()) << words.back();
    }
}

TEST_F(MsgBoxCommand, BoxesAreReadAsJsonAndAnsweredWithTheirButtons) {
    // The mode goes to the helper and selects its box. "yesno" appears twice so that both of its
    // buttons are pressed; wrongAnswer is a valid word for a button this box lacks.
    struct Case {
        const char* mode;
        std::string json;  // with OWNER standing for the owner window's handle
        const char* wrongAnswer;
        const char* answer;
        const char* result;  // what MessageBoxW returned: IDOK 1, IDYES 6, IDNO 7
    } cases[] = {
        {"yesno",
         R"({"caption":"Confirm","text":"Switch \"stereo\" on?\nNow","buttons":["yes","no"],)"
         R"("icon":"question","owner":OWNER})",
         "ok", "yes", "6\n"},
        {"yesno",
         R"({"caption":"Confirm","text":"Switch \"stereo\" on?\nNow","buttons":["yes","no"],)"
         R"("icon":"question","owner":OWNER})",
         "ok", "no", "7\n"},
        {"ok",
         R"({"caption":"Note","text":"Done","buttons":["ok"],"icon":"information","owner":OWNER})",
         "yes", "ok", "1\n"},
        {"error",
         R"({"caption":"Failure","text":"It broke","buttons":["ok"],"icon":"error","owner":OWNER})",
         "no", "ok", "1\n"},
        {"plain",
         R"({"caption":"Plain","text":"No icon","buttons":["ok"],"icon":"none","owner":OWNER})",
         "yes", "ok", "1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " answered " + c.answer);
        std::string owner = StartHelper(c.mode);
        std::string expected = c.json;
        // The search is case sensitive, so the key "owner" is passed over and only the marker's
        // five letters are replaced. Every row needs the marker, since replace throws when find
        // returns npos.
        expected.replace(expected.find("OWNER"), 5, owner);

        // StartHelper has only seen the owner window, and the box may open later. This wait makes
        // sure it is there before it is read and answered.
        Result waited = Run({"wait", "msgbox", "--timeout", kPatience});
        ASSERT_EQ(waited.exitCode, 0) << waited.err;
        EXPECT_EQ(waited.out, expected + "\n");
        Result shown = Run({"msgbox"});
        EXPECT_EQ(shown.out, expected + "\n");

        Result wrong = Run({"msgbox", "answer", c.wrongAnswer});
        EXPECT_NE(wrong.exitCode, 0);
        EXPECT_NE(wrong.err.find(std::string("has no ") + c.wrongAnswer + " button"),
                  std::string::npos)
            << wrong.err;
        // A refused answer leaves the box open.
        EXPECT_EQ(Run({"msgbox"}).out, expected + "\n");

        Result answered = Run({"msgbox", "answer", c.answer});
        EXPECT_EQ(answered.exitCode, 0) << answered.err;
        EXPECT_EQ(answered.out, std::string("{\"answered\":\"") + c.answer + "\"}\n");
        // The command returns once the box has closed.
        EXPECT_EQ(Run({"msgbox"}).out, "null\n");
        // This value comes from the helper, so it shows that the button reached MessageBoxW's
        // caller and not just the command's output. It also sees the helper's window gone before
        // the next case starts.
        EXPECT_EQ(HelperResult(), c.result);
    }
}

TEST_F(MsgBoxCommand, PlatformProgramIsStartedFoundListedAndShowsItsPage) {
    Result started = Run({"start", "\\Windows\\bthbond.exe"});
    // This must stop the test on failure: the pid is cut out from position 7, just after {"pid":,
    // and substr throws when the output is shorter than that. {"pid":42} gives "42".
    ASSERT_EQ(started.exitCode, 0) << started.err;
    // {"pid":N}
    std::string pid = started.out.substr(7, started.out.find('}') - 7);

    Result window =
        Run({"wait", "window", "ce.BluetoothSettings", "Bluetooth", "--timeout", kPatience});
    EXPECT_EQ(window.exitCode, 0) << window.err;

    Result ps = Run({"ps"});
    // The four backslashes in the source are two in the output, which is one backslash escaped in
    // JSON. The comma after the pid keeps 42 from matching 421.
    EXPECT_NE(ps.out.find("{\"pid\":" + pid + ",\"program\":\"\\\\Windows\\\\bthbond.exe\""),
              std::string::npos)
        << ps.out;

    // The page text is the window text of the program's body window.
    Result windows = Run({"windows"});
    // The record is cut from the match to its closing brace, so the pid looked for below belongs
    // to this window and not to another in the list.
    size_t body = windows.out.find(R"("class":"ce.ProgramText","title":"No devices in range")");
    ASSERT_NE(body, std::string::npos) << windows.out;
    std::string record = windows.out.substr(body, windows.out.find('}', body) - body);
    EXPECT_NE(record.find(":" + pid + ","), std::string::npos) << record;
}

}  // namespace
