// The phone subcommands: phone status and phone outbox (what the modem shows, as JSON), the
// network's side of calls (incoming, caller-id, ring, remote-answer, remote-hangup, digits), the
// radio, registration and signal, reply and ring timing, the data port (data-send,
// data-received), and phone fail over the device's fault plan. Everything goes to the running
// device's server; a bad argument changes nothing.
#include "automation/automation_client.h"
#include "automation/phone_automation.h"
#include "command.h"
#include "fault_commands.h"
#include "server/modem.h"

#include <ce/handheld.h>
#include <ce/sms.h>
#include <ce/tapi.h>
#include <ce/wstring.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace handheld {
namespace {

// The running device's phone; fails the command when no device answers.
class Phone {
  public:
    // Must succeed before * or -> is used for a request. On failure the message has already been
    // given through Fail, so the commands just return 2 without another message.
    bool Connect() {
        std::string error;
        if (client_.Connect(ce::DeviceRoot(), error)) return true;
        Fail(error + " (is the device running? try: handheld run --headless)");
        return false;
    }
    PhoneAutomation& operator*() { return phone_; }
    PhoneAutomation* operator->() { return &phone_; }

  private:
    AutomationClient client_;
    // Built from client_, so it has to stay declared below it: members are initialised in the
    // order of their declaration, and the other way round phone_ would be handed a client that is
    // not constructed yet.
    PhoneAutomation phone_{client_};
};

// Milliseconds, or "never".
bool ParseDelay(const std::string& text, uint32_t& value) {
    if (text == "never") {
        value = Modem::kNever;
        return true;
    }
    // The upper bound is kNever - 1, so a number can't collide with the value that stands for
    // "never"; only the word itself gives kNever.
    return ParseUnsigned(text, Modem::kNever - 1, value);
}

// "--call HANDLE": a call of `phone status`, or 0 (the current call) when absent.
bool TakeCall(CommandArgs& args, uint32_t& call, std::string& error) {
    std::string text;
    call = 0;
    if (!TakeOption(args, "--call", text)) {
        error = "--call needs a call handle";
        return false;
    }
    // An empty text leaves call at 0. A typed "0" is refused, because 0 already means the current
    // call and is no handle of its own.
    if (!text.empty() && (!ParseUnsigned(text, 0xFFFFFFFF, call) || call == 0)) {
        error = "--call: \"" + text + "\" is no call handle (see phone status)";
        return false;
    }
    return true;
}

// The outcome of a network action: nothing printed on success but the JSON line.
int Outcome(uint32_t error, const std::string& notReady, const std::string& json) {
    // Shared end of the commands that act on the modem. The caller builds json before the result
    // is known; it is printed only for error 0 and dropped otherwise.
    switch (error) {
        case 0:
            std::printf("%s\n", json.c_str());
            return 0;
        // What "not ready" means depends on the command (radio off, no offered call, no data
        // port), so the caller supplies this text. Codes with a special meaning for one command,
        // such as ERROR_BUSY, must be handled before Outcome is called, or they end in the default
        // branch as a bare number.
        case ERROR_NOT_READY:
            return Fail(notReady);
        case ERROR_BROKEN_PIPE:
            return Fail("the device server did not answer");
        default:
            return Fail("the modem refused: error " + std::to_string(error));
    }
}

std::string Utf8(const proto::NumberText& text) {
    return ce::ToUtf8(proto::GetText(text));
}

// The names are part of the JSON of phone status. The switch compares the whole value, so a state
// that isn't listed, or several state bits together, is shown as "unknown".
const char* StateName(uint32_t state) {
    switch (state) {
        case LINECALLSTATE_OFFERING:
            return "offering";
        case LINECALLSTATE_DIALING:
            return "dialing";
        case LINECALLSTATE_PROCEEDING:
            return "proceeding";
        case LINECALLSTATE_CONNECTED:
            return "connected";
        case LINECALLSTATE_ONHOLD:
            return "onhold";
        case LINECALLSTATE_BUSY:
            return "busy";
        case LINECALLSTATE_DISCONNECTED:
            return "disconnected";
        default:
            return "unknown";
    }
}

std::string RegistrationName(uint32_t status) {
    // Status values count from 1 while the array counts from 0: status 1 gives the first name.
    // Status 0 and values past the end of the array give "unknown" instead of reading outside it.
    // PhoneRegister does the reverse mapping and must keep the same offset.
    if (status >= 1 && status <= std::size(ce::kRegistrationNames)) {
        return ce::kRegistrationNames[status - 1];
    }
    return "unknown";
}

std::string Delay(uint32_t ms) {
    // Returns a finished JSON value, so callers add no quotes: 3000 becomes the number 3000, while
    // kNever becomes the quoted string "never".
    return ms == Modem::kNever ? "\"never\"" : std::to_string(ms);
}

int PhoneStatus(CommandArgs& args) {
    if (!args.words.empty()) return Fail("phone status takes no arguments");
    Phone phone;
    if (!phone.Connect()) return 2;
    proto::PhoneState state{};
    std::vector<proto::PhoneLineEntry> lines;
    std::vector<proto::PhoneCallEntry> calls;
    // The three requests run in this order and stop at the first that fails. Printing waits until
    // the whole JSON text is built, so a failed request leaves no partial output.
    if (!phone->State(state) || !phone->Lines(lines) || !phone->Calls(calls)) {
        return Fail("the device server did not answer");
    }
    std::string json = "{\"lines\":[";
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        // The comma goes before each entry but the first, which also keeps an empty list valid as
        // []. The std::string around the first literal is needed, since two plain literals can't
        // be joined with +. The media modes of a line are a bit set, so voice and data are tested
        // one by one and can both be true.
        json += (i ? "," : "") + std::string("{\"device\":") + std::to_string(l.deviceId) +
                ",\"name\":" + JsonString(ce::ToUtf8(proto::GetText(l.name))) + ",\"voice\":" +
                ((l.mediaModes & LINEMEDIAMODE_INTERACTIVEVOICE) ? "true" : "false") +
                ",\"data\":" + ((l.mediaModes & LINEMEDIAMODE_DATAMODEM) ? "true" : "false") +
                ",\"bearerModes\":" + std::to_string(l.bearerModes) +
                ",\"maxRate\":" + std::to_string(l.maxRate) +
                ",\"mediaModes\":" + std::to_string(l.mediaModes) +
                ",\"opens\":" + std::to_string(l.opens) + "}";
    }
    json += "],\"calls\":[";
    for (size_t i = 0; i < calls.size(); ++i) {
        const auto& c = calls[i];
        // Unlike a line, a call's media mode is compared as a whole: exactly
        // LINEMEDIAMODE_DATAMODEM is shown as "data", every other value as "voice". The handle
        // printed here is what --call expects in the other commands.
        json += (i ? "," : "") + std::string("{\"handle\":") + std::to_string(c.handle) +
                ",\"device\":" + std::to_string(c.deviceId) + ",\"state\":\"" + StateName(c.state) +
                "\",\"number\":" + JsonString(Utf8(c.number)) +
                ",\"incoming\":" + (c.incoming ? "true" : "false") +
                ",\"held\":" + (c.held ? "true" : "false") +
                ",\"callerId\":" + (c.callerIdKnown ? "true" : "false") + ",\"media\":\"" +
                (c.mediaMode == LINEMEDIAMODE_DATAMODEM ? "data" : "voice") +
                "\",\"rings\":" + std::to_string(c.rings) +
                ",\"digitsSent\":" + JsonString(Utf8(c.digitsSent)) + "}";
    }
    json += "],\"mute\":" + std::string(state.muted ? "true" : "false") +
            ",\"radio\":" + (state.radioOn ? "\"on\"" : "\"off\"") +
            ",\"registration\":" + JsonString(RegistrationName(state.registration)) +
            ",\"operator\":" + JsonString(ce::ToUtf8(proto::GetText(state.operatorName))) +
            ",\"signal\":" + std::to_string(state.signalLevel) +
            ",\"replyDelay\":" + Delay(state.replyDelayMs) +
            ",\"ringPeriod\":" + Delay(state.ringPeriodMs) +
            ",\"pendingReplies\":" + std::to_string(state.pendingRequests) + "}";
    std::printf("%s\n", json.c_str());
    return 0;
}

