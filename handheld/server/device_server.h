// The device server: one thread running an epoll loop that owns every shared piece of the
// device (windows, routing, focus, named events, processes, input) and answers the frames of
// its client connections, including the automation requests of the handheld command.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace handheld {

class DeviceServer {
  public:
    // deviceRoot: the absolute host path of the device; the screen size comes from its profile.
    DeviceServer(std::string deviceRoot, int screenWidth, int screenHeight);
    ~DeviceServer();
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    // The wall clock whose local time the taskbar shows; the system clock unless replaced
    // (tests). Set before Run.
    using WallClock = std::function<std::chrono::system_clock::time_point()>;
    void SetClock(WallClock clock);

    // Creates <root>/device.sock; false with a message when it cannot.
    bool Listen(std::string& error);
    // Serves until Stop() or a StopDevice request; removes the socket on the way out.
    void Run();
    // Asks Run to return; safe from any thread.
    void Stop();

    // Test introspection (only while Run is not running, or from tests that accept a race-free
    // snapshot through the protocol instead).
    size_t ConnectionCount() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace handheld
