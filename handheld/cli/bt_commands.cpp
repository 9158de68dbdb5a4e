// The Bluetooth subcommands about the stack as a whole: bt status (the stack's state as JSON),
// bt radio on|off|discoverable, and bt fail OPERATION ERROR [--count N] | bt fail clear, which
// arm the device's fault plan so that tests see a radio, a stack device or the audio fail.
// Everything goes to the running device's server; the devices around the handheld have their
// own commands (bt_device_commands.cpp).
#include "automation/automation_client.h"
#include "automation/stack_automation.h"
#include "command.h"
#include "error_names.h"
#include "fault_commands.h"
#include "server/stack_device_control.h"

#include <ce/bluetooth.h>
#include <ce/handheld.h>
#include <ce/wstring.h>

#include <cstdio>
#include <optional>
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

std::string AddressJson(const std::optional<uint64_t>& address) {
    return address ? JsonString(ce::BluetoothAddressText(*address)) : "null";
}

std::string HandleJson(uint16_t handle) {
    return handle != 0 ? std::to_string(handle) : "null";
}

std::string DeviceJson(const StackDeviceStatus& d) {
    std::string services;
    for (const StackServiceStatus& s : d.services) {
        if (!services.empty()) services += ',';
        services += "{\"service\":" + JsonString(ce::BluetoothServiceShortName(s.id)) +
                    ",\"id\":" + JsonString(ce::ToUtf8(s.id)) +
                    ",\"enabled\":" + (s.enabled ? "true" : "false") + "}";
    }
    return "{\"address\":" + JsonString(ce::BluetoothAddressText(d.address)) +
           ",\"name\":" + JsonString(ce::ToUtf8(d.name)) +
           ",\"class\":" + std::to_string(d.deviceClass) + ",\"services\":[" + services +
           "],\"paired\":" + (d.paired ? "true" : "false") +
           ",\"inRange\":" + (d.inRange ? "true" : "false") +
           ",\"authFails\":" + (d.authSucceeds ? "false" : "true") +
           ",\"connection\":" + HandleJson(d.aclHandle) +
           ",\"scoConnection\":" + HandleJson(d.scoHandle) + "}";
}

// The stack as one JSON object: the radio, the speakerphone, where A2DP streams and the SCO
// link goes, every device around the handheld, and the connections with their handles.
int BtStatus(CommandArgs& args) {
    if (!args.words.empty()) return Fail("bt status takes no arguments");
    AutomationClient client;
    int code = 0;
    if (!ConnectToDevice(client, code)) return code;
    StackStatus status;
    if (!QueryStackStatus(client, status)) return Fail("the device server did not answer");
    std::string devices, connections;
    for (const StackDeviceStatus& d : status.devices) {
        if (!devices.empty()) devices += ',';
        devices += DeviceJson(d);
        for (uint16_t handle : {d.aclHandle, d.scoHandle}) {
            if (handle == 0) continue;
            if (!connections.empty()) connections += ',';
            connections += "{\"handle\":" + std::to_string(handle) +
                           ",\"address\":" + JsonString(ce::BluetoothAddressText(d.address)) +
                           ",\"sco\":" + (handle == d.scoHandle ? "true" : "false") + "}";
        }
    }
    std::printf(
        "{\"radio\":%s,\"mode\":%u,\"speakerphone\":%s,\"a2dp\":%s,\"sco\":%s,"
        "\"devices\":[%s],\"connections\":[%s]}\n",
        JsonString(NameOfMode(status.radioMode)).c_str(), status.radioMode,
        status.speakerphone ? "true" : "false", AddressJson(status.streamingTo).c_str(),
        AddressJson(status.scoWith).c_str(), devices.c_str(), connections.c_str());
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

// The Bluetooth operations that can be made to fail: the radio's switch, the stack devices'
// controls, streaming, the speakerphone and sounds.
const FaultArea kBluetoothFaults{
    "bt",
    "bt fail",
    {"radio", bt_operations::kAuthenticate, bt_operations::kList, bt_operations::kPrepare,
     bt_operations::kConnect, bt_operations::kClose, bt_operations::kSignal, bt_operations::kSco,
     bt_operations::kA2dp, bt_operations::kSpeakerphone, bt_operations::kSound}};

int BtFail(CommandArgs& args) {
    return RunFailCommand(args, kBluetoothFaults);
}

}  // namespace

HANDHELD_COMMAND("bt status", "", BtStatus,
                 "the stack as JSON: radio, speakerphone, audio paths, devices, connections");
HANDHELD_COMMAND("bt radio", "on|off|discoverable", BtRadio, "switch the Bluetooth radio");
HANDHELD_COMMAND("bt fail", "OPERATION ERROR [--count N] | clear", BtFail,
                 "make the stack's next OPERATION fail with ERROR (OPERATION: radio, "
                 "authenticate, list, prepare, connect, close, signal, sco, a2dp, speakerphone, "
                 "sound)");

}  // namespace handheld
