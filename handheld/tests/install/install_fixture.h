// Running the built `handheld` command against temporary devices, for the install tests: a
// fresh work folder per test, the command's exit code and both outputs, and the paths of the
// built tree the installation takes its files from.
#pragma once

#include <gtest/gtest.h>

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

inline const std::string kHandheld = SONVANE_BINARY_DIR "/handheld/cli/handheld";
inline const fs::path kBuild = SONVANE_BINARY_DIR;
inline const fs::path kData = SONVANE_DATA_DIR;

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string Quote(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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
        std::string pattern = (fs::temp_directory_path() / "install-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work_ = pattern;
        root_ = work_ / "device";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(work_, ignored);
    }

    // Runs handheld --root ROOT words...
    Result Run(const std::vector<std::string>& words) {
        std::string command = Quote(kHandheld) + " --root " + Quote(root_.string());
        for (const auto& word : words) command += " " + Quote(word);
        const fs::path out = work_ / "stdout", err = work_ / "stderr";
        command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
        Result result;
        const int status = std::system(command.c_str());
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = ReadFile(out);
        result.err = ReadFile(err);
        return result;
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

    fs::path work_;
    fs::path root_;
};

}  // namespace installtest
