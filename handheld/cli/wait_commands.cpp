// The wait subcommands: wait window, wait gone and wait file, each with --timeout MS
// (10 seconds unless given). They look again every 20 ms and fail when the time is up.
#include "automation/automation_client.h"
#include "command.h"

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

bool TakeTimeout(CommandArgs& args, int& milliseconds, std::string& error) {
    std::string text;
    if (!TakeOption(args, "--timeout", text)) {
        error = "--timeout needs milliseconds";
        return false;
    }
    milliseconds = 10000;
    if (text.empty()) return true;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != 0 || value < 0 || value > 3600000) {
        error = "--timeout needs milliseconds (0 to 3600000)";
        return false;
    }
    milliseconds = static_cast<int>(value);
    return true;
}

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
    if (!TakeTimeout(args, timeout, error)) return Fail(error);
    if (args.words.empty() || args.words.size() > (gone ? 1u : 2u)) {
        return Fail(gone ? "wait gone needs a window class" : "wait window needs CLASS [TITLE]");
    }
    AutomationClient client;
    if (!client.Connect(ce::DeviceRoot(), error)) return Fail(error);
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
    if (!TakeTimeout(args, timeout, error)) return Fail(error);
    if (args.words.size() != 1) return Fail("wait file needs one device path");
    std::u16string devicePath = ce::FromUtf8(args.words[0]);
    bool ok = Poll(timeout, [&] {
        std::string host;
        DWORD mapError = 0;
        struct stat info {};
        return ce::MapDevicePath(devicePath, host, mapError) && stat(host.c_str(), &info) == 0;
    });
    if (!ok) return Fail("timed out waiting for file " + args.words[0]);
    std::printf("{\"file\":%s}\n", JsonString(args.words[0]).c_str());
    return 0;
}

}  // namespace

HANDHELD_COMMAND("wait window", "CLASS [TITLE] [--timeout MS]", WaitForWindow);
HANDHELD_COMMAND("wait gone", "CLASS [--timeout MS]", WaitGone);
HANDHELD_COMMAND("wait file", "PATH [--timeout MS]", WaitFile);

}  // namespace handheld
