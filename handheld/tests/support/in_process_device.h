// A whole device inside a test process: a temporary device root (fs/ and device.ini from a
// named profile), made current with ce::SetDeviceRoot, and a device server on its own thread.
// The destructor stops the server and removes the folder.
#pragma once

#include <memory>
#include <string>

namespace handheld {

class DeviceServer;

class InProcessDevice {
  public:
    // profile: a name from data/profiles ("qvga", "vga", ...); profileLines: more lines for the
    // device's device.ini, after the profile's own (a later key of a section wins).
    explicit InProcessDevice(const std::string& profile = "qvga",
                             const std::string& profileLines = "");
    ~InProcessDevice();
    InProcessDevice(const InProcessDevice&) = delete;
    InProcessDevice& operator=(const InProcessDevice&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& root() const { return root_; }
    // The host path of a device path's place in fs/ (for laying out test files).
    std::string HostPath(const std::string& relativeToFs) const;

  private:
    std::string root_;
    std::string error_;
    bool ok_ = false;
    std::unique_ptr<DeviceServer> server_;
    struct Runner;
    std::unique_ptr<Runner> runner_;
};

}  // namespace handheld
