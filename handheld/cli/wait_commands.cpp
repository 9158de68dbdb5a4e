// The wait subcommands: wait window, wait gone and wait file, each with --timeout MS
// (10 seconds unless given). They look again every 20 ms and fail when the time is up; what can
// never come (a path outside the device) is refused at once.
#include "automation/automation_client.h"
#include "command.h"
#include "error_names.h"

#include <ce/handheld.h>
#include <ce/wstring.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace handheld {
namespace {

// Waits last 10 seconds unless told; at most an hour.
constexpr int kDefaultWaitMs = 10000;
constexpr int kLongestWaitMs = 3600000;

// Calls check until it is true or the time is up.
bool Poll(int milliseconds, const std::function<bool()>& check) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (check()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int WaitWindow(CommandArgs& args, bool gone) {
    int timeout = 0;
    std::string error;
    if (!TakeTimeout(args, kDefaultWaitMs, kLongestWaitMs, timeout, error)) return Fail(error);
    if (args.words.empty() || args.words.size() > (gone ? 1u : 2u)) {
        return Fail(gone ? "wait gone needs a window class" : "wait window needs CLASS [TITLE]");
    }
    AutomationClient client;
    int code = 0;
    if (!ConnectToDevice(client, code)) return code;
    std::u16string className = ce::FromUtf8(args.words[0]);
    std::u16string title = args.words.size() > 1 ? ce::FromUtf8(args.words[1]) : u"";
    const std::u16string* wanted = args.words.size() > 1 ? &title : nullptr;
    uint32_t found = 0;
    bool ok = Poll(timeout, [&] {
        if (!client.connected()) return false;
        found = client.FindWindow(className, wanted);
        return gone ? found == 0 : found != 0;
    });
    if (!ok) {
        return Fail("timed out waiting for window " + args.words[0] + (gone ? " to go" : ""));
    }
    if (gone) {
        std::printf("{\"gone\":%s}\n", JsonString(args.words[0]).c_str());
    } else {
        std::printf("{\"window\":%u}\n", found);
    }
    return 0;
}

int WaitForWindow(CommandArgs& args) {
    return WaitWindow(args, false);
}
int WaitGone(CommandArgs& args) {
    return WaitWindow(args, true);
}

int WaitFile(CommandArgs& args) {
    int timeout = 0;
    std::string error;
    if (!TakeTimeout(args, kDefaultWaitMs, kLongestWaitMs, timeout, error)) return Fail(error);
    if (args.words.size() != 1) return Fail("wait file needs one device path");
    // A device path begins with "\\" (the device has no current folder); what can never be
    // reached is said at once, while a file whose folder appears later is waited for.
    std::u16string devicePath;
    if (!ce::TryFromUtf8(args.words[0], devicePath) || devicePath.empty() ||
        devicePath[0] != u'\\') {
        return Fail("wait file: '" + args.words[0] +
                    "' is not a device path; one begins with \\ (\\Temp\\x.txt)");
    }
    std::string host;
    DWORD mapError = 0;
    if (!ce::MapDevicePath(devicePath, host, mapError) && mapError != ERROR_PATH_NOT_FOUND &&
        mapError != ERROR_FILE_NOT_FOUND) {
        return Fail("wait file: " + args.words[0] +
                    " lies outside the device: " + ErrorText(mapError));
    }
    bool ok = Poll(timeout, [&] {
        struct stat info {};
        return ce::MapDevicePath(devicePath, host, mapError) && stat(host.c_str(), &info) == 0;
    });
    if (!ok) return Fail("timed out waiting for file " + args.words[0]);
    std::printf("{\"file\":%s}\n", JsonString(args.words[0]).c_str());
    return 0;
}

}  // namespace

HANDHELD_COMMAND("wait window", "CLASS [TITLE] [--timeout MS]", WaitForWindow,
                 "wait for a top-level window of the class (and title)");
HANDHELD_COMMAND("wait gone", "CLASS [--timeout MS]", WaitGone,
                 "wait until no top-level window of the class is left");
HANDHELD_COMMAND("wait file", "PATH [--timeout MS]", WaitFile,
                 "wait until a file of the device exists (\\Temp\\x.txt)");

}  // namespace handheld
