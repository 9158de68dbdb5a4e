// The Bluetooth subcommands that act on the devices around the handheld: bt add, pair, unpair,
// range, connect (the headset opens a connection on its own), disconnect and disable-service.
// Arguments are checked before the device is asked, so a bad one changes nothing.
#include "automation/stack_automation.h"
#include "command.h"

#include <ce/handheld.h>
#include <ce/wstring.h>

#include <cstdio>
#include <string>

namespace handheld {
namespace {

// The device's address from the first word; false after printing why.
bool TakeAddress(CommandArgs& args, const char* command, uint64_t& address, int& exitCode) {
    // On either failure the words are left as they were and exitCode holds what the command must
    // return. On success exitCode is not written.
    if (args.words.empty()) {
        exitCode = Fail(std::string(command) + " needs a device address (12 hexadecimal digits)");
        return false;
    }
    if (!ce::ParseBluetoothAddress(args.words[0], address)) {
        exitCode = Fail(std::string(command) + ": \"" + args.words[0] +
                        "\" is not a device address (12 hexadecimal digits, such as "
                        "00A0C61E2F3B)");
        return false;
    }
    // Removing the address lets each command find its own arguments from words[0] on: after "ADDR
    // on", bt range sees just "on".
    args.words.erase(args.words.begin());
    return true;
}

// exitCode is written only on failure, and the caller then returns it unchanged. The hint is added
// to whatever reason the client gave.
bool Connect(AutomationClient& client, int& exitCode) {
    std::string error;
    if (client.Connect(ce::DeviceRoot(), error)) return true;
    exitCode = Fail(error + " (is the device running? try: handheld run --headless)");
    return false;
}

// One line for what the stack answered.
std::string Explain(uint32_t error, const std::string& address) {
    // Callers deal with 0 first, so this sees failures only. kNoAnswer comes from the automation
    // call rather than the stack, but shares the switch because both arrive in the same return
    // value.
    switch (error) {
        case kNoAnswer:
            return "the device server did not answer";
        case ERROR_NOT_FOUND:
            return "no device " + address +
                   " is around the handheld (add it with: handheld bt add)";
        case ERROR_ALREADY_EXISTS:
            return "a device " + address + " is already around the handheld";
        case ERROR_NOT_ENOUGH_MEMORY:
            return std::to_string(ce::kMaxBluetoothDevices) +
                   " devices are around the handheld already";
        case ERROR_SERVICE_NOT_ACTIVE:
            return "the Bluetooth radio is off (handheld bt radio on)";
        case ERROR_TIMEOUT:
            return address + " is out of range (handheld bt range " + address + " on)";
        case ERROR_ACCESS_DENIED:
            return address + " is not paired with the handheld (handheld bt pair " + address + ")";
        // Any other number is shown as it is, so an error without its own sentence still reaches
        // the user.
        default:
            return "the stack refused: error " + std::to_string(error);
    }
}

// Sends one action and prints `done` as the answer.
int Act(proto::BtDeviceOp op, uint64_t address, const std::u16string& service,
        const std::string& done) {
    // The success text is built by the caller in advance but printed only once the stack has
    // answered 0, so a refused action never prints it.
    AutomationClient client;
    int exitCode = 0;
    if (!Connect(client, exitCode)) return exitCode;
    const std::string text = ce::BluetoothAddressText(address);
    uint32_t error = ActOnStackDevice(client, op, address, service);
    // Explain is not told which op was sent, so this case is handled before it. Otherwise a
    // service the device does not offer would end in the default text, "the stack refused: error
    // 87".
    if (error == ERROR_INVALID_PARAMETER && op == proto::kBtDisableService) {
        return Fail(text + " offers no service " + ce::BluetoothServiceShortName(service));
    }
    if (error != 0) return Fail(Explain(error, text));
    std::printf("%s\n", done.c_str());
    return 0;
}

// Options and flags are taken first, so that only ADDR and NAME should be left in words; the
// address is then taken, and exactly one word must remain. Each value is parsed straight into the
// entry that is sent at the end.
int BtAdd(CommandArgs& args) {
    ce::BluetoothDeviceEntry device;
    std::string classText, services, error;
    if (!TakeOption(args, "--class", classText)) return Fail("--class needs a number");
    if (!TakeOption(args, "--services", services)) return Fail("--services needs a list");
    // Both flags are negative while the fields are positive, hence the inversion: with neither
    // flag given, the device is in range and authentication succeeds.
    device.inRange = !TakeFlag(args, "--out-of-range");
    device.authSucceeds = !TakeFlag(args, "--auth-fails");
    int exitCode = 0;
    if (!TakeAddress(args, "bt add", device.address, exitCode)) return exitCode;
    // A remaining word that starts with "--" is an option nobody took, such as a misspelt one. It
    // is refused instead of becoming the name, so a device name cannot begin with two dashes.
    if (args.words.size() != 1 || args.words[0].starts_with("--")) {
        return Fail(
            "bt add needs: ADDR NAME [--class N] [--services hf,a2dp,...] "
            "[--out-of-range] [--auth-fails]");
    }
    const std::string& name = args.words[0];
    // The limit counts UTF-8 bytes, not characters: a name of ten "é" uses 20 of them. The
    // conversion runs last, fills device.name, and fails on text that is not valid UTF-8.
    if (name.empty() || name.size() > ce::kMaxBluetoothNameBytes ||
        !ce::TryFromUtf8(name, device.name)) {
        return Fail("bt add: a device name is 1 to " + std::to_string(ce::kMaxBluetoothNameBytes) +
                    " bytes of UTF-8");
    }
    // Empty text means no class was given, and deviceClass then keeps the default of the entry.
    // --services below works the same way.
    if (!classText.empty() && !ce::ParseBluetoothClass(classText, device.deviceClass)) {
        return Fail("bt add: --class \"" + classText + "\" is not a 24-bit number");
    }
    if (!services.empty() && !ce::ParseBluetoothServices(services, device.services, error)) {
        return Fail("bt add: " + error);
    }
    AutomationClient client;
    if (!Connect(client, exitCode)) return exitCode;
    // Formatted from the parsed number rather than copied from the argument, so messages and JSON
    // show one spelling of an address however it was typed.
    const std::string text = ce::BluetoothAddressText(device.address);
    if (uint32_t refused = AddStackDevice(client, device); refused != 0) {
        return Fail(Explain(refused, text));
    }
    std::printf("{\"added\":%s}\n", JsonString(text).c_str());
    return 0;
}

// The commands that take just an address.
template <proto::BtDeviceOp Op>
int AddressOnly(CommandArgs& args, const char* command, const char* key) {
    // Shared body of pair, unpair, connect and disconnect, which differ only in the op, the
    // command name used in errors and the JSON key. For bt pair the output is one object with the
    // key "paired" and the address as its value.
    uint64_t address = 0;
    int exitCode = 0;
    if (!TakeAddress(args, command, address, exitCode)) return exitCode;
    if (!args.words.empty()) return Fail(std::string(command) + " takes only the address");
    return Act(
        Op, address, {},
        "{\"" + std::string(key) + "\":" + JsonString(ce::BluetoothAddressText(address)) + "}");
}

int BtPair(CommandArgs& args) {
    return AddressOnly<proto::kBtPair>(args, "bt pair", "paired");
}
int BtUnpair(CommandArgs& args) {
    return AddressOnly<proto::kBtUnpair>(args, "bt unpair", "unpaired");
}
int BtConnect(CommandArgs& args) {
    return AddressOnly<proto::kBtConnect>(args, "bt connect", "connected");
}
int BtDisconnect(CommandArgs& args) {
    return AddressOnly<proto::kBtDisconnect>(args, "bt disconnect", "disconnected");
}

int BtRange(CommandArgs& args) {
    uint64_t address = 0;
    int exitCode = 0;
    if (!TakeAddress(args, "bt range", address, exitCode)) return exitCode;
    // TakeAddress has already removed the address, so one word must be left. The match is exact:
    // "ON" is refused.
    if (args.words.size() != 1 || (args.words[0] != "on" && args.words[0] != "off")) {
        return Fail("bt range needs: ADDR on|off");
    }
    // The direction is sent as one of two ops, not as a value alongside a single op.
    bool on = args.words[0] == "on";
    return Act(on ? proto::kBtRangeOn : proto::kBtRangeOff, address, {},
               "{\"device\":" + JsonString(ce::BluetoothAddressText(address)) +
                   ",\"inRange\":" + (on ? "true" : "false") + "}");
}

int BtDisableService(CommandArgs& args) {
    uint64_t address = 0;
    int exitCode = 0;
    if (!TakeAddress(args, "bt disable-service", address, exitCode)) return exitCode;
    std::vector<std::u16string> ids;
    std::string error;
    if (args.words.size() != 1) return Fail("bt disable-service needs: ADDR SERVICE");
    // Uses the same list parser as --services, so both commands accept the same names. "hf,a2dp"
    // parses well but gives two ids and is refused by the size test; error is then empty, and the
    // general hint is printed instead. Past this check ids[0] exists.
    if (!ce::ParseBluetoothServices(args.words[0], ids, error) || ids.size() != 1) {
        return Fail("bt disable-service: " +
                    (error.empty() ? "one service, such as hf or a2dp" : error));
    }
    // The stack gets the full id, while the output shows the short name.
    return Act(proto::kBtDisableService, address, ids[0],
               "{\"device\":" + JsonString(ce::BluetoothAddressText(address)) +
                   ",\"disabled\":" + JsonString(ce::BluetoothServiceShortName(ids[0])) + "}");
}

}  // namespace

HANDHELD_COMMAND("bt add",
                 "bt add ADDR NAME [--class N] [--services hf,a2dp,...] [--out-of-range] "
                 "[--auth-fails]",
                 BtAdd);
HANDHELD_COMMAND("bt pair", "bt pair ADDR", BtPair);
HANDHELD_COMMAND("bt unpair", "bt unpair ADDR", BtUnpair);
HANDHELD_COMMAND("bt range", "bt range ADDR on|off", BtRange);
HANDHELD_COMMAND("bt connect", "bt connect ADDR  (the headset opens a connection)", BtConnect);
HANDHELD_COMMAND("bt disconnect", "bt disconnect ADDR  (the headset drops its connections)",
                 BtDisconnect);
HANDHELD_COMMAND("bt disable-service", "bt disable-service ADDR SERVICE", BtDisableService);

}  // namespace handheld
