// ProcessHandles: opening process handles, signalling them at the end, the exit code.
#include "server/process_handles.h"

#include <ce/threads.h>

namespace handheld {

// Ties each process to one event in NamedEvents and keeps its exit code beside it. Open makes or
// shares the event, Reported and Terminating note codes ahead of time, and Ended picks one and
// signals the event. NamedEvents does not tell when an event goes, so Prune drops stale entries
// before Open and Ended use the maps.
void ProcessHandles::Prune() {
    std::erase_if(records_, [&](const auto& entry) { return !events_.Exists(entry.first); });
    std::erase_if(running_, [&](const auto& entry) { return !events_.Exists(entry.second); });
}

uint32_t ProcessHandles::Open(pid_t holder, pid_t pid, bool running) {
    if (!running) return 0;
    Prune();
    auto it = running_.find(pid);
    // All holders share one event, so a single signal at the end reaches every one of them.
    if (it != running_.end() && events_.Hold(holder, it->second)) return it->second;
    uint32_t event = events_.CreateFor(holder, false);
    records_[event] = Record{pid, false, 0};
    running_[pid] = event;
    return event;
}

const ProcessHandles::Record* ProcessHandles::RecordOf(pid_t holder, uint32_t id) const {
    // Checked first, so an id that only another process holds is refused.
    if (!events_.Holds(holder, id)) return nullptr;
    auto it = records_.find(id);
    return it == records_.end() ? nullptr : &it->second;
}

bool ProcessHandles::PidOf(pid_t holder, uint32_t id, pid_t& pid) const {
    const Record* record = RecordOf(holder, id);
    if (record != nullptr) pid = record->pid;
    return record != nullptr;
}

bool ProcessHandles::ExitCode(pid_t holder, uint32_t id, uint32_t& code) const {
    const Record* record = RecordOf(holder, id);
    if (record == nullptr) return false;
    code = record->ended ? record->exitCode : static_cast<uint32_t>(STILL_ACTIVE);
    return true;
}

void ProcessHandles::Reported(pid_t pid, uint32_t code) {
    Ending& ending = endings_[pid];
    ending.reported = true;
    ending.reportedCode = code;
}

void ProcessHandles::Terminating(pid_t pid, uint32_t code) {
    Ending& ending = endings_[pid];
    ending.terminating = true;
    ending.terminateCode = code;
}

void ProcessHandles::Ended(pid_t pid, bool killed, int status) {
    Ending ending = endings_[pid];
    // Erased even when nobody has a handle, so a later process with the same pid does not inherit
    // these codes.
    endings_.erase(pid);
    Prune();
    auto live = running_.find(pid);
    if (live == running_.end()) return;
    uint32_t event = live->second;
    running_.erase(live);
    Record& record = records_[event];
    record.ended = true;
    // The terminate code counts only if a signal ended the process; one that exited by itself
    // first keeps its own code.
    if (killed && ending.terminating) {
        record.exitCode = ending.terminateCode;
    } else if (ending.reported) {
        record.exitCode = ending.reportedCode;
    } else {
        // As a shell reports it: the exit status, or 128 + the signal that ended it.
        record.exitCode = static_cast<uint32_t>(killed ? 128 + status : status);
    }
    // Comes last, so that a woken waiter finds the exit code in place.
    events_.SetSignalled(event, true);
}

}  // namespace handheld
