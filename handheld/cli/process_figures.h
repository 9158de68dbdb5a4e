// What a process of the host costs, read from /proc: the CPU time it has used and the memory it
// holds now. `handheld ps` reports them for the server and every device process, so that an idle
// device's figures can be read again after every change.
#pragma once

#include <sys/types.h>

namespace handheld {

struct ProcessFigures {
    long long cpuMilliseconds = 0;  // user and system time since the process started
    long long residentKilobytes = 0;
};

// False when the process is gone (or /proc cannot be read).
bool ReadProcessFigures(pid_t pid, ProcessFigures& figures);

}  // namespace handheld
