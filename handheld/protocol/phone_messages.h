// The phone's messages: their payloads and their rows of the catalogue (CE_PHONE_MESSAGES, which
// CE_PROTOCOL_MESSAGES takes in whole):
// the line functions of ce/tapi.h and the SMS functions of ce/sms.h as programs call them, and
// the automation of the cellular network. Results of the line functions travel as the functions
// return them (0, a positive request identifier or a negative LINEERR_ value; an HRESULT for
// SMS) in the answer's `result`; a Result refusal only ever means the request could not be
// taken at all (ERROR_ACCESS_DENIED for an automation row sent by a program).
//
// Included by catalogue.h after its field types (Text, NameText, ListAt, Result, Empty), which
// these payloads use; the rows follow the catalogue's columns (see there).
#pragma once

#include <cstdint>

namespace proto {

// A number, a caller id or digits; a name; a long text.
using NumberText = Text<256>;
using PhoneNameText = Text<64>;
using SmsText = Text<1024>;

// ---- what programs send ----------------------------------------------------------------------
// One handle of the line interface (application, line, call) or an SMS handle.
struct PhoneRef {
    uint32_t handle;
    uint32_t unused;
};

// A handle and a value: a state, a mode, a privilege, the held call of a swap.
struct PhoneValue {
    uint32_t handle;
    uint32_t value;
};

// A call and a number: redirect and transfer targets; digits to send (value: the digit mode).
struct CallNumber {
    uint32_t call;
    uint32_t value;
    NumberText number;
};

struct LineVersionAsk {
    uint32_t app;
    uint32_t device;
    uint32_t low;
    uint32_t high;
};

struct LineDeviceAsk {
    uint32_t app;
    uint32_t device;
    uint32_t version;
    uint32_t unused;
};

struct LineOpenAsk {
    uint32_t app;
    uint32_t device;
    uint32_t version;
    uint32_t instance;
    uint32_t privileges;
    uint32_t mediaModes;
};

struct LineStatusAsk {
    uint32_t line;
    uint32_t lineStates;
    uint32_t addressStates;
    uint32_t unused;
};

struct LineDial {
    uint32_t line;
    uint32_t mediaMode;  // LINEMEDIAMODE_INTERACTIVEVOICE or LINEMEDIAMODE_DATAMODEM
    NumberText number;
};

struct SmsOpenAsk {
    uint32_t modes;
    uint32_t unused;
    NameText protocol;
};

struct SmsMessage {
    uint32_t handle;
    uint32_t addressType;
    uint32_t encoding;
    uint32_t unused;
    NumberText recipient;
    SmsText text;
};

// ---- what the server answers -----------------------------------------------------------------
// The answer of most line functions: the result and up to three values the function gives back.
struct PhoneValues {
    int32_t result;
    uint32_t values[3];
};

// lineInitializeEx: the application, the number of line devices, and the server's handle of the
// application's message event (held by the calling process).
struct LineInitialized {
    int32_t result;
    uint32_t app;
    uint32_t devices;
    uint32_t event;
};

struct LineDeviceCaps {
    int32_t result;
    uint32_t bearerModes;
    uint32_t maxRate;
    uint32_t mediaModes;
    PhoneNameText name;
};

struct LineStatus {
    int32_t result;
    uint32_t numOpens;
    uint32_t openMediaModes;
    uint32_t numActiveCalls;
    uint32_t numOnHoldCalls;
    uint32_t signalLevel;
    uint32_t devStatusFlags;
    uint32_t unused;
};

// lineGetMessage: result 0 with a message, or LINEERR_OPERATIONFAILED when none waits.
struct LineMessageTaken {
    int32_t result;
    uint32_t words[6];  // device, identifier, callback instance, parameters 1 to 3
    uint32_t unused;
};

struct LineCallInfo {
    int32_t result;
    uint32_t line;
    uint32_t deviceId;
    uint32_t bearerMode;
    uint32_t rate;
    uint32_t mediaMode;
    uint32_t callId;
    uint32_t origin;
    uint32_t reason;
    uint32_t callStates;
    uint32_t monitorDigitModes;
    uint32_t numOwners;
    uint32_t numMonitors;
    uint32_t callerIdFlags;
    uint32_t calledIdFlags;
    uint32_t unused;
    NumberText callerId;
    NumberText calledId;
};

// lineGetID "comm/datamodem": the call's data port travels with this answer (a refusal is a
// Result whose error is the LINEERR_ value).
struct LineDataPort {
    uint32_t unused;
    uint32_t unused2;
    PhoneNameText name;
};

struct LineOperator {
    int32_t result;
    uint32_t unused;
    Text<32> longName;
};

struct LineIdentity {
    int32_t result;
    uint32_t unused;
    PhoneNameText manufacturer;
    PhoneNameText model;
    PhoneNameText revision;
    PhoneNameText serialNumber;
    PhoneNameText subscriberNumber;
};

// ---- the automation of the network (answers: Result with a platform error number) ------------
enum PhoneIncomingFlags : uint32_t {
    kCallerIdWithheld = 1,
    kDataCall = 2,
};
struct PhoneIncoming {
    uint32_t flags;   // PhoneIncomingFlags
    uint32_t device;  // 0xFFFFFFFF: the first device that carries the call's media
    NumberText number;
};

struct PhoneHangup {
    uint32_t call;  // 0: the current call
    uint32_t busy;
};

struct PhoneDigits {
    NumberText digits;
};

enum PhoneSettingKind : uint32_t {
    kPhoneRadio = 0,         // value 1 on, 0 off
    kPhoneRegistration = 1,  // LINEREGSTATUS_
    kPhoneSignal = 2,        // 0 to 65535
    kPhoneReplyDelay = 3,    // milliseconds, 0xFFFFFFFF withheld
    kPhoneRingPeriod = 4,    // milliseconds, 0xFFFFFFFF no rings
};
struct PhoneSetting {
    uint32_t which;  // PhoneSettingKind
    uint32_t value;
};

constexpr uint32_t kMaxDataChunk = 2048;
// Bytes to the device over a call's data port.
struct PhoneDataSend {
    uint32_t call;  // 0: the connected call
    uint32_t length;
    unsigned char bytes[kMaxDataChunk];
};
// What the device wrote to a call's data port, from offset on.
struct PhoneDataAsk {
    uint32_t call;
    uint32_t offset;
};
struct PhoneData {
    uint32_t error;  // 0, or ERROR_NOT_READY without a connected call
    uint32_t total;  // bytes written by the device so far
    uint32_t length;
    uint32_t unused;
    unsigned char bytes[kMaxDataChunk];
};

// ---- what the automation reads (index-based listings: exists = 0 past the end) -------------
struct PhoneState {
    uint32_t radioOn;
    uint32_t registration;
    uint32_t signalLevel;
    uint32_t muted;
    uint32_t replyDelayMs;
    uint32_t ringPeriodMs;
    uint32_t pendingRequests;
    uint32_t unused;
    Text<32> operatorName;
};

struct PhoneLineEntry {
    uint32_t exists;
    uint32_t deviceId;
    uint32_t bearerModes;
    uint32_t maxRate;
    uint32_t mediaModes;
    uint32_t opens;
    PhoneNameText name;
};

struct PhoneCallEntry {
    uint32_t exists;
    uint32_t handle;
    uint32_t deviceId;
    uint32_t state;  // LINECALLSTATE_
    uint32_t incoming;
    uint32_t held;
    uint32_t callerIdKnown;
    uint32_t mediaMode;
    uint32_t rings;
    uint32_t unused;
    NumberText number;
    NumberText digitsSent;
};

struct PhoneSmsEntry {
    uint32_t exists;
    uint32_t id;
    uint32_t addressType;
    uint32_t encoding;
    int64_t sentAtMs;  // milliseconds since 1970 (UTC)
    NumberText recipient;
    SmsText text;
};

// ---- the rows
// ------------------------------------------------------------------------------------
#define CE_PHONE_MESSAGES(X)                                                  \
    X(LineInitialize, Empty, ToServer, LineInitialized, Anyone)               \
    X(LineInitialized, LineInitialized, ToClient, None, Anyone)               \
    X(LineShutdown, PhoneRef, ToServer, PhoneValues, Anyone)                  \
    X(PhoneValues, PhoneValues, ToClient, None, Anyone)                       \
    X(LineGetMessage, PhoneRef, ToServer, LineMessageTaken, Anyone)           \
    X(LineMessageTaken, LineMessageTaken, ToClient, None, Anyone)             \
    X(LineNegotiateAPIVersion, LineVersionAsk, ToServer, PhoneValues, Anyone) \
    X(LineGetDevCaps, LineDeviceAsk, ToServer, LineDeviceCaps, Anyone)        \
    X(LineDeviceCaps, LineDeviceCaps, ToClient, None, Anyone)                 \
    X(LineOpen, LineOpenAsk, ToServer, PhoneValues, Anyone)                   \
    X(LineClose, PhoneRef, ToServer, PhoneValues, Anyone)                     \
    X(LineSetStatusMessages, LineStatusAsk, ToServer, PhoneValues, Anyone)    \
    X(LineGetLineDevStatus, PhoneRef, ToServer, LineStatus, Anyone)           \
    X(LineStatus, LineStatus, ToClient, None, Anyone)                         \
    X(LineMakeCall, LineDial, ToServer, PhoneValues, Anyone)                  \
    X(LineAnswer, PhoneRef, ToServer, PhoneValues, Anyone)                    \
    X(LineHold, PhoneRef, ToServer, PhoneValues, Anyone)                      \
    X(LineUnhold, PhoneRef, ToServer, PhoneValues, Anyone)                    \
    X(LineSwapHold, PhoneValue, ToServer, PhoneValues, Anyone)                \
    X(LineDrop, PhoneRef, ToServer, PhoneValues, Anyone)                      \
    X(LineRedirect, CallNumber, ToServer, PhoneValues, Anyone)                \
    X(LineBlindTransfer, CallNumber, ToServer, PhoneValues, Anyone)           \
    X(LineGenerateDigits, CallNumber, ToServer, PhoneValues, Anyone)          \
    X(LineMonitorDigits, PhoneValue, ToServer, PhoneValues, Anyone)           \
    X(LineSetCallPrivilege, PhoneValue, ToServer, PhoneValues, Anyone)        \
    X(LineDeallocateCall, PhoneRef, ToServer, PhoneValues, Anyone)            \
    X(LineGetCallInfo, PhoneRef, ToServer, LineCallInfo, Anyone)              \
    X(LineCallInfo, LineCallInfo, ToClient, None, Anyone)                     \
    X(LineGetDataPort, PhoneRef, ToServer, LineDataPort, Anyone)              \
    X(LineDataPort, LineDataPort, ToClient, None, Anyone)                     \
    X(LineGetEquipmentState, PhoneRef, ToServer, PhoneValues, Anyone)         \
    X(LineSetEquipmentState, PhoneValue, ToServer, PhoneValues, Anyone)       \
    X(LineGetRegisterStatus, PhoneRef, ToServer, PhoneValues, Anyone)         \
    X(LineRegister, PhoneValue, ToServer, PhoneValues, Anyone)                \
    X(LineUnregister, PhoneRef, ToServer, PhoneValues, Anyone)                \
    X(LineGetCurrentOperator, PhoneRef, ToServer, LineOperator, Anyone)       \
    X(LineOperator, LineOperator, ToClient, None, Anyone)                     \
    X(LineGetGeneralInfo, PhoneRef, ToServer, LineIdentity, Anyone)           \
    X(LineIdentity, LineIdentity, ToClient, None, Anyone)                     \
    X(LineGetMuteState, PhoneRef, ToServer, PhoneValues, Anyone)              \
    X(LineSetMuteState, PhoneValue, ToServer, PhoneValues, Anyone)            \
    X(SmsOpen, SmsOpenAsk, ToServer, PhoneValues, Anyone)                     \
    X(SmsSend, SmsMessage, ToServer, PhoneValues, Anyone)                     \
    X(SmsClose, PhoneRef, ToServer, PhoneValues, Anyone)                      \
    X(PhoneIncoming, PhoneIncoming, ToServer, Result, Automation)             \
    X(PhoneRevealCallerId, Empty, ToServer, Result, Automation)               \
    X(PhoneRing, Empty, ToServer, Result, Automation)                         \
    X(PhoneRemoteAnswer, Empty, ToServer, Result, Automation)                 \
    X(PhoneRemoteHangup, PhoneHangup, ToServer, Result, Automation)           \
    X(PhoneRemoteDigits, PhoneDigits, ToServer, Result, Automation)           \
    X(PhoneSet, PhoneSetting, ToServer, Result, Automation)                   \
    X(PhoneDataSend, PhoneDataSend, ToServer, Result, Automation)             \
    X(PhoneDataReceived, PhoneDataAsk, ToServer, PhoneData, Automation)       \
    X(PhoneData, PhoneData, ToClient, None, Anyone)                           \
    X(PhoneGetState, Empty, ToServer, PhoneState, Automation)                 \
    X(PhoneState, PhoneState, ToClient, None, Anyone)                         \
    X(PhoneListLine, ListAt, ToServer, PhoneLineEntry, Automation)            \
    X(PhoneLineEntry, PhoneLineEntry, ToClient, None, Anyone)                 \
    X(PhoneListCall, ListAt, ToServer, PhoneCallEntry, Automation)            \
    X(PhoneCallEntry, PhoneCallEntry, ToClient, None, Anyone)                 \
    X(PhoneListSms, ListAt, ToServer, PhoneSmsEntry, Automation)              \
    X(PhoneSmsEntry, PhoneSmsEntry, ToClient, None, Anyone)

}  // namespace proto
