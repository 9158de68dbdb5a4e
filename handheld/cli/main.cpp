// The `handheld` command: global options, the subcommand table and dispatch.
#include "automation/automation_client.h"
#include "command.h"
#include "command_table.h"

#include <ce/handheld.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace handheld {
namespace {

// How this command was called, for the hints it prints: the program as typed and the --root
// given, if any.
struct Invocation {
    std::string program = "handheld";
    std::string root;
    bool rootGiven = false;
};

// Shared state for the whole command: main fills it before dispatch and CommandHint reads it.
// Until then a hint shows plain "handheld" with no --root.
Invocation& Called() {
    static Invocation invocation;
    return invocation;
}

// Quotes a word for a shell when it needs it.
std::string ShellWord(const std::string& word) {
    // An empty word falls through to the quotes, since a shell would otherwise drop it.
    if (!word.empty() &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789/._-+=:,@%") == std::string::npos) {
        return word;
    }
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one and
    // reopens them: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The device's socket path must fit a socket address (108 bytes with its terminator).
constexpr size_t kLongestSocketPath = 107;
constexpr std::string_view kSocketName = "/device.sock";

}  // namespace

// Enters a command in the table that main searches; registering a name again replaces the earlier
// entry.
CommandRegistration::CommandRegistration(const char* name, const char* usage, CommandFunction run,
                                         const char* summary, CommandDetails details) {
    std::string words = usage;
    // A usage that begins with the command's name says it once.
    const std::string named = name;
    if (words == named) words.clear();
    // The space in the prefix keeps the match to whole words: for the command "reg", the usage
    // "reg KEY" becomes "KEY", while "regular" stays as it is.
    if (words.rfind(named + " ", 0) == 0) words.erase(0, named.size() + 1);
    Commands()[name] = Command{words, summary, details, run};
}

// Returns the exit code 2, so that a command can end with `return Fail(...)`. The message goes to
// standard error, which leaves standard output to the command's result.
int Fail(const std::string& message) {
    std::fprintf(stderr, "handheld: %s\n", message.c_str());
    return 2;
}

// False only when the flag is the last word and so has no value. An absent flag gives true and
// leaves value untouched, so callers detect it by an unchanged value or word count. Only the first
// occurrence is taken.
bool TakeOption(CommandArgs& args, const std::string& flag, std::string& value) {
    auto& w = args.words;
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] == flag) {
            if (i + 1 >= w.size()) return false;
            value = w[i + 1];
            w.erase(w.begin() + i, w.begin() + i + 2);
            return true;
        }
    }
    return true;
}

bool TakeFlag(CommandArgs& args, const std::string& flag) {
    auto& w = args.words;
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] == flag) {
            w.erase(w.begin() + i);
            return true;
        }
    }
    return false;
}

// An absent option and an empty value both give the fallback, which is not checked against max.
bool TakeTimeout(CommandArgs& args, int fallback, int max, int& milliseconds, std::string& error) {
    std::string text;
    const std::string range = "--timeout needs milliseconds (0 to " + std::to_string(max) + ")";
    if (!TakeOption(args, "--timeout", text)) {
        error = range;
        return false;
    }
    milliseconds = fallback;
    if (text.empty()) return true;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // The digits check refuses what strtol would accept, such as "+5" or a leading space. A number
    // too big for long comes back as LONG_MAX and fails the range check for a limit like wait
    // msgbox's 3600000.
    if (*end != 0 || value < 0 || value > max ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        error = range;
        return false;
    }
    milliseconds = static_cast<int>(value);
    return true;
}

std::string CommandHint(const std::string& words) {
    const Invocation& called = Called();
    std::string hint = ShellWord(called.program);
    if (called.rootGiven) hint += " --root " + ShellWord(called.root);
    return hint + " " + words;
}

// Sets exitCode only on failure, after the message is already printed; the caller just returns it.
bool ConnectToDevice(AutomationClient& client, int& exitCode) {
    std::string error;
    if (client.Connect(ce::DeviceRoot(), error)) return true;
    exitCode = Fail("no device is running at " + ce::DeviceRoot() + " (" + error +
                    "); start it with: " + CommandHint("run --headless"));
    return false;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // Unsigned, because a signed UTF-8 byte such as 0xC3 would be negative and pass for a control
    // character below 0x20.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// An empty file is a success with empty text, so a caller that needs content checks for that
// itself. When the file cannot be opened, text keeps its old value.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream buffer;
    buffer << file.rdbuf();
    text = buffer.str();
    return !file.bad();
}

}  // namespace handheld

int main(int argc, char** argv) {
    using namespace handheld;
    CommandArgs args;
    for (int i = 1; i < argc; ++i) args.words.emplace_back(argv[i]);
    Invocation& called = Called();
    if (argc > 0 && argv[0][0] != 0) called.program = argv[0];
    // --root may stand anywhere on the line, so that every subcommand takes it.
    const size_t before = args.words.size();
    if (!TakeOption(args, "--root", called.root)) return Fail("--root needs a folder");
    // TakeOption also returns true without the flag, so the shrunken word count is what shows that
    // --root was given, even with an empty value.
    called.rootGiven = args.words.size() != before;
    if (called.rootGiven) {
        if (called.root.empty()) return Fail("--root needs a folder, not an empty text");
        ce::SetDeviceRoot(called.root);
    }
    const bool help = TakeFlag(args, "--help") || TakeFlag(args, "-h");
    if (args.words.empty()) return help ? (PrintHelp("", stdout), 0) : Usage();

    // The longest registered name wins: "reg get" before "reg".
    const auto& table = Commands();
    std::string name = args.words[0];
    size_t used = 1;
    // For "wait msgbox --timeout 100" both words form the name and used is 2; for "msgbox extra"
    // the name stays "msgbox" and "extra" is left as its argument.
    if (args.words.size() > 1 && table.count(name + " " + args.words[1])) {
        name += " " + args.words[1];
        used = 2;
    }
    // Handled before the lookup, so that help also works for a group's name and never runs the
    // command.
    if (help) {
        if (PrintHelp(name, stdout)) return 0;
        return Fail("no command or group of commands '" + name + "' (see: " + CommandHint("help") +
                    ")");
    }
    auto it = table.find(name);
    if (it == table.end()) {
        // A group's name alone ("bt") shows the group.
        if (PrintHelp(name, stderr)) return 2;
        std::fprintf(stderr, "handheld: unknown command '%s'\n", name.c_str());
        return Usage();
    }
    // Said at once: a device there could never run (its server could not listen).
    if (name != "help" && ce::DeviceRoot().size() + kSocketName.size() > kLongestSocketPath) {
        return Fail("the device folder " + ce::DeviceRoot() +
                    " is too long a path for its socket (" + std::to_string(kLongestSocketPath) +
                    " characters at most with /device.sock); choose a shorter --root");
    }
    // The command sees only its own arguments, and its return value becomes the exit status.
    args.words.erase(args.words.begin(), args.words.begin() + used);
    return it->second.run(args);
}
