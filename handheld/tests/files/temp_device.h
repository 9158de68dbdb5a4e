// A temporary device root with an fs/ folder for tests, removed afterwards, and small helpers
// to lay out files in it.
#pragma once

#include <ce/handheld.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Gives each test a device root of its own under /tmp and deletes it afterwards. SetUp creates the
// root with its fs/ folder and makes it the current device root, so a derived fixture has to call
// it before laying out files. The helpers take paths relative to fs/ and work on the host
// directly, past the device calls under test.
class TempDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/ce_device_XXXXXX";
        // Replaces the X characters in place, so pattern must be a writable array and holds the
        // real name afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/fs");
        ce::SetDeviceRoot(root_);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::string Root() const { return root_; }
    std::string Fs() const { return std::filesystem::canonical(root_ + "/fs").string(); }
    // Host path of a path relative to fs/ ("a/b.txt").
    std::string Host(const std::string& relative) const { return Fs() + "/" + relative; }
    void MakeFolder(const std::string& relative) const {
        std::filesystem::create_directories(Host(relative));
    }
    void MakeFile(const std::string& relative, const std::string& content = "x") const {
        std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
        std::ofstream(Host(relative), std::ios::binary) << content;
    }
    std::string ReadFile(const std::string& relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& relative) const {
        std::error_code ec;
        // Does not follow links, so a link counts as existing even when its target is gone.
        return std::filesystem::exists(std::filesystem::symlink_status(Host(relative), ec));
    }

  private:
    std::string root_;
};
