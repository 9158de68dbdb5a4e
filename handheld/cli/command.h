// The subcommand table of the `handheld` command. Each subcommand lives in the file of its
// area and registers itself with HANDHELD_COMMAND; main.cpp parses --root and dispatches, and
// help.cpp makes `handheld help` from the same table, so a new subcommand appears in the help
// by registering itself.
//
// Contract: output meant for programs is one JSON object on one line on standard output;
// errors go to standard error, with a non-zero exit code.
#pragma once

#include <ce/handheld.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace handheld {

class AutomationClient;

struct CommandArgs {
    std::vector<std::string> words;  // the arguments after the subcommand name(s)
};

// Fails the command: prints "handheld: <message>" to standard error and returns exit code 2.
int Fail(const std::string& message);

using CommandFunction = int (*)(CommandArgs& args);
// More help for `handheld help NAME` than the one-line summary: lines made when asked, so that
// they can list what the command knows (key names, log files).
using CommandDetails = std::string (*)();

struct CommandRegistration {
    CommandRegistration(const char* name, const char* usage, CommandFunction run,
                        const char* summary = "", CommandDetails details = nullptr);
};

// Registers a subcommand: its name (one or two words: "reg get"; the longest registered match
// wins), its usage (the arguments after the name: "X Y"; a usage that repeats the name is shown
// without the repeat), the function, and optionally a one-line summary and a CommandDetails.
#define HANDHELD_COMMAND(name, usage, function, ...)                    \
    static ::handheld::CommandRegistration handheld_command_##function( \
        name, usage, function __VA_OPT__(, ) __VA_ARGS__)

// The usage and help of a command ("key") or of a group of them ("bt", "wait"); false when the
// name is neither. help.cpp.
bool PrintHelp(const std::string& name, std::FILE* to);
// The usage of every command, to standard error; the exit code of a command line that named none.
int Usage();

// Takes "--flag VALUE" out of args; empty when absent. Fails on a flag without a value.
bool TakeOption(CommandArgs& args, const std::string& flag, std::string& value);
// Takes "--flag" out of args; true when it was there.
bool TakeFlag(CommandArgs& args, const std::string& flag);
// Takes "--timeout MS" out of args: milliseconds from 0 to max (fallback when absent); false with
// a message for anything else.
bool TakeTimeout(CommandArgs& args, int fallback, int max, int& milliseconds, std::string& error);

// A command line a person can type next for the same device: the command as it was called, with
// the --root that was given, and the words ("stop" -> "handheld --root /tmp/d stop").
std::string CommandHint(const std::string& words);
// Connects the client to the running device; otherwise fails with the reason and how to start
// the device, and sets exitCode.
bool ConnectToDevice(AutomationClient& client, int& exitCode);

// Numbers in arguments are read as the device reads them in its own files (ce/handheld.h).
using ce::ParseUnsigned;

// JSON output helpers: a quoted, escaped string.
std::string JsonString(const std::string& text);

// The whole of a host file; false when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text);

}  // namespace handheld
