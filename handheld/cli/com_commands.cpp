// The COM subcommand: com fail CoInitializeEx ERROR [--count N] | com fail clear, which arm the
// device's fault plan so that the COM start-up of device programs fails (the grid library then
// makes no window).
#include "command.h"
#include "fault_commands.h"

namespace handheld {
namespace {

const FaultArea kComFaults{"com", "com fail", {"CoInitializeEx"}};

int ComFail(CommandArgs& args) {
    return RunFailCommand(args, kComFaults);
}

}  // namespace

HANDHELD_COMMAND("com fail", "CoInitializeEx ERROR [--count N] | clear", ComFail,
                 "make the COM start-up of device programs fail with ERROR");

}  // namespace handheld
