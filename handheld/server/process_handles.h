// Handles to device processes: each is an event of the named-event table, without a name, that
// the server sets when the process ends and that only the server changes, so a process handle
// is waited on like any event (and together with them). The exit code is kept beside it: the
// code the program's WinMain returned, or TerminateProcess's code, or the host's exit status.
#pragma once

#include "server/named_events.h"

#include <sys/types.h>

#include <cstdint>
#include <map>

namespace handheld {

class ProcessHandles {
  public:
    explicit ProcessHandles(NamedEvents& events) : events_(events) {}

    // A handle of holder to process pid, which runs; the server's id, or 0 when it does not.
    uint32_t Open(pid_t holder, pid_t pid, bool running);
    // The process of a handle that holder holds; false for anything else.
    bool PidOf(pid_t holder, uint32_t id, pid_t& pid) const;
    // STILL_ACTIVE while the process of the handle runs, else the code it ended with; false
    // for an id that is not a process handle of holder.
    bool ExitCode(pid_t holder, uint32_t id, uint32_t& code) const;

    // The program reported the code its WinMain returned, just before it ends.
    void Reported(pid_t pid, uint32_t code);
    // The device is ending pid for TerminateProcess: the code it ends with.
    void Terminating(pid_t pid, uint32_t code);
    // The process has ended (killed: by a signal; status: its exit status or the signal): its
    // handles are signalled.
    void Ended(pid_t pid, bool killed, int status);

  private:
    struct Record {
        pid_t pid = 0;
        bool ended = false;
        uint32_t exitCode = 0;
    };
    struct Ending {  // what is known of how a running process ends
        bool reported = false;
        uint32_t reportedCode = 0;
        bool terminating = false;
        uint32_t terminateCode = 0;
    };
    // Records whose last handle has been closed are forgotten.
    void Prune();
    const Record* RecordOf(pid_t holder, uint32_t id) const;

    NamedEvents& events_;
    std::map<uint32_t, Record> records_;  // by the handles' event
    std::map<pid_t, uint32_t> running_;   // the event of each running process with handles
    std::map<pid_t, Ending> endings_;
};

}  // namespace handheld