int PhoneIncoming(CommandArgs& args) {
    // The flags and --line are taken out of the arguments first, so that the caller's number is
    // the one word left when the words are counted below.
    bool withheld = TakeFlag(args, "--no-caller-id");
    bool data = TakeFlag(args, "--data");
    std::string lineText;
    if (!TakeOption(args, "--line", lineText)) return Fail("--line needs a device number");
    // Stays in force when --line is absent and leaves the choice of the line to the device.
    // ParseUnsigned overwrites it with a number from 0 to 255 when one is given.
    uint32_t device = PhoneAutomation::kAnyDevice;
    if (!lineText.empty() && !ParseUnsigned(lineText, 255, device)) {
        return Fail("--line: \"" + lineText + "\" is no line device number");
    }
    if (args.words.size() != 1) return Fail("phone incoming needs the caller's NUMBER");
    std::u16string number;
    // The conversion comes first because the length is checked on its result. The limit counts
    // UTF-16 units, not bytes of the argument, so a character outside the basic plane counts as
    // two.
    if (!ce::TryFromUtf8(args.words[0], number) || number.empty() || number.size() > 255) {
        return Fail("phone incoming: the number must be 1 to 255 characters");
    }
    Phone phone;
    if (!phone.Connect()) return 2;
    uint32_t call = 0;
    uint32_t error = phone->Incoming(number, !withheld, data, device, &call);
    // ERROR_BUSY and ERROR_INVALID_PARAMETER are explained here, ahead of Outcome, which would
    // report them only as "the modem refused" with a number.
    if (error == ERROR_BUSY) {
        return Fail(
            "phone incoming: no room for another call (one is already offered, or "
            "three calls exist)");
    }
    if (error == ERROR_INVALID_PARAMETER) {
        return Fail("phone incoming: no such line device, or it does not carry " +
                    std::string(data ? "data" : "voice") + " calls");
    }
    // The call handle in the JSON was filled in by Incoming, so that request must have returned
    // before this text is built. A script can pass the handle on to --call.
    return Outcome(error, "phone incoming: the radio is off or the phone is not registered",
                   "{\"call\":" + std::to_string(call) +
                       ",\"number\":" + JsonString(args.words[0]) +
                       ",\"callerId\":" + (withheld ? "false" : "true") + "}");
}

