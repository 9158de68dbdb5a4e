// A temporary device for the shared code's tests: a fresh device root with an empty fs/ folder
// for every test (the registry file appears on first use), and helpers to place and read host
// files behind device paths.
#pragma once

#include <ce/handheld.h>
#include <ce/types.h>
#include <ce/wstring.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TempDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        root_ = std::filesystem::temp_directory_path() /
                ("sonvane_shared_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "fs");
        ce::SetDeviceRoot(root_.string());
        ce::ReloadProfile();
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // The host path behind a device path such as u"\\Program Files\\App\\config.dat".
    std::filesystem::path Host(const std::u16string& devicePath) const {
        std::string relative = ce::ToUtf8(devicePath);
        for (char& c : relative) {
            if (c == '\\') c = '/';
        }
        while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
        return root_ / "fs" / relative;
    }

    void WriteFile(const std::u16string& devicePath, const std::string& bytes) {
        std::filesystem::path path = Host(devicePath);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Text as UTF-16LE bytes, the encoding of the strings files.
    static std::string Utf16Bytes(const std::u16string& text) {
        std::string bytes;
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return bytes;
    }

    std::string ReadFile(const std::u16string& devicePath) const {
        std::ifstream in(Host(devicePath), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::u16string& devicePath) const {
        return std::filesystem::exists(Host(devicePath));
    }

    void WriteProfile(const std::string& text) {
        std::ofstream(root_ / "device.ini") << text;
        ce::ReloadProfile();
    }

    std::filesystem::path root_;
};

#include <sys/resource.h>
#include <csignal>

// Makes every write that would grow a file past `bytes` fail (as a full disk would), for the
// lifetime of the object. Works for root, unlike a read-only folder.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// The names of the entries of a host folder, for checking that nothing was left behind.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
