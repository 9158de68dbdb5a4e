// A test of the `handheld` command's subcommands against an in-process device: the device, a
// scratch folder for the command's outputs, and running a command line that may fail or must not.
#pragma once

#include "tests/support/handheld_runner.h"
#include "tests/support/in_process_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace handheldtest {

class CommandOnDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        scratch_ = std::filesystem::path(device_.root()) / "scratch";
        std::filesystem::create_directories(scratch_);
    }
    Result Run(const std::vector<std::string>& words) {
        return RunHandheld(device_.root(), scratch_, words);
    }
    // Runs a command that must succeed; its output line.
    std::string Ok(const std::vector<std::string>& words) {
        Result r = Run(words);
        EXPECT_EQ(r.exitCode, 0) << words.at(1) << ": " << r.err;
        return r.out;
    }

    handheld::InProcessDevice device_;
    std::filesystem::path scratch_;
};

}  // namespace handheldtest
