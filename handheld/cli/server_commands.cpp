// Subcommands that start, stop and inspect the device server: run, serve (the server itself,
// started by run in the background), stop, start, ps and windows.
#include "automation/automation_client.h"
#include "command.h"
#include "device_screen.h"
#include "device_start.h"
#include "installer.h"
#include "server/device_server.h"

#include <ce/handheld.h>
#include <ce/wstring.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace handheld {
namespace {

namespace fs = std::filesystem;

std::string SelfPath() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("handheld") : self.string();
}

// Runs this program again with the given arguments. wait: until it ends (its exit code);
// otherwise detached in its own session (0 when started).
int RunSelf(const std::vector<std::string>& words, bool wait, bool quiet = false) {
    std::string self = SelfPath();
    std::vector<std::string> arguments{self, "--root", ce::DeviceRoot()};
    arguments.insert(arguments.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!wait) {
        // The server outlives this command: no terminal, its own session, output to a log.
        std::string log = ce::DeviceRoot() + "/server.log";
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    }
    pid_t pid = 0;
    int failed = posix_spawn(&pid, self.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return -1;
    if (!wait) return 0;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ServerAnswers() {
    AutomationClient client;
    std::string error;
    return client.Connect(ce::DeviceRoot(), error);
}

bool Connect(AutomationClient& client, int& exitCode) {
    std::string error;
    if (client.Connect(ce::DeviceRoot(), error)) return true;
    exitCode = Fail(error + " (is the device running? try: handheld run --headless)");
    return false;
}

int Serve(CommandArgs& args) {
    if (!args.words.empty()) return Fail("serve takes no arguments");
    const ce::DeviceProfile& profile = ce::Profile();
    DeviceServer server(ce::DeviceRoot(), profile.screenWidth, profile.screenHeight);
    std::string error;
    if (!server.Listen(error)) return Fail(error);
    server.Run();
    return 0;
}

// A device with Sonvane installed from the build this command comes from (device_start.h).
bool PrepareDeviceForRun(const std::string& profile) {
    const auto began = std::chrono::steady_clock::now();
    bool installed = false;
    std::string error;
    if (!PrepareDevice(profile, DefaultBuildDir(), installed, error)) {
        Fail("run: " + error);
        return false;
    }
    if (installed)
        AppendRunLog("installed Sonvane in " + std::to_string(MillisecondsSince(began)) + " ms");
    return true;
}

bool StartProgramsForRun() {
    std::vector<std::string> started;
    std::string error;
    if (!StartDevicePrograms(started, error)) {
        Fail("run: " + error);
        return false;
    }
    for (const std::string& program : started) AppendRunLog("started " + program);
    return true;
}

// Shows the running device's screen until the window is closed, which stops the device. Where
// no window can be shown the device runs on headless, as if --headless had been given.
int ShowScreen() {
    std::fflush(stdout);  // the run's answer comes before the window, not after it closes
    std::string reason;
    switch (ShowDeviceScreen(ce::DeviceRoot(), DeviceWindowTitle(ce::DeviceRoot()), reason)) {
        case DisplayEnd::NoDisplay:
            std::fprintf(stderr, "handheld: no display; running headless\n");
            return 0;
        case DisplayEnd::NotMapped:
            std::fprintf(stderr, "handheld: cannot show the screen (%s); running headless\n",
                         reason.c_str());
            return 0;
        case DisplayEnd::Closed:
            return RunSelf({"stop"}, true, true) == 0 ? 0 : Fail("cannot stop the device");
        case DisplayEnd::DeviceGone:
            break;
    }
    return 0;
}

int Run(CommandArgs& args) {
    std::string profile;
    if (!TakeOption(args, "--profile", profile)) return Fail("--profile needs a name");
    bool headless = TakeFlag(args, "--headless");
    bool demo = TakeFlag(args, "--demo");
    // --bare: the platform alone, without Sonvane (the platform's own tests run on such a device).
    bool bare = TakeFlag(args, "--bare");
    if (!args.words.empty()) return Fail("unexpected argument '" + args.words[0] + "'");
    if (demo) return Fail("--demo is not available on this device yet");
    const auto began = std::chrono::steady_clock::now();
    if (ServerAnswers()) {
        std::printf("{\"running\":true,\"started\":false}\n");
        return headless ? 0 : ShowScreen();
    }
    if (bare) {
        if (!fs::exists(fs::path(ce::DeviceRoot()) / "device.ini")) {
            std::vector<std::string> create{"create"};
            if (!profile.empty()) create.insert(create.end(), {"--profile", profile});
            if (RunSelf(create, true, true) != 0) return Fail("cannot create the device");
        }
    } else if (!PrepareDeviceForRun(profile)) {
        return 2;
    }
    if (RunSelf({"serve"}, false) != 0) return Fail("cannot start the device server");
    const auto serving = std::chrono::steady_clock::now();
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (ServerAnswers()) {
            AppendRunLog("server answered " + std::to_string(MillisecondsSince(serving)) +
                         " ms after it was started, " + std::to_string(MillisecondsSince(began)) +
                         " ms after run began");
            if (!bare && !StartProgramsForRun()) return 2;
            std::printf("{\"running\":true,\"started\":true}\n");
            return headless ? 0 : ShowScreen();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Fail("the device server did not answer; see " + ce::DeviceRoot() + "/server.log");
}

int Stop(CommandArgs& args) {
    if (!args.words.empty()) return Fail("stop takes no arguments");
    AutomationClient client;
    std::string error;
    if (!client.Connect(ce::DeviceRoot(), error)) {
        std::printf("{\"stopped\":true,\"running\":false}\n");
        return 0;
    }
    if (!client.StopDevice()) {
        return Fail("the device server did not answer the stop request");
    }
    // The server removes its socket on the way out.
    std::string socket = ce::DeviceRoot() + "/device.sock";
    for (int attempt = 0; attempt < 250 && fs::exists(socket); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("{\"stopped\":true,\"running\":true}\n");
    return 0;
}

int Start(CommandArgs& args) {
    if (args.words.empty()) return Fail("start needs a program (a device path)");
    std::u16string program = ce::FromUtf8(args.words[0]);
    std::string parameters;
    for (size_t i = 1; i < args.words.size(); ++i) {
        if (i > 1) parameters += ' ';
        const std::string& w = args.words[i];
        parameters += w.find(' ') == std::string::npos ? w : "\"" + w + "\"";
    }
    int code = 0;
    AutomationClient client;
    if (!Connect(client, code)) return code;
    uint32_t error = 0;
    int pid = client.Start(program, ce::FromUtf8(parameters), error);
    if (pid == 0) {
        return Fail("cannot start " + args.words[0] + " (error " + std::to_string(error) + ")");
    }
    std::printf("{\"pid\":%d}\n", pid);
    return 0;
}

int Ps(CommandArgs& args) {
    if (!args.words.empty()) return Fail("ps takes no arguments");
    int code = 0;
    AutomationClient client;
    if (!Connect(client, code)) return code;
    std::string out = "{\"processes\":[";
    bool first = true;
    for (const ProcessSummary& p : client.Processes()) {
        if (!first) out += ",";
        first = false;
        out += "{\"pid\":" + std::to_string(p.pid) +
               ",\"program\":" + JsonString(ce::ToUtf8(p.program)) +
               ",\"arguments\":" + JsonString(ce::ToUtf8(p.args)) +
               ",\"started\":" + (p.startedByDevice ? "true" : "false") + "}";
    }
    std::printf("%s]}\n", out.c_str());
    return 0;
}

int Windows(CommandArgs& args) {
    if (!args.words.empty()) return Fail("windows takes no arguments");
    int code = 0;
    AutomationClient client;
    if (!Connect(client, code)) return code;
    std::string out = "{\"windows\":[";
    bool first = true;
    for (const WindowSummary& w : client.Windows()) {
        if (!first) out += ",";
        first = false;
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

HANDHELD_COMMAND("serve", "(the device server itself; run starts it)", Serve);
HANDHELD_COMMAND("run", "[--headless] [--profile NAME] [--demo] [--bare]", Run);
HANDHELD_COMMAND("stop", "", Stop);
HANDHELD_COMMAND("start", "PROGRAM [ARGS]", Start);
HANDHELD_COMMAND("ps", "", Ps);
HANDHELD_COMMAND("windows", "", Windows);

}  // namespace handheld
