// The subcommand table of the `handheld` command. Each subcommand lives in the file of its
// area and registers itself with HANDHELD_COMMAND; main.cpp parses --root and dispatches.
//
// Contract: output meant for programs is one JSON object on one line on standard output;
// errors go to standard error, with a non-zero exit code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace handheld {

struct CommandArgs {
    std::vector<std::string> words;  // the arguments after the subcommand name(s)
};

// Fails the command: prints "handheld: <message>" to standard error and returns exit code 2.
int Fail(const std::string& message);

using CommandFunction = int (*)(CommandArgs& args);

struct CommandRegistration {
    CommandRegistration(const char* name, const char* usage, CommandFunction run);
};

// name may hold two words ("reg get"); the longest registered match wins.
#define HANDHELD_COMMAND(name, usage, function) \
    static ::handheld::CommandRegistration handheld_command_##function(name, usage, function)

// Takes "--flag VALUE" out of args; empty when absent. Fails on a flag without a value.
bool TakeOption(CommandArgs& args, const std::string& flag, std::string& value);
// Takes "--flag" out of args; true when it was there.
bool TakeFlag(CommandArgs& args, const std::string& flag);

// A whole-word unsigned number, decimal or 0x hexadecimal, no larger than max; false for
// anything else (a sign, a blank, a second prefix, a number past max).
bool ParseUnsigned(const std::string& text, uint32_t max, uint32_t& value);

// JSON output helpers: a quoted, escaped string.
std::string JsonString(const std::string& text);

// The whole of a host file; false when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text);

}  // namespace handheld
