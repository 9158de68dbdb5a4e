// When `handheld install` refuses, and what it takes from a build folder given with --build:
// no device, a missing built file (named, with the way to build it, and nothing written), bad
// arguments, a Primset that does not end as Primset does; optional programs laid when present.
#include "install_fixture.h"

namespace installtest {
namespace {

// A build folder of links to the real built files, leaving out one of them.
class FakeBuild : public InstallTest {
  protected:
    // Only the path is set here. Nothing exists at it until a test calls MakeFakeBuild or
    // FakePrimset.
    void SetUp() override {
        InstallTest::SetUp();
        if (HasFatalFailure()) return;
        fake_ = work_ / "build";
    }

    // leftOut has to equal one of the listed paths in full; a file inside a linked folder cannot
    // be left out this way. Making a link that already exists throws, so a test that calls this
    // again must remove fake_ first.
    void MakeFakeBuild(const std::string& leftOut = {}) {
        for (const char* piece :
             {"sonvane/main/main.exe", "sonvane/zuro/zuro.dll", "sonvane/parlink/ParlinkDll.dll",
              "sonvane/primset/Primset", "data/artwork/Items_qvga", "data/artwork/Items_vga",
              "data/sounds"}) {
            if (piece == leftOut) continue;
            fs::create_directories((fake_ / piece).parent_path());
            fs::create_symlink(kBuild / piece, fake_ / piece);
        }
    }

    // A Primset stand-in that only ends with the given exit code.
    void FakePrimset(int exitCode) {
        // Call this only after MakeFakeBuild has left Primset out. Otherwise the path is a link,
        // and writing through it would overwrite the really built program.
        const fs::path primset = fake_ / "sonvane/primset/Primset";
        fs::create_directories(primset.parent_path());
        WriteFile(primset, "#!/bin/sh\nexit " + std::to_string(exitCode) + "\n");
        // A file made by a stream has no execute permission, and the script could not be started
        // without it.
        fs::permissions(primset, fs::perms::owner_all);
    }

    fs::path fake_;
};

// No CreateDevice call comes first, and the last check makes sure that the refused install did not
// begin a device file system on its own.
TEST_F(InstallTest, RefusesWithoutADevice) {
    const Result result = Install();
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("run `handheld create` first"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(root_ / "fs"));
}

// A device exists here, so the refusals come from the arguments and not from its absence.
TEST_F(InstallTest, RefusesBadArguments) {
    CreateDevice("qvga");
    const struct {
        std::vector<std::string> extra;
        const char* message;
    } cases[] = {
        {{"now"}, "unexpected argument 'now'"},
        {{"--build"}, "--build needs a folder"},
        {{"--build", (work_ / "nowhere").string()}, "no build folder"},
    };
    for (const auto& c : cases) {
        const Result result = Install(c.extra);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    EXPECT_FALSE(fs::exists(Installed("")));
}

TEST_F(FakeBuild, RefusesAMissingBuiltFileAndWritesNothing) {
    CreateDevice("qvga");
    // For a left-out folder the error is expected to name a file in it, so named differs from
    // leftOut in the last two cases.
    const struct {
        const char* leftOut;
        const char* named;
    } cases[] = {
        {"sonvane/main/main.exe", "sonvane/main/main.exe"},
        {"sonvane/zuro/zuro.dll", "sonvane/zuro/zuro.dll"},
        {"sonvane/parlink/ParlinkDll.dll", "sonvane/parlink/ParlinkDll.dll"},
        {"sonvane/primset/Primset", "sonvane/primset/Primset"},
        {"data/artwork/Items_vga", "data/artwork/Items_vga/000.gif"},
        {"data/sounds", "data/sounds/acr.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leftOut);
        // The links of the previous case must go before new ones are made. remove_all deletes the
        // links themselves and does not follow them into the real build.
        fs::remove_all(fake_);
        MakeFakeBuild(c.leftOut);
        const Result result = Install({"--build", fake_.string()});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find((fake_ / c.named).string()), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("build it first: cmake --build"), std::string::npos);
        EXPECT_FALSE(fs::exists(Installed(""))) << "the device was written to";
    }

    // A set built only in part is as good as missing.
    fs::remove_all(fake_);
    // The artwork folder is left out of the links so that a real one can take its place, holding
    // only 000.gif. With the link still there, the next steps would act inside the real build
    // folder. The install gets past 000.gif and must stop at icon.gif.
    MakeFakeBuild("data/artwork/Items_qvga");
    fs::create_directories(fake_ / "data/artwork/Items_qvga");
    fs::create_symlink(kBuild / "data/artwork/Items_qvga/000.gif",
                       fake_ / "data/artwork/Items_qvga/000.gif");
    const Result partial = Install({"--build", fake_.string()});
    EXPECT_EQ(partial.exitCode, 2);
    EXPECT_NE(partial.err.find((fake_ / "data/artwork/Items_qvga/icon.gif").string()),
              std::string::npos)
        << partial.err;
    EXPECT_FALSE(fs::exists(Installed("")));
}

TEST_F(FakeBuild, LaysOptionalProgramsWhenBuilt) {
    CreateDevice("qvga");
    MakeFakeBuild();
    // MakeFakeBuild does not link the monitor folder, so this one is real and the file written
    // into it stays in the test's work folder. Plain text will do as the program, because the test
    // only compares the bytes laid.
    fs::create_directories(fake_ / "sonvane/monitor");
    WriteFile(fake_ / "sonvane/monitor/SVMonitor.exe", "monitor");
    const Result result = Install({"--build", fake_.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(Installed("SVMonitor.exe")), "monitor");
    EXPECT_NE(result.out.find("\"\\\\Program Files\\\\Sonvane\\\\SVMonitor.exe\""),
              std::string::npos)
        << result.out;
    // The fake build lacks these two even when the real one has them, so this also shows that
    // --build replaces the usual build folder, and that an absent optional program does not fail
    // the install.
    EXPECT_FALSE(fs::exists(Installed("Sonvane.dll")));
    EXPECT_FALSE(fs::exists(root_ / "fs/Windows/iexplore.exe"));
}

TEST_F(FakeBuild, RefusesWhenPrimsetDoesNotEndWithItsExitCode) {
    CreateDevice("qvga");
    MakeFakeBuild("sonvane/primset/Primset");
    // The install expects exit code 1 from Primset, so the usual success code 0 has to be refused.
    FakePrimset(0);
    const Result result = Install({"--build", fake_.string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("Primset ended with exit code 0 instead of 1"), std::string::npos)
        << result.err;
}

TEST_F(FakeBuild, RefusesWhenPrimsetLeavesNoItems) {
    CreateDevice("qvga");
    MakeFakeBuild("sonvane/primset/Primset");
    // Exit code 1 passes the check of the previous test, but the script does nothing else, so the
    // install must notice the absent Items folder by itself.
    FakePrimset(1);
    const Result result = Install({"--build", fake_.string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("Primset left no Items folder"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace installtest
