// The automation requests: stopping the device.
#include "server/automation_requests.h"

#include <ce/types.h>
#include <ce/window.h>

#include <unistd.h>

#include <algorithm>

namespace handheld {
namespace {

// Asks a process to close, as the shell does: WM_CLOSE to each of its top-level windows (its
// soft-key bars belong to the shell's side and are left to go with their windows), then WM_QUIT
// to each of its threads, which ends a message loop that has no window to close.
void AskToClose(ServerParts& device, pid_t pid) {
    for (uint32_t hwnd : device.windows.ZOrder()) {
        const WindowRecord* w = device.windows.Find(hwnd);
        if (w == nullptr || w->pid != pid || device.menuBars.IsBar(hwnd)) continue;
        auto close = proto::Zeroed<proto::SendMessage>();
        close.hwnd = hwnd;
        close.msg = WM_CLOSE;
        device.router.Post(close);
    }
    auto quit = proto::Zeroed<proto::DeliverPost>();
    quit.msg = WM_QUIT;
    quit.kind = proto::kPosted;
    for (uint32_t connection : device.loop.ConnectionsOf(pid)) {
        device.loop.Deliver(connection, proto::Pack<MessageId::DeliverPost>(0, quit));
    }
}

void FillList(const std::vector<pid_t>& pids, uint32_t& count,
              int32_t (&list)[proto::kMaxReportedProcesses]) {
    count = static_cast<uint32_t>(pids.size());
    std::copy_n(pids.begin(), std::min<size_t>(pids.size(), proto::kMaxReportedProcesses), list);
}

}  // namespace

void OnStopDevice(Request<MessageId::StopDevice>& r) {
    if (r.payload.graceMs > proto::kMaxStopGraceMs) return r.Refuse(ERROR_INVALID_PARAMETER);
    DeviceStop& stop = r.device.stop;
    // A second stop asked meanwhile is answered with the first.
    if (!stop.active()) {
        std::vector<pid_t> programs;
        for (const ProcessRecord& p : r.device.processes.List()) {
            // In a test's in-process device the test's own threads are the programs.
            if (p.pid != getpid()) programs.push_back(p.pid);
        }
        for (pid_t pid : programs) AskToClose(r.device, pid);
        stop.Begin(programs,
                   DeviceStop::Clock::now() + std::chrono::milliseconds(r.payload.graceMs));
    }
    stop.AddAsker(r.connection.id(), r.seq);
}

void ContinueStop(ServerParts& device) {
    DeviceStop& stop = device.stop;
    if (!stop.active() || !stop.Advance(DeviceStop::Clock::now())) return;
    auto report = proto::Zeroed<proto::StopReport>();
    FillList(stop.closed(), report.closedCount, report.closed);
    FillList(stop.killed(), report.killedCount, report.killed);
    for (const DeviceStop::Asker& asker : stop.TakeAskers()) {
        device.loop.Deliver(asker.connection,
                            proto::Pack<MessageId::StopReport>(asker.seq, report));
    }
    device.loop.Stop();
}

}  // namespace handheld
