// The fail subcommands of each area of the handheld (`handheld bt fail ...`, `handheld phone fail
// ...`): one grammar, OPERATION ERROR [--count N] | clear, over the device's one fault plan.
#pragma once

#include "command.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace handheld {

// An area's fail command: its name in the fault plan ("bt"), the command's words ("bt fail")
// and the operations that can be made to fail ("radio", ...).
struct FaultError {
    const char* name;
    uint32_t error;
};
struct FaultArea {
    const char* area;
    const char* command;
    std::vector<std::string> operations;
    // Error names of the area (LINEERR_OPERATIONFAILED, ...) besides the common ERROR_ ones.
    std::vector<FaultError> errorNames = {};
};

// Runs `<command> OPERATION ERROR [--count N]` (prints {"fail":"OPERATION","error":E,"count":N})
// or `<command> clear` (clears the area's faults, prints {"fail":null}). ERROR is a positive
// number (decimal or 0x hexadecimal) or a name such as ERROR_NOT_READY or one of the area's.
int RunFailCommand(CommandArgs& args, const FaultArea& area);

}  // namespace handheld
