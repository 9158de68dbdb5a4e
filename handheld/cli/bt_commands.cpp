// The Bluetooth subcommands: bt status (the stack's state as JSON), bt radio on|off|discoverable,
// and bt fail radio ERROR [--count N] | bt fail clear, which arm the device's fault plan so that
// the radio's mode switches fail and tests see a radio that cannot switch. Everything goes to the
// running device's server.
#include "automation/automation_client.h"
#include "command.h"
#include "error_names.h"
#include "fault_commands.h"

#include <ce/bluetooth.h>
#include <ce/handheld.h>

#include <cstdio>
#include <string>

namespace handheld {
namespace {

struct ModeName {
    const char* name;
    uint32_t mode;
};
constexpr ModeName kModeNames[] = {
    {"off", BTH_POWER_OFF}, {"on", BTH_CONNECTABLE}, {"discoverable", BTH_DISCOVERABLE}};

std::string NameOfMode(int64_t mode) {
    for (const ModeName& m : kModeNames) {
        if (m.mode == mode) return m.name;
    }
    return "unknown";
}

int BtStatus(CommandArgs& args) {
    if (!args.words.empty()) return Fail("bt status takes no arguments");
    AutomationClient client;
    int code = 0;
    if (!ConnectToDevice(client, code)) return code;
    proto::Result mode{};
    if (!client.RadioMode(mode)) {
        return Fail("the device server did not answer");
    }
    if (mode.error != 0) return Fail("the radio's mode: " + ErrorText(mode.error));
    std::printf("{\"radio\":%s,\"mode\":%lld}\n", JsonString(NameOfMode(mode.value)).c_str(),
                static_cast<long long>(mode.value));
    return 0;
}

int BtRadio(CommandArgs& args) {
    if (args.words.size() != 1) return Fail("bt radio needs on, off or discoverable");
    const ModeName* wanted = nullptr;
    for (const ModeName& m : kModeNames) {
        if (args.words[0] == m.name) wanted = &m;
    }
    if (wanted == nullptr) {
        return Fail("bt radio: unknown mode \"" + args.words[0] + "\" (on, off or discoverable)");
    }
    AutomationClient client;
    int code = 0;
    if (!ConnectToDevice(client, code)) return code;
    proto::Result result{};
    if (!client.SetRadioMode(wanted->mode, result)) {
        return Fail("the device server did not answer");
    }
    if (result.error != 0) {
        return Fail("the radio did not switch " + std::string(wanted->name) + ": " +
                    ErrorText(result.error));
    }
    std::printf("{\"radio\":%s,\"changed\":%s}\n", JsonString(wanted->name).c_str(),
                result.value != 0 ? "true" : "false");
    return 0;
}

// The Bluetooth operations that can be made to fail; the stack adds its own here.
const FaultArea kBluetoothFaults{"bt", "bt fail", {"radio"}};

int BtFail(CommandArgs& args) {
    return RunFailCommand(args, kBluetoothFaults);
}

}  // namespace

HANDHELD_COMMAND("bt status", "", BtStatus, "the Bluetooth radio's mode");
HANDHELD_COMMAND("bt radio", "on|off|discoverable", BtRadio, "switch the Bluetooth radio");
HANDHELD_COMMAND("bt fail", "radio ERROR [--count N] | clear", BtFail,
                 "make the radio's next switches fail with ERROR");

}  // namespace handheld
