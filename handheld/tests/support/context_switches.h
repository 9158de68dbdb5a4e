// Counting a process's wake-ups: the context switches of all its threads, read from /proc. A
// thread that makes a blocking system call that returns (a poll that times out, a sleep)
// switches out; one blocked for good does not, so the count of an idle program stands still.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace handheldtest {

// The voluntary and involuntary switches of every thread of the process so far; 0 once it is
// gone.
inline uint64_t ContextSwitches(int pid) {
    uint64_t total = 0;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                total += std::stoull(line.substr(line.find(':') + 1));
            }
        }
    }
    return total;
}

// The counts of the processes once their start-up has settled: two readings 50 ms apart agree
// (after about ten seconds the last readings, whatever they are).
inline std::vector<uint64_t> SettledContextSwitches(const std::vector<int>& pids) {
    const auto read = [&] {
        std::vector<uint64_t> counts;
        for (int pid : pids) counts.push_back(ContextSwitches(pid));
        return counts;
    };
    std::vector<uint64_t> counts = read();
    for (int attempt = 0; attempt < 200; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<uint64_t> again = read();
        if (again == counts) break;
        counts = std::move(again);
    }
    return counts;
}

}  // namespace handheldtest
