// The `handheld` command on a temporary device: create, reg get/set/import/export and log, and
// the refusals for bad input. Runs the built binary as a user or a test script would.
#include <gtest/gtest.h>

#include "tests/support/handheld_runner.h"
#include "tests/support/scratch_folder.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives the built command from outside and judges it by its exit code, its output and the files
// it leaves. Each test has a scratch folder, with the device in a subfolder that does not exist
// until the test makes it. State passes from one call to the next through that device folder, so a
// value set by one run and read by a later one proves that it was stored.
const std::string& kHandheld = handheldtest::kHandheldBinary;

using handheldtest::Quote;
using handheldtest::ReadFile;
using Result = handheldtest::Result;

class HandheldCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kHandheld)) << "build the handheld target first: " << kHandheld;
        ASSERT_TRUE(scratch_.ok());
    }

    // Runs [environment] handheld --root ROOT words...
    Result Run(const std::vector<std::string>& words, const fs::path& root = {},
               const std::string& environment = {}) {
        // An empty root stands for the fixture's own device. A test that passes an environment has
        // to spell out root_ as well, since the root comes before it.
        return handheldtest::RunHandheld(root.empty() ? root_ : root, work_, words, environment);
    }

    // For tests that need a device but do not examine its creation. A failed assertion here
    // returns from this helper only; the calling test goes on without a device.
    void Create() {
        Result made = Run({"create"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    handheldtest::ScratchFolder scratch_{"cli-test"};
    // Members are initialised in the order they are declared, so scratch_ has to stay above work_,
    // and work_ above root_.
    const fs::path work_ = scratch_.path();
    const fs::path root_ = work_ / "device";
};

TEST_F(HandheldCommand, CreateLaysOutADevice) {
    Result made = Run({"create"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // Without --profile the device gets qvga. The root goes into the expected JSON as it is, which
    // holds as long as the scratch path has no quote or backslash to escape.
    EXPECT_EQ(made.out, "{\"root\":\"" + root_.string() + "\",\"profile\":\"qvga\"}\n");
    for (const char* folder : {"Windows", "Program Files", "My Documents", "Temp"}) {
        EXPECT_TRUE(fs::is_directory(root_ / "fs" / folder)) << folder;
    }
    EXPECT_EQ(ReadFile(root_ / "device.ini"), ReadFile(SONVANE_DATA_DIR "/profiles/qvga.ini"));
    EXPECT_TRUE(fs::exists(root_ / "registry.db"));

    // An empty value name asks for the key's default value. This call and the next also spell the
    // root key both ways, short and in full.
    Result today = Run({"reg", "get", "HKCU\\Software\\Microsoft\\Today\\Keys\\113", ""});
    EXPECT_EQ(today.out, "{\"type\":\"REG_SZ\",\"value\":\"Contacts\"}\n") << today.err;
    Result open =
        Run({"reg", "get", "HKEY_CURRENT_USER\\Software\\Microsoft\\Today\\Keys\\113", "Open"});
    EXPECT_EQ(open.out, "{\"type\":\"REG_SZ\",\"value\":\":MSCONTACTS\"}\n") << open.err;
    Result ring = Run({"reg", "get", "HKCU\\ControlPanel\\Sounds\\RingTone0", "Sound"});
    EXPECT_EQ(ring.exitCode, 0) << ring.err;

    // A second create on the same root is refused and leaves the device as it was.
    Run({"reg", "set", "HKLM\\Software\\Mark", "kept", "dword", "1"});
    Result again = Run({"create"});
    EXPECT_NE(again.exitCode, 0);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
    // The value set before the refused create is still there, which it would not be had the
    // registry been made anew.
    EXPECT_EQ(Run({"reg", "get", "HKLM\\Software\\Mark", "kept"}).exitCode, 0);
}

TEST_F(HandheldCommand, CreateWithAnotherProfile) {
    fs::create_directories(root_);  // an empty folder may become a device
    Result made = Run({"create", "--profile", "smartphone"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(ReadFile(root_ / "device.ini"),
              ReadFile(SONVANE_DATA_DIR "/profiles/smartphone.ini"));
    // Not a Pocket PC: the hardware key assignment lives under Home.
    Result home = Run({"reg", "get", "HKCU\\Software\\Microsoft\\Home\\Keys\\113", "Open"});
    EXPECT_EQ(home.out, "{\"type\":\"REG_SZ\",\"value\":\":MSCONTACTS\"}\n") << home.err;
}

TEST_F(HandheldCommand, ProfilesComeFromTheDataFolderOfTheEnvironment) {
    fs::path data = work_ / "data";
    fs::create_directories(data / "profiles");
    // Each temporary stream closes at the end of its statement, so the file is complete before the
    // command reads it.
    std::ofstream(data / "profiles" / "tiny.ini") << "[screen]\nwidth=120\nheight=160\n";
    std::ofstream(data / "profiles" / "broken.ini") << "[screen]\nwidth=wide\n";
    const std::string environment = "HANDHELD_DATA_DIR=" + Quote(data.string());

    Result broken = Run({"create", "--profile", "broken"}, root_, environment);
    EXPECT_NE(broken.exitCode, 0);
    EXPECT_NE(broken.err.find("broken"), std::string::npos) << broken.err;
    // The create with tiny further down uses this same root and would be refused if a failed one
    // had left a device behind.
    EXPECT_FALSE(fs::exists(root_ / "device.ini"));
    // The built-in profiles are not looked for elsewhere.
    EXPECT_NE(Run({"create", "--profile", "qvga"}, root_, environment).exitCode, 0);

    Result made = Run({"create", "--profile", "tiny"}, root_, environment);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(ReadFile(root_ / "device.ini"), "[screen]\nwidth=120\nheight=160\n");
}

TEST_F(HandheldCommand, RegSetThenGet) {
    Create();
    struct Case {
        std::vector<std::string> set;  // VALUE TYPE DATA...
        std::string shown;             // the "type" and "value" members
    };
    // The expected text is JSON, so its escapes come on top of those of C++: the single backslash
    // before Sonvane is printed as two and written here as four. Numbers show as unsigned,
    // 0xFFFFFFFF as 4294967295, and binary data as bare lower-case digits, 00,7f,FF as 007fff.
    const std::vector<Case> cases = {
        {{"EnableDebug", "dword", "15"}, "\"type\":\"REG_DWORD\",\"value\":15"},
        {{"Hex", "dword", "0xFFFFFFFF"}, "\"type\":\"REG_DWORD\",\"value\":4294967295"},
        {{"InstallPath", "sz", "\\Program Files\\Sonvane"},
         "\"type\":\"REG_SZ\",\"value\":\"\\\\Program Files\\\\Sonvane\""},
        {{"Quoted", "sz", "say \"hé\""}, "\"type\":\"REG_SZ\",\"value\":\"say \\\"hé\\\"\""},
        {{"Empty", "sz", ""}, "\"type\":\"REG_SZ\",\"value\":\"\""},
        {{"Path", "expand_sz", "%windir%"}, "\"type\":\"REG_EXPAND_SZ\",\"value\":\"%windir%\""},
        {{"List", "multi_sz", "one", "two"},
         "\"type\":\"REG_MULTI_SZ\",\"value\":[\"one\",\"two\"]"},
        {{"Blob", "binary", "00,7f,FF"}, "\"type\":\"REG_BINARY\",\"value\":\"007fff\""},
        {{"", "sz", "default"}, "\"type\":\"REG_SZ\",\"value\":\"default\""},
    };
    const std::string key = "HKLM\\Software\\Kavrel\\Sonvane";
    for (const Case& c : cases) {
        std::vector<std::string> words = {"reg", "set", key};
        words.insert(words.end(), c.set.begin(), c.set.end());
        Result set = Run(words);
        ASSERT_EQ(set.exitCode, 0) << set.err;
        // Reading back under another spelling shows that key names ignore case. The first word of
        // each row is the value name, empty for the default value.
        Result get = Run({"reg", "get", "hklm\\software\\KAVREL\\sonvane", c.set[0]});
        EXPECT_EQ(get.out, "{" + c.shown + "}\n") << c.set[0] << " " << get.err;
    }
    // Without a value name the command lists the key. Kavrel was never set itself; it exists as
    // the parent of Sonvane, hence no values and one subkey.
    Result whole = Run({"reg", "get", "HKLM\\Software\\Kavrel"});
    EXPECT_EQ(whole.out,
              "{\"key\":\"HKEY_LOCAL_MACHINE\\\\Software\\\\Kavrel\",\"values\":[],\"subkeys\":["
              "\"Sonvane\"]}\n");
}

TEST_F(HandheldCommand, ImportAndExport) {
    Create();
    fs::path file = work_ / "keys.reg";
    std::ofstream(file)
        << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Kavrel\\Sonvane]\n"
           "\"InstallPath\"=\"\\\\Program Files\\\\Sonvane\"\n\"Animations\"=dword:00000001\n";
    Result imported = Run({"reg", "import", file.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(Run({"reg", "get", "HKLM\\Software\\Kavrel\\Sonvane", "Animations"}).out,
              "{\"type\":\"REG_DWORD\",\"value\":1}\n");

    Result exported = Run({"reg", "export"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // Searched for rather than compared whole, because a new device's registry already holds other
    // keys, such as the hardware key assignments.
    EXPECT_NE(
        exported.out.find(
            "[HKEY_LOCAL_MACHINE\\Software\\Kavrel\\Sonvane]\n"
            "\"InstallPath\"=\"\\\\Program Files\\\\Sonvane\"\n\"Animations\"=dword:00000001\n"),
        std::string::npos)
        << exported.out;

    // The export seeds another device with the same registry.
    fs::path copy = work_ / "export.reg";
    std::ofstream(copy) << exported.out;
    // Importing into an empty folder needs no create. Comparing the two exports whole then shows
    // any key or value that was lost, added or moved on the way.
    fs::path second = work_ / "second";
    fs::create_directories(second);
    ASSERT_EQ(Run({"reg", "import", copy.string()}, second).exitCode, 0);
    EXPECT_EQ(Run({"reg", "export"}, second).out, exported.out);

    // A broken file names its line and changes nothing.
    fs::path broken = work_ / "broken.reg";
    std::ofstream(broken) << "REGEDIT4\n[HKLM\\Software\\New]\n\"a\"=dword:1\n\"b\"=word:2\n";
    Result failed = Run({"reg", "import", broken.string()});
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_NE(failed.err.find("line 4"), std::string::npos) << failed.err;
    EXPECT_NE(Run({"reg", "get", "HKLM\\Software\\New"}).exitCode, 0);
}

TEST_F(HandheldCommand, LogPrintsTheDeviceFile) {
    Create();
    const std::string lines =
        "[ 9: 5: 7_12.000MB_0.000MB] --- RefreshContent\n[ 9: 5: 8_12.000MB_0.000MB] ünï\n";
    // Written straight into the host folder that holds the device's files. The last word is not
    // ASCII, so the command has to pass its bytes through unchanged.
    std::ofstream(root_ / "fs" / "SV_Monitor.txt", std::ios::binary) << lines;
    Result log = Run({"log", "SV_Monitor.txt"});
    EXPECT_EQ(log.exitCode, 0) << log.err;
    EXPECT_EQ(log.out, lines);
    EXPECT_EQ(Run({"log", "sv_monitor.TXT"}).out, lines);  // device names ignore case
}

TEST_F(HandheldCommand, BadInputIsRefused) {
    Create();
    // A file outside fs/ that a name climbing out would reach.
    std::ofstream(root_ / "secret.txt") << "outside";
    // Many rows sit just past what is accepted: 4294967296 is one more than a DWORD holds, 0x has
    // no digits, and 123 leaves half a byte over. The names given to log try both kinds of slash
    // and a climb that starts inside an existing folder.
    const std::vector<std::vector<std::string>> cases = {
        {"create", "--profile", "nope"},
        {"create", "--profile", "../profiles/qvga"},
        {"reg", "set", "HKLM\\Software\\X", "v", "dword", "-1"},
        {"reg", "set", "HKLM\\Software\\X", "v", "dword", "4294967296"},
        {"reg", "set", "HKLM\\Software\\X", "v", "dword", "12abc"},
        {"reg", "set", "HKLM\\Software\\X", "v", "dword", "0x"},
        {"reg", "set", "HKLM\\Software\\X", "v", "dword", "0x0x5"},
        {"reg", "set", "HKLM\\Software\\X", "v", "dword", "+5"},
        {"reg", "set", "HKLM\\Software\\X", "v", "dword", ""},
        {"reg", "set", "HKLM\\Software\\X", "v", "binary", "0g"},
        {"reg", "set", "HKLM\\Software\\X", "v", "binary", "123"},
        {"reg", "set", "HKLM\\Software\\X", "v", "qword", "1"},
        {"reg", "set", "NOWHERE\\Software\\X", "v", "dword", "1"},
        {"reg", "set", "HKLM\\Software\\X", "v", "dword"},
        {"reg", "get", "HKLM\\Software\\Missing"},
        {"reg", "get", "HKLM\\Software", "missing"},
        {"reg", "import", "/no/such/file.reg"},
        {"log", "Missing.txt"},
        {"log", ".."},
        {"log", "..\\secret.txt"},
        {"log", "../secret.txt"},
        {"log", "Temp\\..\\..\\secret.txt"},
        {"log", ""},
    };
    for (const auto& words : cases) {
        std::string shown;
        for (const auto& w : words) shown += " [" + w + "]";
        Result result = Run(words);
        EXPECT_NE(result.exitCode, 0) << shown;
        EXPECT_EQ(result.out, "") << shown;
        // Searching backwards from position 0 can match only at the very start, so this asks for
        // the prefix itself. The empty output required above also shows that no text of secret.txt
        // was printed.
        EXPECT_EQ(result.err.rfind("handheld: ", 0), 0u) << shown << " -> " << result.err;
    }
    EXPECT_EQ(Run({"reg", "get", "HKLM\\Software\\X"}).exitCode, 2);  // nothing was set

    // Registry commands need a device.
    Result none = Run({"reg", "export"}, work_ / "nothing-here");
    EXPECT_NE(none.exitCode, 0);
    EXPECT_NE(none.err.find("no device"), std::string::npos) << none.err;
    EXPECT_FALSE(fs::exists(work_ / "nothing-here"));
}

}  // namespace
