// A stand-in for the monitor in the tests of `main` and the Today item: a window of the class
// "Sonvane.monitorWND" with an empty title on a thread of its own, so that every request is a
// real cross-thread send that can call back into the test thread. It records the requests and
// answers them as told, and like the monitor it can announce a new document (message 21225)
// to `main`'s grid window and to the Today item's registered window before it answers.
#pragma once

#include <ce/types.h>

#include <atomic>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace sonvanetest {

// A request the stand-in monitor received.
struct MonitorRequest {
    std::string name;  // "A2DP.GET", "A2DP.SET", "MONO.GET", "MONO.SET", "SETTINGS", "PLUG.SET"
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const MonitorRequest&) const = default;
};
void PrintTo(const MonitorRequest& request, std::ostream* out);

class StandInMonitor {
  public:
    StandInMonitor();
    ~StandInMonitor();
    StandInMonitor(const StandInMonitor&) = delete;
    StandInMonitor& operator=(const StandInMonitor&) = delete;

    std::vector<MonitorRequest> Take();

    std::atomic<LRESULT> getAnswer{0};
    std::atomic<LRESULT> setAnswer{1};
    std::atomic<LRESULT> settingsAnswer{1};
    // Before answering a SET or SETTINGS request, send the document notice 21225 with wParam 1
    // to the grid window and then to the window last registered with PLUG.SET, as the monitor
    // does after it rebuilt the menu.
    std::atomic<bool> notifyBeforeAnswer{false};

  private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Answer(const std::string& label, WPARAM wParam, LPARAM lParam);
    std::thread thread_;
    std::atomic<HWND> window_{nullptr};
    std::atomic<HWND> plugWindow_{nullptr};
    std::mutex lock_;
    std::vector<MonitorRequest> requests_;
};

}  // namespace sonvanetest