int PhoneCallerId(CommandArgs& args) {
    if (!args.words.empty()) return Fail("phone caller-id takes no arguments");
    Phone phone;
    if (!phone.Connect()) return 2;
    // The request names no call, so there is no handle to check here; ERROR_NOT_READY is the
    // answer that is turned into the "no incoming call" message.
    return Outcome(phone->RevealCallerId(), "phone caller-id: no incoming call withholds its id",
                   "{\"callerId\":true}");
}

int PhoneRing(CommandArgs& args) {
    if (!args.words.empty()) return Fail("phone ring takes no arguments");
    Phone phone;
    if (!phone.Connect()) return 2;
    return Outcome(phone->Ring(), "phone ring: no call is being offered", "{\"ring\":true}");
}

int PhoneRemoteAnswer(CommandArgs& args) {
    if (!args.words.empty()) return Fail("phone remote-answer takes no arguments");
    Phone phone;
    if (!phone.Connect()) return 2;
    return Outcome(phone->RemoteAnswer(), "phone remote-answer: no outgoing call is being set up",
                   "{\"answered\":true}");
}

int PhoneRemoteHangup(CommandArgs& args) {
    // --busy and --call are taken before the words are counted, so whatever is left over is an
    // argument this command doesn't know and is refused.
    bool busy = TakeFlag(args, "--busy");
    uint32_t call = 0;
    std::string error;
    if (!TakeCall(args, call, error)) return Fail(error);
    if (!args.words.empty()) return Fail("phone remote-hangup takes only --busy and --call");
    Phone phone;
    if (!phone.Connect()) return 2;
    // call is 0 when --call was not given, which stands for the current call. The JSON repeats the
    // busy flag as it was asked for.
    return Outcome(phone->RemoteHangup(busy, call), "phone remote-hangup: no such call",
                   std::string("{\"hungUp\":true,\"busy\":") + (busy ? "true" : "false") + "}");
}

