// ProcessTable: starting device programs, reaping them and ending them.
#include "server/process_table.h"

#include <ce/handheld.h>
#include <ce/types.h>
#include <ce/wstring.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

// Keeps one record per process, whether started by Spawn or made known by Connected. Spawn and
// Watch open a pidfd and queue it; TakeNewWatches hands the queue to the caller, who passes a
// descriptor to Reap once it reports the end. A record stays while the process is started here,
// watched or connected, so Reap, Disconnected and TerminateAll each check what is left before
// erasing.
extern char** environ;

namespace handheld {

// Quotes group blanks and are themselves dropped; a backslash is an ordinary character. The line a
// "b c" "" gives three words: a, b c and an empty one. An unclosed quote runs to the end of the
// line.
std::vector<std::string> SplitArguments(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Marks a word even if nothing stands between the quotes, so "" is passed on as an
            // empty argument.
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

namespace {

// CreateProcessW hands over the rest of a command line after the program, with its blank.
std::u16string TrimBlanks(const std::u16string& text) {
    size_t first = text.find_first_not_of(u" \t");
    // Without this, substr would throw on a text of blanks only.
    if (first == std::u16string::npos) return {};
    size_t last = text.find_last_not_of(u" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

ProcessTable::ProcessTable(std::string deviceRoot) : root_(std::move(deviceRoot)) {}

ProcessTable::~ProcessTable() {
    // Only the descriptors are closed; ending the processes is left to TerminateAll.
    for (auto& [pid, record] : processes_) {
        if (record.watchFd >= 0) close(record.watchFd);
    }
}

pid_t ProcessTable::Spawn(const std::u16string& program, const std::u16string& args,
                          uint32_t& error) {
    std::string hostPath;
    DWORD mapError = 0;
    if (!ce::MapDevicePath(program, hostPath, mapError)) {
        error = mapError;
        return 0;
    }
    struct stat info {};
    if (stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = ERROR_FILE_NOT_FOUND;
        return 0;
    }
    if (access(hostPath.c_str(), X_OK) != 0) {
        error = ERROR_ACCESS_DENIED;
        return 0;
    }

    std::vector<std::string> words = SplitArguments(ce::ToUtf8(args));
    std::vector<char*> argv;
    // argv points into hostPath and words, so neither may change before posix_spawn has returned.
    argv.push_back(hostPath.data());
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string entry = *e;
        // A prefix test. Inherited values are left out so that the program finds just one of each,
        // the one added below.
        if (entry.rfind("HANDHELD_ROOT=", 0) == 0 || entry.rfind("HANDHELD_PROGRAM=", 0) == 0) {
            continue;
        }
        environment.push_back(std::move(entry));
    }
    environment.push_back("HANDHELD_ROOT=" + root_);
    environment.push_back("HANDHELD_PROGRAM=" + ce::ToUtf8(program));
    std::vector<char*> envp;
    // Pointers are taken only once the list is complete, because growing the vector can move its
    // strings.
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, hostPath.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        error = ERROR_ACCESS_DENIED;
        return 0;
    }
    ProcessRecord& record = processes_[pid];
    record.pid = pid;
    record.program = program;
    record.args = TrimBlanks(args);
    record.startedByDevice = true;
    // The child's pid cannot be reused before it is waited for, so the descriptor is the right
    // process even if it has already ended. On failure watchFd is negative and no watch is queued.
    record.watchFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (record.watchFd >= 0) newWatches_.push_back(record.watchFd);
    error = 0;
    return pid;
}

void ProcessTable::Connected(pid_t pid, const std::u16string& program) {
    ProcessRecord& record = processes_[pid];
    record.pid = pid;
    // A process started here keeps the path it was spawned with.
    if (record.program.empty()) record.program = program;
    record.connections++;
}

int ProcessTable::Disconnected(pid_t pid) {
    auto it = processes_.find(pid);
    if (it == processes_.end()) return 0;
    int left = --it->second.connections;
    // A watched process stays listed until its end is seen.
    if (left <= 0 && !it->second.startedByDevice && it->second.watchFd < 0) processes_.erase(it);
    return left < 0 ? 0 : left;
}

// Finds the process by its descriptor; an unknown one gives no ending.
std::optional<ProcessTable::Ending> ProcessTable::Reap(int watchFd) {
    for (auto it = processes_.begin(); it != processes_.end(); ++it) {
        if (it->second.watchFd != watchFd) continue;
        Ending ending{it->first, false, 0};
        // Only a child can be waited for. For any other process the ending stays at not killed,
        // status 0.
        if (it->second.startedByDevice) {
            int status = 0;
            if (waitpid(it->first, &status, WNOHANG) == 0) return std::nullopt;  // not yet
            ending.killed = WIFSIGNALED(status);
            ending.status = ending.killed ? WTERMSIG(status) : WEXITSTATUS(status);
        }
        close(watchFd);
        it->second.watchFd = -1;
        it->second.startedByDevice = false;
        // Connections may outlast the process; then Disconnected erases the record with the last
        // of them.
        if (it->second.connections <= 0) processes_.erase(it);
        return ending;
    }
    return std::nullopt;
}

bool ProcessTable::Watch(pid_t pid) {
    auto it = processes_.find(pid);
    if (it == processes_.end()) return false;
    // Already watched: a second descriptor would replace the first and leave it open.
    if (it->second.watchFd >= 0) return true;
    it->second.watchFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (it->second.watchFd < 0) return false;
    newWatches_.push_back(it->second.watchFd);
    return true;
}

bool ProcessTable::Terminate(pid_t pid) {
    auto it = processes_.find(pid);
    if (it == processes_.end() || !it->second.startedByDevice) return false;
    // Only sends the signal; the record stays until Reap sees the end.
    return kill(pid, SIGKILL) == 0;
}

void ProcessTable::TerminateAll() {
    for (auto& [pid, record] : processes_) {
        if (!record.startedByDevice) continue;
        kill(pid, SIGKILL);
        // Blocks until the child is gone, so no zombie is left behind.
        waitpid(pid, nullptr, 0);
        if (record.watchFd >= 0) close(record.watchFd);
        record.watchFd = -1;
        record.startedByDevice = false;
    }
    // Done after the loop, as erasing inside it would invalidate its iterator.
    std::erase_if(processes_, [](const auto& entry) { return entry.second.connections <= 0; });
}

bool ProcessTable::IsRunning(pid_t pid) const {
    auto it = processes_.find(pid);
    return it != processes_.end() &&
           (it->second.startedByDevice || it->second.connections > 0 || it->second.watchFd >= 0);
}

std::vector<ProcessRecord> ProcessTable::List() const {
    std::vector<ProcessRecord> list;
    // In order of pid, as the map is sorted.
    for (const auto& [pid, record] : processes_) list.push_back(record);
    return list;
}

std::vector<int> ProcessTable::TakeNewWatches() {
    // Empties the queue, so each descriptor is handed out once.
    return std::exchange(newWatches_, {});
}

}  // namespace handheld
