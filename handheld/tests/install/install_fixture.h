// Running the built `handheld` command against temporary devices, for the install tests: a
// fresh work folder per test, the command's exit code and both outputs, and the paths of the
// built tree the installation takes its files from.
#pragma once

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

namespace installtest {

namespace fs = std::filesystem;

inline const std::string& kHandheld = handheldtest::kHandheldBinary;
inline const fs::path kBuild = SONVANE_BINARY_DIR;
inline const fs::path kData = SONVANE_DATA_DIR;

using handheldtest::Quote;
using handheldtest::ReadFile;
using Result = handheldtest::Result;

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The built files the installation needs; the tests cannot ask the build for them, so they say
// which target to build when one is missing.
struct BuiltPiece {
    const char* path;  // inside the build folder
    const char* target;
};
inline const BuiltPiece kRequiredBuilt[] = {
    {"handheld/cli/handheld", "handheld"},
    {"sonvane/main/main.exe", "main"},
    {"sonvane/zuro/zuro.dll", "zuro"},
    {"sonvane/primset/Primset", "Primset"},
    {"data/artwork/Items_qvga/000.gif", "data_artwork"},
    {"data/artwork/Items_vga/000.gif", "data_artwork"},
    {"data/sounds/acr.wav", "data_sounds"},
};

class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const BuiltPiece& piece : kRequiredBuilt) {
            ASSERT_TRUE(fs::exists(kBuild / piece.path))
                << "missing " << (kBuild / piece.path).string() << ": build the target "
                << piece.target << " first (cmake --build " << kBuild.string() << " --target "
                << piece.target << ")";
        }
        ASSERT_TRUE(scratch_.ok());
    }

    // Runs handheld --root ROOT words...
    Result Run(const std::vector<std::string>& words) {
        return handheldtest::RunHandheld(root_, work_, words);
    }

    void CreateDevice(const std::string& profile) {
        const Result made = Run({"create", "--profile", profile});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    Result Install(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> words = {"install"};
        words.insert(words.end(), extra.begin(), extra.end());
        return Run(words);
    }

    // Host path of a place in the device's install folder.
    fs::path Installed(const std::string& relative) const {
        return root_ / "fs/Program Files/Sonvane" / relative;
    }

    handheldtest::ScratchFolder scratch_{"install-test"};
    const fs::path work_ = scratch_.path();
    const fs::path root_ = work_ / "device";
};

}  // namespace installtest