int PhoneDigits(CommandArgs& args) {
    if (args.words.size() != 1) return Fail("phone digits needs DIGITS (0-9, *, #, A-D)");
    const std::string& digits = args.words[0];
    // The check runs over the whole text before connecting, so one wrong character stops the
    // command with no digit sent. Letters must be upper case: "12A#" passes, "12a#" is refused.
    for (char c : digits) {
        if (!((c >= '0' && c <= '9') || c == '*' || c == '#' || (c >= 'A' && c <= 'D'))) {
            return Fail("phone digits: \"" + digits + "\" holds more than 0-9, *, #, A-D");
        }
    }
    // After the loop above the text is plain ASCII, so its size in bytes equals the number of
    // digits and also the number of UTF-16 units that are sent.
    if (digits.size() > 255) return Fail("phone digits: at most 255 digits");
    Phone phone;
    if (!phone.Connect()) return 2;
    return Outcome(phone->RemoteDigits(ce::FromUtf8(digits)), "phone digits: no connected call",
                   "{\"digits\":" + JsonString(digits) + "}");
}

// Common path of the radio, registration, signal, reply-delay and ring-period commands: connect,
// send one setting, print json. Callers parse and check their argument first, so a wrong word
// never opens a connection. The json describes the requested value and is printed only when the
// modem took it.
int PhoneSetting(CommandArgs& args, proto::PhoneSettingKind which, uint32_t value,
                 const std::string& json) {
    Phone phone;
    if (!phone.Connect()) return 2;
    uint32_t error = phone->Set(which, value);
    if (error == ERROR_INVALID_PARAMETER) return Fail("the modem refused the value");
    (void)args;
    return Outcome(error, "the modem is not ready", json);
}

int PhoneRadio(CommandArgs& args) {
    if (args.words.size() != 1 || (args.words[0] != "on" && args.words[0] != "off")) {
        return Fail("phone radio needs on or off");
    }
    // The setting travels as a number, 1 for on and 0 for off; the check above has already
    // excluded other words, so "not on" can only mean off.
    return PhoneSetting(args, proto::kPhoneRadio, args.words[0] == "on" ? 1 : 0,
                        "{\"radio\":" + JsonString(args.words[0]) + "}");
}

int PhoneRegister(CommandArgs& args) {
    // Joined from the same array that the loop below searches, so the states listed in the
    // messages can't drift from those accepted.
    std::string names;
    for (const char* name : ce::kRegistrationNames)
        names += (names.empty() ? "" : ", ") + std::string(name);
    if (args.words.size() != 1) return Fail("phone register needs a STATE: " + names);
    // Inverse of RegistrationName: the position in the array plus one is the status sent, so the
    // first name sends 1. The order of ce::kRegistrationNames therefore carries meaning. Names
    // must match exactly, including upper and lower case.
    for (uint32_t status = 1; status <= std::size(ce::kRegistrationNames); ++status) {
        if (args.words[0] == ce::kRegistrationNames[status - 1]) {
            return PhoneSetting(args, proto::kPhoneRegistration, status,
                                "{\"registration\":" + JsonString(args.words[0]) + "}");
        }
    }
    return Fail("phone register: unknown state \"" + args.words[0] + "\" (" + names + ")");
}

int PhoneSignal(CommandArgs& args) {
    uint32_t level = 0;
    // The word count is tested first, so args.words[0] is read only when it exists. The same order
    // is used in the two delay commands below.
    if (args.words.size() != 1 || !ParseUnsigned(args.words[0], 0xFFFF, level)) {
        return Fail("phone signal needs a LEVEL from 0 to 65535");
    }
    return PhoneSetting(args, proto::kPhoneSignal, level,
                        "{\"signal\":" + std::to_string(level) + "}");
}

int PhoneReplyDelay(CommandArgs& args) {
    uint32_t ms = 0;
    // Zero is accepted here, unlike in ring-period.
    if (args.words.size() != 1 || !ParseDelay(args.words[0], ms)) {
        return Fail("phone reply-delay needs milliseconds or never");
    }
    return PhoneSetting(args, proto::kPhoneReplyDelay, ms, "{\"replyDelay\":" + Delay(ms) + "}");
}

