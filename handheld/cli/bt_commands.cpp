// The Bluetooth subcommands: bt status (the stack's state as JSON), bt radio on|off|discoverable,
// and bt fail radio ERROR [--count N] | bt fail clear, which make the radio's mode switches fail
// so that tests see a radio that cannot switch. Everything goes to the running device's server.
#include "command.h"
#include "server/automation_client.h"

#include <ce/bluetooth.h>
#include <ce/handheld.h>

#include <charconv>
#include <cstdio>
#include <string>

namespace handheld {
namespace {

using proto::MessageId;

struct ModeName {
    const char* name;
    uint32_t mode;
};
constexpr ModeName kModeNames[] = {
    {"off", BTH_POWER_OFF}, {"on", BTH_CONNECTABLE}, {"discoverable", BTH_DISCOVERABLE}};

// The error numbers a radio is made to fail with, by name; any other is given as a number.
struct ErrorName {
    const char* name;
    uint32_t error;
};
constexpr ErrorName kErrorNames[] = {
    {"ERROR_NOT_READY", ERROR_NOT_READY}, {"ERROR_GEN_FAILURE", ERROR_GEN_FAILURE},
    {"ERROR_BUSY", ERROR_BUSY},           {"ERROR_SERVICE_NOT_ACTIVE", ERROR_SERVICE_NOT_ACTIVE},
    {"ERROR_TIMEOUT", ERROR_TIMEOUT},
};

std::string NameOfMode(int64_t mode) {
    for (const ModeName& m : kModeNames) {
        if (m.mode == mode) return m.name;
    }
    return "unknown";
}

// A whole-word unsigned number, decimal or 0x hexadecimal, in 1..max.
bool ParsePositive(const std::string& text, uint32_t max, uint32_t& value) {
    std::string_view digits = text;
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    uint64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n, base);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return false;
    if (n == 0 || n > max) return false;
    value = static_cast<uint32_t>(n);
    return true;
}

bool ParseError(const std::string& text, uint32_t& error) {
    for (const ErrorName& e : kErrorNames) {
        if (text == e.name) {
            error = e.error;
            return true;
        }
    }
    return ParsePositive(text, 0xFFFFFFFF, error);
}

bool Connect(AutomationClient& client, std::string& error) {
    if (client.Connect(ce::DeviceRoot(), error)) return true;
    error += " (is the device running? try: handheld run --headless)";
    return false;
}

int BtStatus(CommandArgs& args) {
    if (!args.words.empty()) return Fail("bt status takes no arguments");
    AutomationClient client;
    std::string error;
    if (!Connect(client, error)) return Fail(error);
    proto::Result mode{};
    if (!client.RequestResult<MessageId::BthGetMode>(proto::Zeroed<proto::Empty>(), mode)) {
        return Fail("the device server did not answer");
    }
    if (mode.error != 0) return Fail("the radio's mode: error " + std::to_string(mode.error));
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
    std::string error;
    if (!Connect(client, error)) return Fail(error);
    auto request = proto::Zeroed<proto::BthMode>();
    request.mode = wanted->mode;
    proto::Result result{};
    if (!client.RequestResult<MessageId::BthSetMode>(request, result)) {
        return Fail("the device server did not answer");
    }
    if (result.error != 0) {
        return Fail("the radio did not switch " + std::string(wanted->name) + ": error " +
                    std::to_string(result.error));
    }
    std::printf("{\"radio\":%s,\"changed\":%s}\n", JsonString(wanted->name).c_str(),
                result.value != 0 ? "true" : "false");
    return 0;
}

int BtFail(CommandArgs& args) {
    std::string countText;
    if (!TakeOption(args, "--count", countText)) return Fail("--count needs a number");
    auto fault = proto::Zeroed<proto::BthRadioFault>();
    bool clear = args.words.size() == 1 && args.words[0] == "clear";
    if (!clear) {
        if (args.words.size() != 2 || args.words[0] != "radio") {
            return Fail("bt fail needs: radio ERROR [--count N] | clear");
        }
        if (!ParseError(args.words[1], fault.error)) {
            return Fail("bt fail radio: \"" + args.words[1] +
                        "\" is no error number (a positive number or a name such as "
                        "ERROR_NOT_READY)");
        }
        if (!countText.empty() && !ParsePositive(countText, 1000000, fault.count)) {
            return Fail("--count needs a number from 1 to 1000000");
        }
    } else if (!countText.empty()) {
        return Fail("bt fail clear takes no --count");
    }
    AutomationClient client;
    std::string error;
    if (!Connect(client, error)) return Fail(error);
    proto::Result result{};
    if (!client.RequestResult<MessageId::BthRadioFault>(fault, result) || result.error != 0) {
        return Fail("the device server did not take the failure");
    }
    if (clear) {
        std::printf("{\"fail\":null}\n");
    } else {
        std::printf("{\"fail\":\"radio\",\"error\":%u,\"count\":%u}\n", fault.error, fault.count);
    }
    return 0;
}

}  // namespace

HANDHELD_COMMAND("bt status", "bt status", BtStatus);
HANDHELD_COMMAND("bt radio", "bt radio on|off|discoverable", BtRadio);
HANDHELD_COMMAND("bt fail", "bt fail radio ERROR [--count N] | bt fail clear", BtFail);

}  // namespace handheld
