// The process requests, answered from the process table.
#include "server/process_requests.h"

#include <ce/types.h>

namespace handheld {

// The first frame of every connection (the dispatch allows no other first, and no second).
void OnHello(Request<MessageId::Hello>& r) {
    const auto& hello = r.payload;
    Connection& c = r.connection;
    c.Greet(hello.threadId, proto::GetText(hello.program), hello.automation != 0);
    // The handheld command is a visitor, not a process of the device.
    if (!c.automation()) r.device.processes.Connected(c.pid(), c.program());
    r.Answer(c.pid());
}

// A program that starts another gets a handle to it at once, so that a program that ends
// before the caller could open it is still waited for and asked for its exit code.
void OnSpawn(Request<MessageId::Spawn>& r) {
    auto spawned = proto::Zeroed<proto::Spawned>();
    // A device that is stopping starts nothing the stop would not see.
    if (r.device.stop.active()) {
        spawned.error = ERROR_SHUTDOWN_IN_PROGRESS;
        return r.Answer(spawned);
    }
    pid_t pid = r.device.processes.Spawn(proto::GetText(r.payload.program),
                                         proto::GetText(r.payload.args), spawned.error);
    r.device.loop.WatchNewProcesses();
    spawned.pid = pid;
    if (pid != 0 && !r.connection.automation()) {
        spawned.handle = r.device.processHandles.Open(r.connection.pid(), pid, true);
    }
    r.Answer(spawned);
}

void OnListProcess(Request<MessageId::ListProcess>& r) {
    auto list = r.device.processes.List();
    uint32_t index = r.payload.index;
    auto entry = proto::Zeroed<proto::ProcessEntry>();
    if (index < list.size()) {
        entry.exists = 1;
        entry.pid = list[index].pid;
        entry.startedByDevice = list[index].startedByDevice;
        proto::SetText(entry.program, list[index].program);
        proto::SetText(entry.args, list[index].args);
    }
    r.Answer(entry);
}

void OnTerminateProcess(Request<MessageId::TerminateProcess>& r) {
    pid_t pid = 0;
    if (!r.device.processHandles.PidOf(r.connection.pid(), r.payload.handle, pid)) {
        r.Refuse(ERROR_INVALID_HANDLE);
        return;
    }
    bool ok = r.device.processes.Terminate(pid);
    if (ok) r.device.processHandles.Terminating(pid, r.payload.exitCode);
    r.Answer(ok, ok ? 0 : ERROR_ACCESS_DENIED);
}

void OnQueryProcess(Request<MessageId::QueryProcess>& r) {
    uint32_t code = 0;
    if (!r.device.processHandles.ExitCode(r.connection.pid(), r.payload.handle, code)) {
        r.Refuse(ERROR_INVALID_HANDLE);
        return;
    }
    r.Answer(code);
}

// A process that connected without being started here is watched from its first handle on, so
// that the handle is signalled when it ends.
void OnOpenProcess(Request<MessageId::OpenProcess>& r) {
    auto opened = proto::Zeroed<proto::EventOpened>();
    pid_t pid = r.payload.pid;
    bool running = pid > 0 && r.device.processes.IsRunning(pid) && r.device.processes.Watch(pid);
    r.device.loop.WatchNewProcesses();
    opened.id = r.device.processHandles.Open(r.connection.pid(), pid, running);
    if (opened.id == 0) opened.error = ERROR_INVALID_PARAMETER;
    r.Answer(opened);
}

void OnReportExitCode(Request<MessageId::ReportExitCode>& r) {
    r.device.processHandles.Reported(r.connection.pid(), r.payload.exitCode);
    r.Answer(1);
}

}  // namespace handheld