int PhoneRingPeriod(CommandArgs& args) {
    uint32_t ms = 0;
    // The test for 0 comes after ParseDelay has filled ms. "never" passes it because it arrives as
    // kNever, not as 0.
    if (args.words.size() != 1 || !ParseDelay(args.words[0], ms) || ms == 0) {
        return Fail("phone ring-period needs milliseconds (at least 1) or never");
    }
    return PhoneSetting(args, proto::kPhoneRingPeriod, ms, "{\"ringPeriod\":" + Delay(ms) + "}");
}

int PhoneDataSend(CommandArgs& args) {
    uint32_t call = 0;
    std::string error;
    if (!TakeCall(args, call, error)) return Fail(error);
    if (args.words.size() != 1) return Fail("phone data-send needs the TEXT to send");
    // The limit is on bytes of the argument, not on characters: a letter such as é takes two bytes
    // in UTF-8. The "sent" figure below counts the same way.
    if (args.words[0].size() > proto::kMaxDataChunk) {
        return Fail("phone data-send: at most " + std::to_string(proto::kMaxDataChunk) + " bytes");
    }
    Phone phone;
    if (!phone.Connect()) return 2;
    uint32_t result = phone->DataSend(args.words[0], call);
    // ERROR_BUSY has its own meaning for the data port, so it is caught before Outcome would show
    // it as a plain number.
    if (result == ERROR_BUSY) return Fail("phone data-send: the data port's buffer is full");
    return Outcome(result, "phone data-send: no connected call with a data port",
                   "{\"sent\":" + std::to_string(args.words[0].size()) + "}");
}

