// Crash-safe replacement: the new content replaces the old whole, and the temporary files of
// saves that were cut short are removed by the next save of the same file, while a save still
// in progress in a running process keeps its own.
#include "file_replace.h"
#include "temp_device.h"

#include <ce/files.h>
#include <ce/threads.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char16_t kFolder[] = u"\\Program Files\\App";
constexpr char16_t kTarget[] = u"\\Program Files\\App\\config.dat";

class FileReplaceTest : public TempDevice {
  protected:
    void SetUp() override {
        TempDevice::SetUp();
        std::filesystem::create_directories(Host(kFolder));
    }

    bool Save(const std::string& bytes) {
        return ReplaceFileContents(kTarget, bytes.data(), bytes.size(), 0);
    }

    // The names in the folder other than the target, in name order.
    std::vector<std::string> OtherNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Host(kFolder))) {
            std::string name = entry.path().filename().string();
            if (name != "config.dat") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FileReplaceTest, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(Save("first content"));
    ASSERT_TRUE(Save("second"));
    EXPECT_EQ(ReadFile(kTarget), "second");
    EXPECT_TRUE(OtherNames().empty());
}

TEST_F(FileReplaceTest, TheNextSaveRemovesWhatInterruptedSavesLeft) {
    const std::string self = std::to_string(GetCurrentProcessId());
    // Process ids above the largest a host gives can never run.
    const std::vector<std::string> leftovers = {
        "config.dat.4294967295.00112233445566ff.tmp",  // its writer is gone
        "config.dat.0123456789abcdef.tmp",             // written before names carried the id
        "CONFIG.DAT.4294967294.aaaaaaaaaaaaaaaa.tmp",  // device names ignore case
    };
    const std::vector<std::string> kept = {
        "config.dat." + self + ".0000000000000001.tmp",  // a save of this process, in progress
        "config.dat.notes.tmp",                          // not a temporary name of ours
        "config.dat.12.0000000000000001.txt",
        "config.dat.12.000000000000001.tmp",  // one hex digit short
        "config.dat.x1.0000000000000001.tmp",
        "shell.dat.4294967295.00112233445566ff.tmp",  // another file's
    };
    for (const auto& name : leftovers)
        WriteFile(u"\\Program Files\\App\\" + ce::FromUtf8(name), "x");
    for (const auto& name : kept) WriteFile(u"\\Program Files\\App\\" + ce::FromUtf8(name), "x");

    ASSERT_TRUE(Save("saved"));
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(OtherNames(), expected);
    EXPECT_EQ(ReadFile(kTarget), "saved");
}

}  // namespace
