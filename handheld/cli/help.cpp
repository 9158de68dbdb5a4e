// `handheld help`, `handheld COMMAND --help` and the usage printed for a bad command line, all
// made from the registered commands (command_table.h): a command that registers itself with a
// summary, and CommandDetails when it has more to say, is in the help.
#include "command_table.h"

#include <cstdio>
#include <string>

namespace handheld {
namespace {

// Summaries stand in a column after the usages; one that would pass the right margin goes on
// the next line.
constexpr size_t kSummaryColumn = 44;
constexpr size_t kRightMargin = 100;

// What a person needs before any command: the display window's keys (screen_input.h).
constexpr const char* kWindowKeys =
    "In the window of `handheld run` the mouse is the stylus, the arrow keys and Enter are the\n"
    "navigation pad, F1 and F2 are the left and right soft keys, F3 to F8 the other hardware\n"
    "buttons; closing the window stops the device.\n";

std::string Line(const std::string& name, const Command& command) {
    std::string line = "  " + name + (command.usage.empty() ? "" : " " + command.usage);
    if (command.summary.empty()) return line + "\n";
    if (line.size() + 2 > kSummaryColumn || kSummaryColumn + command.summary.size() > kRightMargin)
        return line + "\n      " + command.summary + "\n";
    return line + std::string(kSummaryColumn - line.size(), ' ') + command.summary + "\n";
}

void PrintAll(std::FILE* to) {
    std::fprintf(to,
                 "usage: handheld [--root DIR] COMMAND ...\n"
                 "The device is the folder DIR (default ./device, or $HANDHELD_ROOT).\n\n");
    for (const auto& [name, command] : Commands()) std::fputs(Line(name, command).c_str(), to);
    std::fprintf(
        to, "\n%s\nMore about one command: handheld help COMMAND, or handheld COMMAND --help.\n",
        kWindowKeys);
}

int Help(CommandArgs& args) {
    if (args.words.empty()) {
        PrintAll(stdout);
        return 0;
    }
    std::string name = args.words[0];
    for (size_t i = 1; i < args.words.size(); ++i) name += " " + args.words[i];
    if (PrintHelp(name, stdout)) return 0;
    return Fail("no command or group of commands '" + name + "' (see: handheld help)");
}

}  // namespace

std::map<std::string, Command>& Commands() {
    static std::map<std::string, Command> table;
    return table;
}

bool PrintHelp(const std::string& name, std::FILE* to) {
    if (name.empty()) {
        PrintAll(to);
        return true;
    }
    const auto& table = Commands();
    if (auto it = table.find(name); it != table.end()) {
        const Command& command = it->second;
        std::fprintf(to, "usage: handheld [--root DIR] %s%s\n", name.c_str(),
                     command.usage.empty() ? "" : (" " + command.usage).c_str());
        if (!command.summary.empty()) std::fprintf(to, "%s\n", command.summary.c_str());
        if (command.details != nullptr) std::fprintf(to, "\n%s", command.details().c_str());
        return true;
    }
    // A group: the commands whose first word is the name ("bt" -> "bt status", "bt radio").
    std::string lines;
    for (const auto& [other, command] : table) {
        if (other.rfind(name + " ", 0) == 0) lines += Line(other, command);
    }
    if (lines.empty()) return false;
    std::fprintf(to, "usage: handheld [--root DIR] %s ...\n%s", name.c_str(), lines.c_str());
    return true;
}

int Usage() {
    PrintAll(stderr);
    return 2;
}

HANDHELD_COMMAND("help", "[COMMAND]", Help, "this help, or the help of one command or group");

}  // namespace handheld
