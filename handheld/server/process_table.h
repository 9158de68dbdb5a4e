// The device's processes: programs the server started from the device file system (with
// HANDHELD_ROOT and HANDHELD_PROGRAM in their environment) and processes that connected to it.
// Only programs the server started can be ended through the device.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace handheld {

struct ProcessRecord {
    pid_t pid = 0;
    std::u16string program;  // device path
    std::u16string args;     // parameters as the starter gave them, outer blanks trimmed
    bool startedByDevice = false;
    int watchFd = -1;  // pidfd of a started program, or of a connected one that is watched
    int connections = 0;
};

class ProcessTable {
  public:
    explicit ProcessTable(std::string deviceRoot);
    ~ProcessTable();

    // Starts a device program; the pid, or 0 with a platform error number in error.
    pid_t Spawn(const std::u16string& program, const std::u16string& args, uint32_t& error);
    // A connection of pid greeted the server / closed. Returns the connections it has left.
    void Connected(pid_t pid, const std::u16string& program);
    int Disconnected(pid_t pid);
    // How a process ended: by a signal (killed), with status its exit status or that signal.
    struct Ending {
        pid_t pid = 0;
        bool killed = false;
        int status = 0;
    };
    // The descriptor of a watched process became readable: reaps a started program, and says
    // how the process ended (nothing while it has not).
    std::optional<Ending> Reap(int watchFd);
    // Watches a process that connected without being started here, so that its end is seen;
    // false when it cannot be watched.
    bool Watch(pid_t pid);
    // Ends a started program; false (access denied) for anything else.
    bool Terminate(pid_t pid);
    // Ends every started program and waits for them.
    void TerminateAll();
    bool IsRunning(pid_t pid) const;

    std::vector<ProcessRecord> List() const;
    // Descriptors to watch for process ends (new ones since the last call).
    std::vector<int> TakeNewWatches();

  private:
    std::string root_;
    std::map<pid_t, ProcessRecord> processes_;
    std::vector<int> newWatches_;
};

// Splits a command line at blanks; double quotes group words.
std::vector<std::string> SplitArguments(const std::string& line);

}  // namespace handheld
