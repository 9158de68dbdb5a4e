// Subcommands that serve, stop and inspect the device: serve (the server itself, started by
// `handheld run` in the background), stop, start, ps and windows.
#include "automation/automation_client.h"
#include "command.h"
#include "error_names.h"
#include "process_figures.h"
#include "server/device_server.h"

#include <ce/handheld.h>
#include <ce/wstring.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace handheld {
namespace {

namespace fs = std::filesystem;

// How long the programs have to close before a stop kills them, unless told.
constexpr int kStopGraceMs = 2000;
// How long the server may take to end after it has answered the stop.
constexpr int kServerEndMs = 5000;

// Listens first and runs second: when Listen fails, its error text is reported and Run is never
// entered. The command lasts as long as Run does and gives 0 once that returns.
int Serve(CommandArgs& args) {
    if (!args.words.empty()) return Fail("serve takes no arguments");
    const ce::DeviceProfile& profile = ce::Profile();
    DeviceServer server(ce::DeviceRoot(), profile.screenWidth, profile.screenHeight);
    std::string error;
    if (!server.Listen(error)) return Fail(error);
    server.Run();
    return 0;
}

// [{"pid":1,"program":"\\Windows\\today.exe"},...] for the pids, named as ps listed them.
std::string ProgramList(const std::vector<int>& pids, uint32_t count,
                        const std::map<int, std::u16string>& programs) {
    std::string out = "[";
    for (int pid : pids) {
        // The map was filled before the stop was asked for, so a process that started in between
        // is not in it; it is listed with an empty program name rather than left out.
        auto named = programs.find(pid);
        // The opening bracket alone has size 1, so a comma goes before every entry but the first.
        out +=
            (out.size() > 1 ? "," : "") + std::string("{\"pid\":") + std::to_string(pid) +
            ",\"program\":" + JsonString(named != programs.end() ? ce::ToUtf8(named->second) : "") +
            "}";
    }
    out += "]";
    // The report lists a bounded number; the count is exact.
    if (count > pids.size()) out += ",\"unlisted\":" + std::to_string(count - pids.size());
    return out;
}

// Notes the program names, asks for the stop, then waits for the server itself to end. The answer
// to the request is not enough for success, since the server is still running when it sends it.
int Stop(CommandArgs& args) {
    int grace = 0;
    std::string error;
    // The option is read before the words are counted, so that whatever is still in args.words
    // afterwards can be refused as unexpected.
    if (!TakeTimeout(args, kStopGraceMs, static_cast<int>(proto::kMaxStopGraceMs), grace, error))
        return Fail(error);
    if (!args.words.empty()) return Fail("stop takes only --timeout MS");
    const fs::path root = ce::DeviceRoot();
    std::error_code ec;
    // Either file is enough to show that a device lives here; only when both are missing is the
    // stop an error. With ec given, exists does not throw, and a path that cannot be examined
    // counts as missing.
    if (!fs::exists(root / "device.ini", ec) && !fs::exists(root / "device.sock", ec)) {
        return Fail("there is no device at " + root.string() + " (nothing to stop)");
    }
    AutomationClient client;
    // A device that exists but cannot be connected to is taken as not running. That is reported
    // with exit code 0, so stopping a device twice does not fail a script.
    if (!client.Connect(root.string(), error)) {
        std::printf("{\"stopped\":false,\"running\":false}\n");
        return 0;
    }
    // The names of the programs, for the report, which gives process ids only.
    std::map<int, std::u16string> programs;
    // This has to come before StopDevice: afterwards the programs are gone and the server can no
    // longer be asked for their names.
    for (const ProcessSummary& p : client.Processes()) programs[p.pid] = p.program;
    StopOutcome outcome;
    if (!client.StopDevice(static_cast<uint32_t>(grace), outcome)) {
        return Fail("the device server did not answer the stop request");
    }
    // The server ends after its answer: its end of the connection closes, and it has removed the
    // socket on its way out.
    if (!client.ServerGone(kServerEndMs) || fs::exists(root / "device.sock", ec)) {
        return Fail("the device server did not end; see " + (root / "server.log").string());
    }
    std::printf("{\"stopped\":true,\"closed\":%s,\"killed\":%s}\n",
                ProgramList(outcome.closed, outcome.closedCount, programs).c_str(),
                ProgramList(outcome.killed, outcome.killedCount, programs).c_str());
    return 0;
}

// Everything after the program becomes one parameter string: the words a, "b c" and d give a "b c"
// d. The program itself is not part of that string.
int Start(CommandArgs& args) {
    if (args.words.empty()) return Fail("start needs a program (a device path)");
    std::u16string program = ce::FromUtf8(args.words[0]);
    std::string parameters;
    for (size_t i = 1; i < args.words.size(); ++i) {
        if (i > 1) parameters += ' ';
        const std::string& w = args.words[i];
        // The shell has already taken the user's quotes away, so a word with a space gets new
        // ones; without them it would read as two parameters.
        parameters += w.find(' ') == std::string::npos ? w : "\"" + w + "\"";
    }
    int code = 0;
    AutomationClient client;
    if (!ConnectToDevice(client, code)) return code;
    uint32_t error = 0;
    int pid = client.Start(program, ce::FromUtf8(parameters), error);
    // A pid of 0 means that nothing was started, and only then is the error number used.
    if (pid == 0) return Fail("cannot start " + args.words[0] + ": " + ErrorText(error));
    std::printf("{\"pid\":%d}\n", pid);
    return 0;
}

// ,"cpu_ms":N,"resident_kb":N of a process, or nothing when it cannot be read.
std::string Figures(int pid) {
    // The text begins with a comma because callers append it inside an object that already has a
    // member. A process may end between the listing and this reading; the empty result then leaves
    // the JSON well formed.
    ProcessFigures figures;
    if (!ReadProcessFigures(pid, figures)) return "";
    return ",\"cpu_ms\":" + std::to_string(figures.cpuMilliseconds) +
           ",\"resident_kb\":" + std::to_string(figures.residentKilobytes);
}

int Ps(CommandArgs& args) {
    if (!args.words.empty()) return Fail("ps takes no arguments");
    int code = 0;
    AutomationClient client;
    if (!ConnectToDevice(client, code)) return code;
    const int server = client.ServerPid();
    // Leaves the processes array and the outer object open; the final printf closes both, so an
    // empty list still prints as valid JSON.
    std::string out =
        "{\"server\":{\"pid\":" + std::to_string(server) + Figures(server) + "},\"processes\":[";
    bool first = true;
    for (const ProcessSummary& p : client.Processes()) {
        if (!first) out += ",";
        first = false;
        out += "{\"pid\":" + std::to_string(p.pid) +
               ",\"program\":" + JsonString(ce::ToUtf8(p.program)) +
               ",\"arguments\":" + JsonString(ce::ToUtf8(p.args)) +
               ",\"started\":" + (p.startedByDevice ? "true" : "false") + Figures(p.pid) + "}";
    }
    std::printf("%s]}\n", out.c_str());
    return 0;
}

int Windows(CommandArgs& args) {
    if (!args.words.empty()) return Fail("windows takes no arguments");
    int code = 0;
    AutomationClient client;
    if (!ConnectToDevice(client, code)) return code;
    std::string out = "{\"windows\":[";
    bool first = true;
    for (const WindowSummary& w : client.Windows()) {
        if (!first) out += ",";
        first = false;
        // The rect holds four edges in the order left, top, right, bottom, not a width and height;
        // a reader subtracts to get the size.
        out += "{\"handle\":" + std::to_string(w.hwnd) +
               ",\"class\":" + JsonString(ce::ToUtf8(w.className)) +
               ",\"title\":" + JsonString(ce::ToUtf8(w.title)) +
               ",\"owner\":" + std::to_string(w.pid) + ",\"parent\":" + std::to_string(w.parent) +
               ",\"rect\":[" + std::to_string(w.rect.left) + "," + std::to_string(w.rect.top) +
               "," + std::to_string(w.rect.right) + "," + std::to_string(w.rect.bottom) +
               "],\"visible\":" + (w.visible ? "true" : "false") + "}";
    }
    std::printf("%s]}\n", out.c_str());
    return 0;
}

}  // namespace

HANDHELD_COMMAND("serve", "", Serve, "(the device server itself; run starts it)");
// The 2000 in the help text repeats kStopGraceMs by hand, so the two must be changed together.
HANDHELD_COMMAND("stop", "[--timeout MS]", Stop,
                 "close every program (kill after MS, 2000), end the device");
HANDHELD_COMMAND("start", "PROGRAM [ARGS]", Start, "start a device program by its device path");
HANDHELD_COMMAND("ps", "", Ps, "the server and device processes, CPU ms and resident KB");
HANDHELD_COMMAND("windows", "", Windows, "the windows: handle, class, title, owner, place, shown");

}  // namespace handheld