int PhoneDataReceived(CommandArgs& args) {
    uint32_t call = 0;
    std::string error;
    if (!TakeCall(args, call, error)) return Fail(error);
    if (!args.words.empty()) return Fail("phone data-received takes only --call");
    Phone phone;
    if (!phone.Connect()) return 2;
    std::string bytes;
    uint32_t result = phone->DataReceived(bytes, call);
    std::string hex;
    // The bytes must be read as unsigned: with a signed char, a byte of 0x80 or more would give a
    // negative index into digits. The byte 0xE9 gives "e" from its upper half (14) and "9" from
    // its lower half.
    for (unsigned char c : bytes) {
        const char* digits = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    // The bytes as text where they are UTF-8; always as hexadecimal.
    std::u16string unused;
    // The conversion serves only as a test for valid UTF-8; its result is not used. Data that
    // fails it gets the JSON value null for "text", and the reader has to use "hex". null has no
    // quotes, while JsonString brings its own.
    std::string text = ce::TryFromUtf8(bytes, unused) ? JsonString(bytes) : "null";
    return Outcome(result, "phone data-received: no connected call with a data port",
                   "{\"length\":" + std::to_string(bytes.size()) + ",\"text\":" + text +
                       ",\"hex\":\"" + hex + "\"}");
}

std::string IsoTime(int64_t ms) {
    // The division drops the milliseconds, so 1500 gives 1970-01-01T00:00:01Z. The Z at the end is
    // right only because gmtime_r breaks the time down in UTC; localtime_r would make it wrong.
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

int PhoneOutbox(CommandArgs& args) {
    if (!args.words.empty()) return Fail("phone outbox takes no arguments");
    Phone phone;
    if (!phone.Connect()) return 2;
    std::vector<proto::PhoneSmsEntry> messages;
    if (!phone->Outbox(messages)) return Fail("the device server did not answer");
    std::string json = "{\"messages\":[";
    // With no messages the loop adds nothing and the output is {"messages":[]}. The closing
    // brackets are added by the printf below.
    for (size_t i = 0; i < messages.size(); ++i) {
        const auto& m = messages[i];
        json += (i ? "," : "") + std::string("{\"id\":") + std::to_string(m.id) +
                ",\"to\":" + JsonString(Utf8(m.recipient)) +
                ",\"text\":" + JsonString(ce::ToUtf8(proto::GetText(m.text))) + ",\"time\":\"" +
                IsoTime(m.sentAtMs) + "\",\"addressType\":" + std::to_string(m.addressType) +
                ",\"encoding\":" + std::to_string(m.encoding) + "}";
    }
    std::printf("%s]}\n", json.c_str());
    return 0;
}

// The modem's operations that can be made to fail, and the line and SMS errors by name.
const FaultArea kPhoneFaults{
    "phone",
    "phone fail",
    {std::begin(kPhoneOperations), std::end(kPhoneOperations)},
    {
        {"LINEERR_OPERATIONFAILED", LINEERR_OPERATIONFAILED},
        {"LINEERR_OPERATIONUNAVAIL", LINEERR_OPERATIONUNAVAIL},
        {"LINEERR_RESOURCEUNAVAIL", LINEERR_RESOURCEUNAVAIL},
        {"LINEERR_CALLUNAVAIL", LINEERR_CALLUNAVAIL},
        {"LINEERR_INVALCALLSTATE", LINEERR_INVALCALLSTATE},
        {"LINEERR_INVALCALLHANDLE", LINEERR_INVALCALLHANDLE},
        {"LINEERR_INVALLINEHANDLE", LINEERR_INVALLINEHANDLE},
        {"LINEERR_INVALADDRESS", LINEERR_INVALADDRESS},
        {"LINEERR_NOTOWNER", LINEERR_NOTOWNER},
        {"LINEERR_NODEVICE", LINEERR_NODEVICE},
        {"LINEERR_NODRIVER", LINEERR_NODRIVER},
        {"LINEERR_STRUCTURETOOSMALL", LINEERR_STRUCTURETOOSMALL},
        {"LINEERR_INCOMPATIBLEAPIVERSION", LINEERR_INCOMPATIBLEAPIVERSION},
        {"LINEERR_BADDEVICEID", LINEERR_BADDEVICEID},
        {"E_FAIL", static_cast<uint32_t>(E_FAIL)},
        {"SMS_E_RADIOUNAVAILABLE", static_cast<uint32_t>(SMS_E_RADIOUNAVAILABLE)},
        {"SMS_E_INVALIDADDRESS", static_cast<uint32_t>(SMS_E_INVALIDADDRESS)},
    }};

int PhoneFail(CommandArgs& args) {
    // The shared fail command does the work; the table above supplies this area's operation and
    // error names.
    return RunFailCommand(args, kPhoneFaults);
}

}  // namespace

HANDHELD_COMMAND("phone status", "phone status", PhoneStatus);
HANDHELD_COMMAND("phone incoming", "phone incoming NUMBER [--no-caller-id] [--data] [--line N]",
                 PhoneIncoming);
HANDHELD_COMMAND("phone caller-id", "phone caller-id", PhoneCallerId);
HANDHELD_COMMAND("phone ring", "phone ring", PhoneRing);
HANDHELD_COMMAND("phone remote-answer", "phone remote-answer", PhoneRemoteAnswer);
HANDHELD_COMMAND("phone remote-hangup", "phone remote-hangup [--busy] [--call HANDLE]",
                 PhoneRemoteHangup);
HANDHELD_COMMAND("phone digits", "phone digits DIGITS", PhoneDigits);
HANDHELD_COMMAND("phone outbox", "phone outbox", PhoneOutbox);
HANDHELD_COMMAND("phone fail", "OPERATION ERROR [--count N] | clear", PhoneFail);
HANDHELD_COMMAND("phone reply-delay", "phone reply-delay MS|never", PhoneReplyDelay);
HANDHELD_COMMAND("phone ring-period", "phone ring-period MS|never", PhoneRingPeriod);
HANDHELD_COMMAND("phone radio", "phone radio on|off", PhoneRadio);
HANDHELD_COMMAND("phone register", "phone register STATE", PhoneRegister);
HANDHELD_COMMAND("phone signal", "phone signal LEVEL", PhoneSignal);
HANDHELD_COMMAND("phone data-send", "phone data-send TEXT [--call HANDLE]", PhoneDataSend);
HANDHELD_COMMAND("phone data-received", "phone data-received [--call HANDLE]", PhoneDataReceived);

}  // namespace handheld
