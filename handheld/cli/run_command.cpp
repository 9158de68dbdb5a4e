// `handheld run`: a device made and brought up to date when needed, its server started in the
// background, the programs a handheld starts by itself, a few lines for the person who ran it,
// and the screen in a window until it is closed (unless headless, or where no window can be
// shown).
#include "automation/automation_client.h"
#include "command.h"
#include "device_profiles.h"
#include "device_screen.h"
#include "device_start.h"
#include "installer.h"

#include <ce/handheld.h>
#include <ce/wstring.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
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
// otherwise detached in its own session, its pid in started (0 when it could not start).
int RunSelf(const std::vector<std::string>& words, bool wait, bool quiet = false,
            pid_t* started = nullptr) {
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
    if (!wait) {
        if (started != nullptr) *started = pid;
        return 0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ServerAnswers() {
    AutomationClient client;
    std::string error;
    return client.Connect(ce::DeviceRoot(), error);
}

bool TodayScreenRuns() {
    AutomationClient client;
    std::string error;
    if (!client.Connect(ce::DeviceRoot(), error)) return false;
    for (const ProcessSummary& p : client.Processes()) {
        if (ce::EqualsIgnoreCase(p.program, kTodayScreenProgram)) return true;
    }
    return false;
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

bool StartProgramsForRun(bool& todayStarted) {
    std::vector<std::string> started;
    std::string error;
    if (!StartDevicePrograms(started, error)) {
        Fail("run: " + error);
        return false;
    }
    for (const std::string& program : started) {
        AppendRunLog("started " + program);
        if (program == ce::ToUtf8(kTodayScreenProgram)) todayStarted = true;
    }
    return true;
}

// What a person reads after `handheld run`, on standard error (standard output is the JSON for
// scripts): where the device is and what to do next, each with the line to type.
void PrintHints(bool startedNow, bool bare, bool todayRuns) {
    const std::string root = ce::DeviceRoot();
    std::fprintf(stderr, "handheld: the device %s in %s (its server's log: %s/server.log)\n",
                 startedNow ? "runs" : "was already running", root.c_str(), root.c_str());
    if (!bare) {
        if (todayRuns) {
            std::fprintf(stderr,
                         "handheld: start the grid: tap its button in the Sonvane row of the Today "
                         "screen, or: %s\n",
                         CommandHint("start '\\Program Files\\Sonvane\\main.exe'").c_str());
        } else {
            std::fprintf(stderr, "handheld: start the grid: %s\n",
                         CommandHint("start '\\Program Files\\Sonvane\\main.exe'").c_str());
        }
    }
    std::fprintf(stderr, "handheld: take a screenshot: %s\n",
                 CommandHint("screenshot screen.png").c_str());
    std::fprintf(stderr, "handheld: stop the device: %s\n", CommandHint("stop").c_str());
    if (bare) return;
    if (!AreSonvaneLogsOn()) {
        std::fprintf(
            stderr,
            "handheld: Sonvane's logs are off; to turn them on, then stop and run the "
            "device again: %s\n",
            CommandHint("reg set 'HKLM\\Software\\Kavrel\\Sonvane' EnableDebug dword 1").c_str());
    }
    std::fprintf(stderr, "handheld: read a log: %s (%s names them)\n",
                 CommandHint("log SV_ZuroClient.txt").c_str(), CommandHint("help log").c_str());
}

// How the server process ended, for the person whose window it took away.
std::string HowItEnded(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = sigabbrev_np(signal);
        return "killed by signal " + std::to_string(signal) +
               (name != nullptr ? std::string(" (SIG") + name + ")" : "");
    }
    return "exit code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// Shows the running device's screen until the window is closed, which stops the device, or until
// the device goes. Where no window can be shown the device runs on headless, as if --headless had
// been given. server: the server's pid when this command started it (and must reap it), else 0.
int ShowScreen(pid_t server) {
    std::fflush(stdout);  // the run's answer comes before the window, not after it closes
    std::string reason;
    switch (ShowDeviceScreen(ce::DeviceRoot(), DeviceWindowTitle(ce::DeviceRoot()), reason)) {
        case DisplayEnd::NoDisplay:
            std::fprintf(stderr, "handheld: no display (%s); running headless\n", reason.c_str());
            return 0;
        case DisplayEnd::NotMapped:
            // A server that died between its answer and the window's connection is a device
            // gone, not a screen that cannot be shown.
            if (!ServerAnswers()) break;
            std::fprintf(stderr, "handheld: cannot show the screen (%s); running headless\n",
                         reason.c_str());
            return 0;
        case DisplayEnd::Closed:
            if (RunSelf({"stop"}, true, true) != 0) return Fail("cannot stop the device");
            if (server != 0) waitpid(server, nullptr, 0);
            return 0;
        case DisplayEnd::DeviceGone:
            break;
    }
    // A stop leaves no socket behind; a server that died leaves it.
    const bool stopped = !fs::exists(fs::path(ce::DeviceRoot()) / "device.sock");
    int status = 0;
    const bool reaped = server != 0 && waitpid(server, &status, 0) == server;
    if (reaped ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : stopped) {
        std::fprintf(stderr, "handheld: the device was stopped; the window closes\n");
        return 0;
    }
    return Fail("the device server ended" + (reaped ? " (" + HowItEnded(status) + ")" : "") +
                "; the window closes. See " + ce::DeviceRoot() + "/server.log");
}

int Run(CommandArgs& args) {
    std::string profile;
    if (!TakeOption(args, "--profile", profile)) return Fail("--profile needs a name");
    bool headless = TakeFlag(args, "--headless");
    // --bare: the platform alone, without Sonvane (the platform's own tests run on such a device).
    bool bare = TakeFlag(args, "--bare");
    // The scripted tour is not written yet: --demo is refused rather than advertised.
    if (TakeFlag(args, "--demo")) return Fail("run --demo: there is no scripted tour yet");
    if (!args.words.empty()) return Fail("unexpected argument '" + args.words[0] + "'");
    std::string error;
    const bool exists = fs::exists(fs::path(ce::DeviceRoot()) / "device.ini");
    if (exists && !profile.empty() && !DeviceHasProfile(profile, error)) return Fail(error);

    const auto began = std::chrono::steady_clock::now();
    if (ServerAnswers()) {
        std::printf("{\"running\":true,\"started\":false}\n");
        PrintHints(false, bare, TodayScreenRuns());
        return headless ? 0 : ShowScreen(0);
    }
    if (bare) {
        if (!exists) {
            std::vector<std::string> create{"create"};
            if (!profile.empty()) create.insert(create.end(), {"--profile", profile});
            if (RunSelf(create, true, true) != 0) return Fail("cannot create the device");
        }
    } else if (!PrepareDeviceForRun(profile)) {
        return 2;
    }
    pid_t server = 0;
    if (RunSelf({"serve"}, false, false, &server) != 0) {
        return Fail("cannot start the device server");
    }
    const auto serving = std::chrono::steady_clock::now();
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (ServerAnswers()) {
            AppendRunLog("server answered " + std::to_string(MillisecondsSince(serving)) +
                         " ms after it was started, " + std::to_string(MillisecondsSince(began)) +
                         " ms after run began");
            bool todayStarted = false;
            if (!bare && !StartProgramsForRun(todayStarted)) return 2;
            std::printf("{\"running\":true,\"started\":true}\n");
            PrintHints(true, bare, todayStarted);
            return headless ? 0 : ShowScreen(server);
        }
        // A server that could not start says why in its log and ends at once.
        int status = 0;
        if (waitpid(server, &status, WNOHANG) == server) {
            return Fail("the device server did not start (" + HowItEnded(status) + "); see " +
                        ce::DeviceRoot() + "/server.log");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Fail("the device server did not answer; see " + ce::DeviceRoot() + "/server.log");
}

}  // namespace

HANDHELD_COMMAND("run", "[--headless] [--profile NAME] [--bare]", Run,
                 "make, install and start the device; show its screen");

}  // namespace handheld
