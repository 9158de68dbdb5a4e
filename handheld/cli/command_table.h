// The registered subcommands, shared by the dispatch (main.cpp) and the help (help.cpp).
#pragma once

#include "command.h"

#include <map>
#include <string>

namespace handheld {

struct Command {
    std::string usage;    // the arguments after the name
    std::string summary;  // one line: what it does
    CommandDetails details = nullptr;
    CommandFunction run = nullptr;
};

// Every registered command by name ("key", "reg get"), in name order.
std::map<std::string, Command>& Commands();

}  // namespace handheld
