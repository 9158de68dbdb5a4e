// The fail commands: parsing OPERATION ERROR [--count N] | clear and arming the fault plan of
// the running device through the automation client.
#include "fault_commands.h"

#include "automation/automation_client.h"
#include "error_names.h"

#include <ce/handheld.h>
#include <ce/types.h>

#include <cstdio>
#include <span>

namespace handheld {
namespace {

// A whole-word unsigned number, decimal or 0x hexadecimal, in 1..max.
bool ParsePositive(const std::string& text, uint32_t max, uint32_t& value) {
    // Parsed into a local first, so value changes only on success. Zero is refused here because
    // the parser is given only an upper limit.
    uint32_t n = 0;
    if (!ParseUnsigned(text, max, n) || n == 0) return false;
    value = n;
    return true;
}

// An area without names of its own passes an empty span and gets false.
bool FindError(const std::string& text, std::span<const FaultError> names, uint32_t& error) {
    for (const FaultError& e : names) {
        if (text == e.name) {
            error = e.error;
            return true;
        }
    }
    return false;
}

// The area's own names, the platform's ERROR_ names (error_names.h), or a number.
bool ParseError(const std::string& text, const FaultArea& area, uint32_t& error) {
    // The area's names are tried first, so they win over a common name spelt the same.
    // ERROR_SUCCESS is found but gives 0, so it falls through to the number parser and is refused
    // there; "0x5" matches no name and becomes 5.
    return FindError(text, area.errorNames, error) || (ErrorByName(text, error) && error != 0) ||
           ParsePositive(text, 0xFFFFFFFF, error);
}

bool IsOperationOf(const FaultArea& area, const std::string& word) {
    for (const std::string& operation : area.operations) {
        if (word == operation) return true;
    }
    return false;
}

// Joins the names for the usage message: operations a and b give "a|b".
std::string Operations(const FaultArea& area) {
    std::string list;
    for (const std::string& operation : area.operations) {
        list += (list.empty() ? "" : "|") + operation;
    }
    return list;
}

}  // namespace

int RunFailCommand(CommandArgs& args, const FaultArea& area) {
    const std::string command = area.command;
    std::string countText;
    // Taken out before the words are counted, so --count does not upset the checks for one or two
    // words below.
    if (!TakeOption(args, "--count", countText)) return Fail("--count needs a number");
    uint32_t error = 0;
    uint32_t count = 0;
    // Only a lone "clear" counts; with a second word it is treated as an operation name and
    // checked against the area's list.
    bool clear = args.words.size() == 1 && args.words[0] == "clear";
    if (!clear) {
        if (args.words.size() != 2 || !IsOperationOf(area, args.words[0])) {
            return Fail(command + " needs: " + Operations(area) + " ERROR [--count N] | clear");
        }
        if (!ParseError(args.words[1], area, error)) {
            return Fail(command + " " + args.words[0] + ": \"" + args.words[1] +
                        "\" is no error number (a positive number or a name such as "
                        "ERROR_NOT_READY)");
        }
        // Without --count, count stays 0, and that 0 is what is sent to the server and printed.
        if (!countText.empty() && !ParsePositive(countText, 1000000, count)) {
            return Fail("--count needs a number from 1 to 1000000");
        }
    } else if (!countText.empty()) {
        return Fail(command + " clear takes no --count");
    }
    AutomationClient client;
    int code = 0;
    // Connecting comes after all the argument checks, so a mistyped command is reported as such
    // even when no device is running.
    if (!ConnectToDevice(client, code)) return code;
    uint32_t refused = clear ? client.ClearFaults(area.area)
                             : client.SetFault(area.area, args.words[0], error, count);
    if (refused != 0) return Fail("the device server did not take the failure");
    if (clear) {
        std::printf("{\"fail\":null}\n");
    } else {
        std::printf("{\"fail\":%s,\"error\":%u,\"count\":%u}\n", JsonString(args.words[0]).c_str(),
                    error, count);
    }
    return 0;
}

}  // namespace handheld
