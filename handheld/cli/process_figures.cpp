// Reading a process's CPU time and resident memory from /proc/PID/stat and /proc/PID/statm.
#include "process_figures.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace handheld {

bool ReadProcessFigures(pid_t pid, ProcessFigures& figures) {
    const std::string folder = "/proc/" + std::to_string(pid);
    std::ifstream statFile(folder + "/stat");
    std::string stat;
    if (!std::getline(statFile, stat)) return false;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses, so the fields are
    // counted from its last ')'. utime and stime are fields 14 and 15.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return false;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string skipped;
    for (int field = 3; field <= 13; ++field) fields >> skipped;
    long long userTicks = 0, systemTicks = 0;
    if (!(fields >> userTicks >> systemTicks)) return false;

    std::ifstream statmFile(folder + "/statm");
    long long sizePages = 0, residentPages = 0;
    if (!(statmFile >> sizePages >> residentPages)) return false;

    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const long pageBytes = sysconf(_SC_PAGESIZE);
    if (ticksPerSecond <= 0 || pageBytes <= 0) return false;
    figures.cpuMilliseconds = (userTicks + systemTicks) * 1000 / ticksPerSecond;
    figures.residentKilobytes = residentPages * (pageBytes / 1024);
    return true;
}

}  // namespace handheld
