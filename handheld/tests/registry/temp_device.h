// A temporary device root for registry tests: made before each test, removed after it.
#pragma once

#include <ce/handheld.h>
#include <ce/registry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class TempDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "reg-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ce::SetDeviceRoot(root_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Opens (creating) a key below HKEY_LOCAL_MACHINE; fails the test when it cannot.
    HKEY Create(const char16_t* path) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }

    static std::vector<BYTE> Bytes(std::initializer_list<int> values) {
        std::vector<BYTE> out;
        for (int v : values) out.push_back(static_cast<BYTE>(v));
        return out;
    }

    // The stored value's type and bytes, read through RegQueryValueExW.
    static LONG Read(HKEY key, const char16_t* name, DWORD& type, std::vector<BYTE>& data) {
        DWORD size = 0;
        LONG error = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
        if (error != ERROR_SUCCESS) return error;
        data.assign(size, 0xCC);
        error = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
        data.resize(size);
        return error;
    }

    // n key names joined by backslashes: "L\\L\\...\\L".
    static std::u16string Levels(size_t n, char16_t name = u'L') {
        std::u16string path;
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) path += u'\\';
            path += name;
        }
        return path;
    }

    std::string root_;
};
