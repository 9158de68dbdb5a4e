// The phone's requests, answered by the modem. Handlers only translate: the modem checks every
// handle against the calling process and every value against its range.
#include "server/modem_requests.h"

#include <ce/tapi.h>
#include <ce/types.h>

#include <algorithm>
#include <cstring>

namespace handheld {
namespace {

// Turns each decoded phone request into a call on the device's modem and sends back one reply. The
// line and SMS handlers pass the calling process's id along with the request's fields, while the
// automation handlers pass no process at all. A status with up to two numbers goes out through
// AnswerValues, larger results fill a zeroed reply structure, and most automation requests use the
// request's own short form of value and error. Some modem calls also get the current time, which
// is read here. The handlers keep no state between requests: what lasts is held by the modem,
// apart from the event made for a line application.
Modem::TimePoint Now() {
    return Modem::Clock::now();
}

// The process id comes from the connection and not from a payload field, so a program cannot name
// another process as the owner of a handle.
template <MessageId Id>
pid_t Caller(Request<Id>& r) {
    return r.connection.pid();
}

// Shared reply for calls that yield a status and at most two numbers. Slots a handler does not
// fill go out as 0, and the result is passed on unchanged, whatever its sign. Handlers start their
// output variables at 0, so a refused call that writes no output sends zeros beside its error.
template <MessageId Id>
void AnswerValues(Request<Id>& r, int32_t result, uint32_t v0 = 0, uint32_t v1 = 0) {
    auto answer = proto::Zeroed<proto::PhoneValues>();
    answer.result = result;
    answer.values[0] = v0;
    answer.values[1] = v1;
    r.Answer(answer);
}

}  // namespace

// ---- line applications and lines -----------------------------------------------------------

// The application's message event is a server event held by the calling process: the modem
// sets it while messages wait, and the program waits on it like on any other event.
void OnLineInitialize(Request<MessageId::LineInitialize>& r) {
    auto answer = proto::Zeroed<proto::LineInitialized>();
    // The event has to exist before Initialize, because the modem is given its id there and sets
    // it later when messages wait.
    uint32_t event = r.device.events.CreateFor(Caller(r));
    answer.result = r.device.modem.Initialize(Caller(r), event, answer.app, answer.devices);
    if (answer.result == 0) {
        // The event id is told to the program only on success; after a failure the field keeps the
        // 0 from Zeroed.
        answer.event = event;
    } else {
        // Undoes CreateFor when the modem refuses the application. The program never learns the id
        // in that case and could not close the event itself, so without this each failed attempt
        // would leave one behind in its process.
        auto close = proto::Zeroed<proto::EventChange>();
        close.id = event;
        close.op = proto::kEventClose;
        r.device.events.Change(Caller(r), close);
    }
    r.Answer(answer);
}

void OnLineShutdown(Request<MessageId::LineShutdown>& r) {
    AnswerValues(r, r.device.modem.Shutdown(Caller(r), r.payload.handle));
}

void OnLineGetMessage(Request<MessageId::LineGetMessage>& r) {
    auto answer = proto::Zeroed<proto::LineMessageTaken>();
    LineMessage m{};
    answer.result = r.device.modem.TakeMessage(Caller(r), r.payload.handle, m);
    if (answer.result == 0) {
        // The order of these six words is the message's layout in the reply: device, id, instance,
        // then the three parameters. Whoever reads the reply must use the same order, so a change
        // here has to be made on both sides. The copy is 6 * 4 = 24 bytes, which answer.words must
        // have room for.
        const uint32_t words[6] = {m.device, m.id, m.instance, m.param1, m.param2, m.param3};
        std::memcpy(answer.words, words, sizeof words);
    }
    r.Answer(answer);
}

void OnLineNegotiateAPIVersion(Request<MessageId::LineNegotiateAPIVersion>& r) {
    const auto& p = r.payload;
    // Receives the version agreed on for the range p.low to p.high, and travels in the first value
    // slot.
    uint32_t version = 0;
    int32_t result =
        r.device.modem.NegotiateVersion(Caller(r), p.app, p.device, p.low, p.high, version);
    AnswerValues(r, result, version);
}

void OnLineGetDevCaps(Request<MessageId::LineGetDevCaps>& r) {
    const auto& p = r.payload;
    auto answer = proto::Zeroed<proto::LineDeviceCaps>();
    ce::LineDeviceProfile caps;
    answer.result = r.device.modem.DeviceCaps(Caller(r), p.app, p.device, p.version, caps);
    // The profile is read only after the modem has accepted the request. On a refusal the reply
    // holds the error and zeros, with no half-filled capabilities.
    if (answer.result == 0) {
        answer.bearerModes = caps.bearerModes;
        answer.maxRate = caps.maxRate;
        answer.mediaModes = caps.mediaModes;
        proto::SetText(answer.name, caps.name);
    }
    r.Answer(answer);
}

void OnLineOpen(Request<MessageId::LineOpen>& r) {
    const auto& p = r.payload;
    // The new line handle comes back through this variable and is sent in the first value slot;
    // the result itself stays a pure status.
    uint32_t line = 0;
    int32_t result = r.device.modem.Open(Caller(r), p.app, p.device, p.version, p.instance,
                                         p.privileges, p.mediaModes, line);
    AnswerValues(r, result, line);
}

void OnLineClose(Request<MessageId::LineClose>& r) {
    AnswerValues(r, r.device.modem.Close(Caller(r), r.payload.handle));
}

void OnLineSetStatusMessages(Request<MessageId::LineSetStatusMessages>& r) {
    const auto& p = r.payload;
    AnswerValues(
        r, r.device.modem.SetStatusMessages(Caller(r), p.line, p.lineStates, p.addressStates));
}

void OnLineGetLineDevStatus(Request<MessageId::LineGetLineDevStatus>& r) {
    auto answer = proto::Zeroed<proto::LineStatus>();
    LineStatusFacts facts;
    answer.result = r.device.modem.LineStatus(Caller(r), r.payload.handle, facts);
    // These fields are copied whatever the result is, so the receiver has to look at result before
    // using the numbers.
    answer.numOpens = facts.numOpens;
    answer.openMediaModes = facts.openMediaModes;
    answer.numActiveCalls = facts.numActiveCalls;
    answer.numOnHoldCalls = facts.numOnHoldCalls;
    answer.signalLevel = facts.signalLevel;
    answer.devStatusFlags = facts.devStatusFlags;
    r.Answer(answer);
}

// ---- calls ---------------------------------------------------------------------------------

void OnLineMakeCall(Request<MessageId::LineMakeCall>& r) {
    // Filled by the modem with the handle of the new call, which is sent beside the result. A
    // result other than 0 is not treated specially here, so the receiver gets both numbers exactly
    // as the modem left them.
    uint32_t call = 0;
    int32_t result =
        r.device.modem.MakeCall(Caller(r), r.payload.line, proto::GetText(r.payload.number),
                                r.payload.mediaMode, Now(), call);
    AnswerValues(r, result, call);
}

void OnLineAnswer(Request<MessageId::LineAnswer>& r) {
    AnswerValues(r, r.device.modem.Answer(Caller(r), r.payload.handle, Now()));
}

void OnLineHold(Request<MessageId::LineHold>& r) {
    AnswerValues(r, r.device.modem.Hold(Caller(r), r.payload.handle, Now()));
}

void OnLineUnhold(Request<MessageId::LineUnhold>& r) {
    AnswerValues(r, r.device.modem.Unhold(Caller(r), r.payload.handle, Now()));
}

// The payload has no field of its own for a second call, so the general value field carries the
// second argument of SwapHold. The order of the two matters and is kept as the request gave it.
void OnLineSwapHold(Request<MessageId::LineSwapHold>& r) {
    AnswerValues(r, r.device.modem.SwapHold(Caller(r), r.payload.handle, r.payload.value, Now()));
}

void OnLineDrop(Request<MessageId::LineDrop>& r) {
    AnswerValues(r, r.device.modem.Drop(Caller(r), r.payload.handle, Now()));
}

void OnLineRedirect(Request<MessageId::LineRedirect>& r) {
    AnswerValues(r, r.device.modem.Redirect(Caller(r), r.payload.call,
                                            proto::GetText(r.payload.number), Now()));
}

void OnLineBlindTransfer(Request<MessageId::LineBlindTransfer>& r) {
    AnswerValues(r, r.device.modem.BlindTransfer(Caller(r), r.payload.call,
                                                 proto::GetText(r.payload.number), Now()));
}

// Uses the payload's number field for the text of the digits and its value field for the argument
// before it, so this request shares a payload shape with calls that carry a phone number.
void OnLineGenerateDigits(Request<MessageId::LineGenerateDigits>& r) {
    AnswerValues(r, r.device.modem.GenerateDigits(Caller(r), r.payload.call, r.payload.value,
                                                  proto::GetText(r.payload.number), Now()));
}

void OnLineMonitorDigits(Request<MessageId::LineMonitorDigits>& r) {
    AnswerValues(r, r.device.modem.MonitorDigits(Caller(r), r.payload.handle, r.payload.value));
}

void OnLineSetCallPrivilege(Request<MessageId::LineSetCallPrivilege>& r) {
    AnswerValues(r, r.device.modem.SetCallPrivilege(Caller(r), r.payload.handle, r.payload.value));
}

void OnLineDeallocateCall(Request<MessageId::LineDeallocateCall>& r) {
    AnswerValues(r, r.device.modem.Deallocate(Caller(r), r.payload.handle));
}

void OnLineGetCallInfo(Request<MessageId::LineGetCallInfo>& r) {
    auto answer = proto::Zeroed<proto::LineCallInfo>();
    CallFacts f;
    answer.result = r.device.modem.CallInfo(Caller(r), r.payload.handle, f);
    // A refused request leaves all fields but result at zero, so the receiver never sees facts
    // about a call it may not look at.
    if (answer.result == 0) {
        answer.line = f.line;
        answer.deviceId = f.deviceId;
        answer.bearerMode = f.bearerMode;
        answer.rate = f.rate;
        answer.mediaMode = f.mediaMode;
        answer.callId = f.callId;
        answer.origin = f.origin;
        answer.reason = f.reason;
        answer.callStates = f.callStates;
        answer.monitorDigitModes = f.monitorDigitModes;
        answer.numOwners = f.numOwners;
        answer.numMonitors = f.numMonitors;
        answer.callerIdFlags = f.callerIdFlags;
        answer.calledIdFlags = f.calledIdFlags;
        proto::SetText(answer.callerId, f.callerId);
        proto::SetText(answer.calledId, f.calledId);
    }
    r.Answer(answer);
}

// The port travels as a descriptor; a refusal carries the LINEERR_ value as its error.
void OnLineGetDataPort(Request<MessageId::LineGetDataPort>& r) {
    int fd = -1;
    std::u16string name;
    int32_t result = r.device.modem.DataPortOf(Caller(r), r.payload.handle, fd, name);
    // Leaves before any reply structure is built, because a request gets either a refusal or an
    // answer with a descriptor, not both. On this path fd may still be -1 and must not be sent.
    if (result != 0) {
        // The cast keeps the bits of a negative result: -2147483647 becomes 0x80000001, the
        // unsigned form in which LINEERR_ values are usually written.
        r.Refuse(static_cast<uint32_t>(result));
        return;
    }
    auto answer = proto::Zeroed<proto::LineDataPort>();
    proto::SetText(answer.name, name);
    r.AnswerWithFd(answer, fd);
}

// ---- the extended cellular functions ---------------------------------------------------------

void OnLineGetEquipmentState(Request<MessageId::LineGetEquipmentState>& r) {
    // The only handler here that fills both value slots: state goes in the first and support in
    // the second, and the receiver must read them in that order.
    uint32_t state = 0, support = 0;
    int32_t result = r.device.modem.EquipmentState(Caller(r), r.payload.handle, state, support);
    AnswerValues(r, result, state, support);
}

void OnLineSetEquipmentState(Request<MessageId::LineSetEquipmentState>& r) {
    AnswerValues(
        r, r.device.modem.SetEquipmentState(Caller(r), r.payload.handle, r.payload.value, Now()));
}

void OnLineGetRegisterStatus(Request<MessageId::LineGetRegisterStatus>& r) {
    uint32_t status = 0;
    int32_t result = r.device.modem.RegisterStatus(Caller(r), r.payload.handle, status);
    AnswerValues(r, result, status);
}

void OnLineRegister(Request<MessageId::LineRegister>& r) {
    AnswerValues(r, r.device.modem.Register(Caller(r), r.payload.handle, r.payload.value, Now()));
}

void OnLineUnregister(Request<MessageId::LineUnregister>& r) {
    AnswerValues(r, r.device.modem.Unregister(Caller(r), r.payload.handle, Now()));
}

void OnLineGetCurrentOperator(Request<MessageId::LineGetCurrentOperator>& r) {
    auto answer = proto::Zeroed<proto::LineOperator>();
    // Starts empty, so if the modem refuses and writes no name, the reply carries an empty text
    // next to the error.
    std::u16string name;
    answer.result = r.device.modem.CurrentOperator(Caller(r), r.payload.handle, name);
    proto::SetText(answer.longName, name);
    r.Answer(answer);
}

void OnLineGetGeneralInfo(Request<MessageId::LineGetGeneralInfo>& r) {
    auto answer = proto::Zeroed<proto::LineIdentity>();
    ce::PhoneIdentity identity;
    answer.result = r.device.modem.GeneralInfo(Caller(r), r.payload.handle, identity);
    // The identity texts are copied only on success; otherwise they stay zeroed and result alone
    // tells why.
    if (answer.result == 0) {
        proto::SetText(answer.manufacturer, identity.manufacturer);
        proto::SetText(answer.model, identity.model);
        proto::SetText(answer.revision, identity.revision);
        proto::SetText(answer.serialNumber, identity.serialNumber);
        proto::SetText(answer.subscriberNumber, identity.subscriberNumber);
    }
    r.Answer(answer);
}

// The state is sent as a separate value and not as the result, so that a muted state of 1 cannot
// be mistaken for a status.
void OnLineGetMuteState(Request<MessageId::LineGetMuteState>& r) {
    uint32_t state = 0;
    int32_t result = r.device.modem.MuteState(Caller(r), r.payload.handle, state);
    AnswerValues(r, result, state);
}

void OnLineSetMuteState(Request<MessageId::LineSetMuteState>& r) {
    AnswerValues(r,
                 r.device.modem.SetMuteState(Caller(r), r.payload.handle, r.payload.value, Now()));
}

// ---- SMS -----------------------------------------------------------------------------------

void OnSmsOpen(Request<MessageId::SmsOpen>& r) {
    // Set by the modem to the handle that later SmsSend and SmsClose requests must name, and
    // returned in the first value slot.
    uint32_t handle = 0;
    int32_t result = r.device.modem.SmsOpen(Caller(r), proto::GetText(r.payload.protocol),
                                            r.payload.modes, handle);
    AnswerValues(r, result, handle);
}

void OnSmsSend(Request<MessageId::SmsSend>& r) {
    const auto& p = r.payload;
    // Receives the message's id, which goes back beside the result so that the sender can tell its
    // messages apart.
    uint32_t id = 0;
    int32_t result =
        r.device.modem.SmsSend(Caller(r), p.handle, p.addressType, proto::GetText(p.recipient),
                               proto::GetText(p.text), p.encoding, id);
    AnswerValues(r, result, id);
}

void OnSmsClose(Request<MessageId::SmsClose>& r) {
    AnswerValues(r, r.device.modem.SmsClose(Caller(r), r.payload.handle));
}

// ---- the automation of the network -----------------------------------------------------------

void OnPhoneIncoming(Request<MessageId::PhoneIncoming>& r) {
    const auto& p = r.payload;
    // The flags are independent bits. The data bit picks the media mode here, and the withheld bit
    // is inverted below because the modem asks whether the caller id is shown. With flags 0 the
    // call is interactive voice and the argument is true; with both bits set it is a data call and
    // the argument is false.
    uint32_t media =
        (p.flags & proto::kDataCall) ? LINEMEDIAMODE_DATAMODEM : LINEMEDIAMODE_INTERACTIVEVOICE;
    uint32_t call = 0;
    uint32_t error =
        r.device.modem.Incoming(proto::GetText(p.number), (p.flags & proto::kCallerIdWithheld) == 0,
                                p.device, media, Now(), &call);
    // Value first, then error: the automation's short form of reply. The handlers below with
    // nothing to return send 0 as the value.
    r.Answer(call, error);
}

void OnPhoneRevealCallerId(Request<MessageId::PhoneRevealCallerId>& r) {
    r.Answer(0, r.device.modem.RevealCallerId());
}

void OnPhoneRing(Request<MessageId::PhoneRing>& r) {
    r.Answer(0, r.device.modem.Ring());
}

void OnPhoneRemoteAnswer(Request<MessageId::PhoneRemoteAnswer>& r) {
    r.Answer(0, r.device.modem.RemoteAnswer());
}

void OnPhoneRemoteHangup(Request<MessageId::PhoneRemoteHangup>& r) {
    // Any nonzero busy counts as true, so the field need not be exactly 1.
    r.Answer(0, r.device.modem.RemoteHangup(r.payload.busy != 0, r.payload.call));
}

void OnPhoneRemoteDigits(Request<MessageId::PhoneRemoteDigits>& r) {
    r.Answer(0, r.device.modem.RemoteDigits(proto::GetText(r.payload.digits)));
}

// One request covers several settings: which picks the setting and value is read according to it.
// The error starts at 0 and is changed only by a case that can fail.
void OnPhoneSet(Request<MessageId::PhoneSet>& r) {
    Modem& modem = r.device.modem;
    uint32_t value = r.payload.value;
    uint32_t error = 0;
    switch (r.payload.which) {
        case proto::kPhoneRadio:
            // Only 0 and 1 are accepted. A value of 2 gives ERROR_INVALID_PARAMETER without
            // SetRadio being called, since just one side of the conditional runs, and the radio
            // keeps its state.
            error = value <= 1 ? modem.SetRadio(value == 1) : ERROR_INVALID_PARAMETER;
            break;
        case proto::kPhoneRegistration:
            // No range check here: SetRegistration and SetSignal judge the value themselves and
            // return the error.
            error = modem.SetRegistration(value);
            break;
        case proto::kPhoneSignal:
            error = modem.SetSignal(value);
            break;
        case proto::kPhoneReplyDelay:
            // Gets the current time because the modem has no clock reading of its own from this
            // request. Nothing is returned, so the error stays 0.
            modem.SetReplyDelay(value, Now());
            break;
        case proto::kPhoneRingPeriod:
            // A ring period of 0 would ring without end within one moment.
            if (value == 0) {
                error = ERROR_INVALID_PARAMETER;
            } else {
                modem.SetRingPeriod(value, Now());
            }
            break;
    }
    r.Answer(0, error);
}

void OnPhoneDataSend(Request<MessageId::PhoneDataSend>& r) {
    const auto& p = r.payload;
    // The view borrows the payload's bytes without copying them, so it is valid only as long as
    // the request is. Its size comes from length and not from a terminator, so zero bytes inside
    // the data are carried like any others.
    std::string_view bytes(reinterpret_cast<const char*>(p.bytes), p.length);
    r.Answer(0, r.device.modem.DataSend(p.call, bytes));
}

// Hands out the received data in pieces. The total is the full size whatever the offset, so the
// requester can ask again with the offset moved on by length until it reaches the total.
void OnPhoneDataReceived(Request<MessageId::PhoneDataReceived>& r) {
    auto answer = proto::Zeroed<proto::PhoneData>();
    std::string bytes;
    answer.error = r.device.modem.DataReceived(r.payload.call, bytes);
    answer.total = static_cast<uint32_t>(bytes.size());
    // Also keeps the unsigned subtraction below from wrapping. With 10 bytes held, offset 4 leaves
    // 6, cut to kMaxDataChunk if that is smaller; offset 10 or more copies nothing and length
    // stays 0.
    if (r.payload.offset < bytes.size()) {
        answer.length = static_cast<uint32_t>(
            std::min<size_t>(bytes.size() - r.payload.offset, proto::kMaxDataChunk));
        std::memcpy(answer.bytes, bytes.data() + r.payload.offset, answer.length);
    }
    r.Answer(answer);
}

void OnPhoneGetState(Request<MessageId::PhoneGetState>& r) {
    // The fields below all come from this one Status result, so they describe the same moment.
    ModemStatus status = r.device.modem.Status();
    auto answer = proto::Zeroed<proto::PhoneState>();
    answer.radioOn = status.radioOn;
    answer.registration = status.registration;
    answer.signalLevel = status.signalLevel;
    answer.muted = status.muted;
    answer.replyDelayMs = status.replyDelayMs;
    answer.ringPeriodMs = status.ringPeriodMs;
    answer.pendingRequests = static_cast<uint32_t>(status.pendingRequests);
    proto::SetText(answer.operatorName, status.operatorName);
    r.Answer(answer);
}

// Lists one line per request. A requester counts the index up from 0 and stops when exists comes
// back 0, which is how an index past the end is answered; no error is sent.
void OnPhoneListLine(Request<MessageId::PhoneListLine>& r) {
    ModemStatus status = r.device.modem.Status();
    auto entry = proto::Zeroed<proto::PhoneLineEntry>();
    if (r.payload.index < status.lines.size()) {
        const ModemStatus::Line& line = status.lines[r.payload.index];
        entry.exists = 1;
        entry.deviceId = line.deviceId;
        entry.bearerModes = line.bearerModes;
        entry.maxRate = line.maxRate;
        entry.mediaModes = line.mediaModes;
        entry.opens = line.opens;
        proto::SetText(entry.name, line.name);
    }
    r.Answer(entry);
}

void OnPhoneListCall(Request<MessageId::PhoneListCall>& r) {
    // The status is taken anew for each index, so an index is only a position in the list at that
    // moment. If calls come or go between two requests, the same index can mean another call; the
    // handle is what identifies it.
    ModemStatus status = r.device.modem.Status();
    auto entry = proto::Zeroed<proto::PhoneCallEntry>();
    if (r.payload.index < status.calls.size()) {
        const ModemStatus::Call& call = status.calls[r.payload.index];
        entry.exists = 1;
        entry.handle = call.handle;
        entry.deviceId = call.deviceId;
        entry.state = call.state;
        entry.incoming = call.incoming;
        entry.held = call.held;
        entry.callerIdKnown = call.callerIdKnown;
        entry.mediaMode = call.mediaMode;
        entry.rings = call.rings;
        proto::SetText(entry.number, call.number);
        proto::SetText(entry.digitsSent, call.digitsSent);
    }
    r.Answer(entry);
}

// Works by index like the two lists above, but reads the modem's outbox and not its status.
void OnPhoneListSms(Request<MessageId::PhoneListSms>& r) {
    const auto& outbox = r.device.modem.Outbox();
    auto entry = proto::Zeroed<proto::PhoneSmsEntry>();
    if (r.payload.index < outbox.size()) {
        const SmsRecord& sms = outbox[r.payload.index];
        entry.exists = 1;
        entry.id = sms.id;
        entry.addressType = sms.addressType;
        entry.encoding = sms.encoding;
        // Whole milliseconds since the epoch of the clock behind sentAt, with the fraction cut
        // off: 1999.6 ms becomes 1999. Two entries can be compared with each other, but the number
        // is a calendar time only if that clock's epoch is one.
        entry.sentAtMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(sms.sentAt.time_since_epoch())
                .count();
        proto::SetText(entry.recipient, sms.recipient);
        proto::SetText(entry.text, sms.text);
    }
    r.Answer(entry);
}

}  // namespace handheld
