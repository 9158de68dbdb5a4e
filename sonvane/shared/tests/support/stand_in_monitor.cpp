// The stand-in monitor of the product tests.
#include "stand_in_monitor.h"

#include "messages.h"

#include <ce/window.h>

#include <utility>

namespace sonvanetest {

// Runs a window on a second thread that notes known requests and answers them from values the test
// sets. Proc turns a message number into a label; Answer stores the request, may send the document
// notices and picks the result. The test thread collects the list with Take, so a lock guards it.
void PrintTo(const MonitorRequest& request, std::ostream* out) {
    *out << "{" << request.name << ", " << request.wParam << ", " << request.lParam << "}";
}

StandInMonitor::StandInMonitor() {
    std::atomic<bool> ready{false};
    thread_ = std::thread([this, &ready] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = MONITOR_WND_CLASS;
        RegisterClassW(&wc);
        HWND hwnd = CreateWindowExW(0, MONITOR_WND_CLASS, MONITOR_WND_TITLE, 0, 0, 0, 10, 10,
                                    nullptr, nullptr, nullptr, this);
        // Messages sent during CreateWindowExW arrive before this line, so Proc finds no object
        // yet and leaves them to DefWindowProcW.
        SetWindowLongW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
        window_ = hwnd;
        ready = true;
        ready.notify_all();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    });
    ready.wait(false);
}

StandInMonitor::~StandInMonitor() {
    // Only the thread that made a window can destroy it, so WM_CLOSE is posted: its default
    // handling leads to WM_DESTROY, the quit message ends the loop, and join returns.
    PostMessageW(window_.load(), WM_CLOSE, 0, 0);
    thread_.join();
}

std::vector<MonitorRequest> StandInMonitor::Take() {
    std::lock_guard guard(lock_);
    return std::exchange(requests_, {});
}

LRESULT StandInMonitor::Answer(const std::string& label, WPARAM wParam, LPARAM lParam) {
    {
        // The lock is released before the notices go out; a receiver that called Take would
        // otherwise block.
        std::lock_guard guard(lock_);
        requests_.push_back({label, wParam, lParam});
    }
    if (label == "PLUG.SET") {
        plugWindow_ = reinterpret_cast<HWND>(wParam);
        return 1;
    }
    // "SETTINGS" ends in neither GET nor SET, so it can trigger the notices and falls through to
    // settingsAnswer.
    const bool isGet = label.ends_with("GET");
    if (!isGet && notifyBeforeAnswer) {
        SendMessageW(FindWindowW(MAIN_WND_CLASS, MAIN_WND_TITLE), CE_WNDEXTERNAL, 1, 0);
        if (plugWindow_.load() != nullptr) SendMessageW(plugWindow_, CE_WNDEXTERNAL, 1, 0);
    }
    if (isGet) return getAnswer;
    if (label.ends_with("SET")) return setAnswer;
    return settingsAnswer;
}

LRESULT CALLBACK StandInMonitor::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<StandInMonitor*>(GetWindowLongW(hwnd, GWL_USERDATA));
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    static const struct {
        const WCHAR* name;
        const char* label;
    } kRequests[] = {{MSG_A2DP_GET, "A2DP.GET"}, {MSG_A2DP_SET, "A2DP.SET"},
                     {MSG_MONO_GET, "MONO.GET"}, {MSG_MONO_SET, "MONO.SET"},
                     {MSG_SETTINGS, "SETTINGS"}, {MSG_PLUG_SET, "PLUG.SET"}};
    // Registered messages start at 0xC000, and registering a name again yields the same number, so
    // the loop can compare.
    if (self != nullptr && msg >= 0xC000) {
        for (const auto& request : kRequests) {
            if (RegisterWindowMessageW(request.name) == msg)
                return self->Answer(request.label, wParam, lParam);
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace sonvanetest
