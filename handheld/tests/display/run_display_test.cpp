// `handheld run` without --headless where the session has no display: one notice, and the
// device runs on as if --headless had been given.
#include <gtest/gtest.h>

#include "tests/support/handheld_runner.h"
#include "tests/support/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class RunWithoutDisplay : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(scratch_.ok()); }
    void TearDown() override { Run({"stop"}); }
    handheldtest::Result Run(const std::vector<std::string>& words) {
        return handheldtest::RunHandheld(root_, work_, words,
                                         "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    }
    handheldtest::ScratchFolder scratch_{"display-run"};
    const fs::path work_ = scratch_.path();
    const fs::path root_ = work_ / "device";
};

TEST_F(RunWithoutDisplay, FallsBackToHeadlessWithOneNotice) {
    const std::string notice = "handheld: no display; running headless\n";
    handheldtest::Result started = Run({"run", "--bare"});
    EXPECT_EQ(started.exitCode, 0);
    EXPECT_EQ(started.out, "{\"running\":true,\"started\":true}\n");
    EXPECT_EQ(started.err, notice);
    EXPECT_TRUE(fs::exists(root_ / "device.sock"));
    EXPECT_EQ(Run({"ps"}).exitCode, 0);  // the device answers after run has returned

    // Asking again for a running device: the same notice, the device left running.
    handheldtest::Result again = Run({"run", "--bare"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, "{\"running\":true,\"started\":false}\n");
    EXPECT_EQ(again.err, notice);

    // --headless says nothing about displays.
    handheldtest::Result headless = Run({"run", "--headless", "--bare"});
    EXPECT_EQ(headless.exitCode, 0);
    EXPECT_EQ(headless.err, "");
}

}  // namespace
