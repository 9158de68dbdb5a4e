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

void OnSpawn(Request<MessageId::Spawn>& r) {
    uint32_t error = 0;
    pid_t pid = r.device.processes.Spawn(proto::GetText(r.payload.program),
                                         proto::GetText(r.payload.args), error);
    r.device.loop.WatchNewProcesses();
    r.Answer(pid, error);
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
    bool ok = r.device.processes.Terminate(r.payload.pid);
    r.Answer(ok, ok ? 0 : ERROR_ACCESS_DENIED);
}

void OnQueryProcess(Request<MessageId::QueryProcess>& r) {
    r.Answer(r.device.processes.IsRunning(r.payload.pid));
}

}  // namespace handheld
