// The data port of one connected call: a stream socket pair whose device end is handed to the
// programs that ask for it (lineGetID "comm/datamodem"), and whose remote end the modem keeps,
// so that the automation can send bytes to the device and read what the device wrote. Closing
// the port (the call ended) closes both of the modem's ends; a program's copy of the device end
// then reads the end of the stream.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace handheld {

class DataPort {
  public:
    // nullptr when the socket pair cannot be made.
    static std::unique_ptr<DataPort> Open();
    ~DataPort();
    DataPort(const DataPort&) = delete;
    DataPort& operator=(const DataPort&) = delete;

    // The device end, kept open by the port; callers hand out duplicates.
    int deviceFd() const { return device_; }
    // Writes bytes towards the device; false when they do not all fit the port's buffer now.
    bool Send(std::string_view bytes);
    // Everything the device has written since the port opened.
    const std::string& Received();

  private:
    DataPort(int device, int remote) : device_(device), remote_(remote) {}
    int device_;
    int remote_;
    std::string received_;
};

}  // namespace handheld
