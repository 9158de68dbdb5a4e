// InProcessDevice: temporary device root plus a server thread, for tests.
#include "tests/support/in_process_device.h"

#include "server/device_server.h"

#include <ce/handheld.h>
#include <ce/window.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#ifndef SONVANE_DATA_DIR
#error "SONVANE_DATA_DIR must name the repository's data folder"
#endif

namespace handheld {

// Builds a throw-away device root, makes it the process's current device and serves it from a
// second thread until destruction. A constructor step that fails sets error_ and returns with ok_
// still false, and the destructor checks root_, server_ and runner_ to undo only what was reached.
// The thread holds a plain pointer to the server, so it is joined before the server is destroyed.
struct InProcessDevice::Runner {
    std::thread thread;
};

InProcessDevice::InProcessDevice(const std::string& profile, const std::string& profileLines) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "handheld-XXXXXX").string();
    // mkdtemp rewrites the six X's in place, so pattern is a real path only after success; until
    // then root_ stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data()) == nullptr) {
        error_ = "cannot create a temporary device root";
        return;
    }
    root_ = pattern;
    fs::create_directories(fs::path(root_) / "fs" / "Windows", ec);
    fs::path source = fs::path(SONVANE_DATA_DIR) / "profiles" / (profile + ".ini");
    if (!fs::copy_file(source, fs::path(root_) / "device.ini", ec)) {
        error_ = "no device profile " + source.string();
        return;
    }
    if (!profileLines.empty()) {
        std::ofstream(fs::path(root_) / "device.ini", std::ios::app) << "\n" << profileLines;
    }
    ce::SetDeviceRoot(root_);
    ce::ReloadProfile();
    ce::ResetWindowClient();
    const ce::DeviceProfile& p = ce::Profile();
    server_ = std::make_unique<DeviceServer>(root_, p.screenWidth, p.screenHeight);
    // Listening comes before the thread starts, so a failure is reported here with runner_ still
    // null, and the destructor skips Stop and join.
    if (!server_->Listen(error_)) return;
    runner_ = std::make_unique<Runner>();
    runner_->thread = std::thread([server = server_.get()] { server->Run(); });
    ok_ = true;
}

InProcessDevice::~InProcessDevice() {
    // The test thread's windows and connection belong to this device: drop them first, so
    // that the server sees an orderly goodbye and the next device starts clean.
    ce::ResetWindowClient();
    if (server_ && runner_) {
        server_->Stop();
        runner_->thread.join();
    }
    server_.reset();
    if (!root_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
}

std::string InProcessDevice::HostPath(const std::string& relativeToFs) const {
    return (std::filesystem::path(root_) / "fs" / relativeToFs).string();
}

}  // namespace handheld
