// The cellular modem of the device: its line devices, the line applications of the device's
// programs with their message queues, the calls with their handles and states, asynchronous
// requests and their replies, the radio, registration and the network's facts, and the network
// side that the automation drives (a call arrives, rings, the remote side answers, hangs up or
// sends digits).
//
// Time comes from outside: every operation that starts something timed takes the current time,
// and Advance(now) runs what has fallen due (replies, rings), so tests drive it with a fake clock
// and the server with its loop. Results are 0 or a negative LINEERR_ value of ce/tapi.h;
// asynchronous requests return their positive request identifier.
//
// Sections of the implementation: modem.cpp (applications, lines, messages, requests, the
// radio and network facts), modem_calls.cpp (calls: requests on them and the network side).
#pragma once

#include "server/data_port.h"

#include <ce/handheld.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace handheld {

// One line message, six 32-bit words as LINEMESSAGE carries them.
struct LineMessage {
    uint32_t device;  // the line or the call
    uint32_t id;      // LINE_ message identifier
    uint32_t instance;
    uint32_t param1;
    uint32_t param2;
    uint32_t param3;
    bool operator==(const LineMessage&) const = default;
};

// What lineGetCallInfo reports of one call, for one application.
struct CallFacts {
    uint32_t line = 0;  // the application's line that sees the call
    uint32_t deviceId = 0;
    uint32_t bearerMode = 0;
    uint32_t rate = 0;
    uint32_t mediaMode = 0;
    uint32_t callId = 0;
    uint32_t origin = 0;  // LINECALLORIGIN_
    uint32_t reason = 0;
    uint32_t callStates = 0;  // states the call can enter
    uint32_t monitorDigitModes = 0;
    uint32_t numOwners = 0;
    uint32_t numMonitors = 0;
    uint32_t callerIdFlags = 0;  // LINECALLPARTYID_
    std::u16string callerId;     // empty without one
    uint32_t calledIdFlags = 0;
    std::u16string calledId;  // the number dialled, for outgoing calls
};

// What lineGetLineDevStatus reports.
struct LineStatusFacts {
    uint32_t numOpens = 0;
    uint32_t openMediaModes = 0;
    uint32_t numActiveCalls = 0;
    uint32_t numOnHoldCalls = 0;
    uint32_t signalLevel = 0;  // 0 to 65535
    uint32_t devStatusFlags = 0;
};

// One sent text message, as the outbox keeps it.
struct SmsRecord {
    uint32_t id = 0;
    std::u16string recipient;
    uint32_t addressType = 0;
    std::u16string text;
    uint32_t encoding = 0;
    std::chrono::system_clock::time_point sentAt;
};

// The modem as `handheld phone status` shows it.
struct ModemStatus {
    struct Line {
        uint32_t deviceId;
        std::u16string name;
        uint32_t bearerModes;
        uint32_t maxRate;
        uint32_t mediaModes;
        uint32_t opens;
    };
    struct Call {
        uint32_t handle;
        uint32_t deviceId;
        uint32_t state;  // LINECALLSTATE_
        bool incoming;
        bool held;
        std::u16string number;
        bool callerIdKnown;
        uint32_t mediaMode;
        uint32_t rings;
        std::u16string digitsSent;  // by the device's programs (lineGenerateDigits)
    };
    std::vector<Line> lines;
    std::vector<Call> calls;
    bool radioOn = true;
    uint32_t registration = 0;  // LINEREGSTATUS_
    std::u16string operatorName;
    uint32_t signalLevel = 0;
    bool muted = false;
    uint32_t replyDelayMs = 0;  // kNever: withheld
    uint32_t ringPeriodMs = 0;  // kNever: no automatic rings
    size_t pendingRequests = 0;
};

// The operations of the modem that the fault plan can make fail (area "phone"): the functions
// themselves fail at once with the error; "<function>.reply" makes an asynchronous request's
// reply carry it instead.
inline constexpr const char* kPhoneOperations[] = {
    "lineInitializeEx",
    "lineNegotiateAPIVersion",
    "lineGetDevCaps",
    "lineOpen",
    "lineSetStatusMessages",
    "lineGetLineDevStatus",
    "lineMakeCall",
    "lineMakeCall.reply",
    "lineAnswer",
    "lineAnswer.reply",
    "lineHold",
    "lineHold.reply",
    "lineUnhold",
    "lineUnhold.reply",
    "lineSwapHold",
    "lineSwapHold.reply",
    "lineDrop",
    "lineDrop.reply",
    "lineRedirect",
    "lineRedirect.reply",
    "lineBlindTransfer",
    "lineBlindTransfer.reply",
    "lineGenerateDigits",
    "lineMonitorDigits",
    "lineSetCallPrivilege",
    "lineDeallocateCall",
    "lineGetCallInfo",
    "lineGetID",
    "lineGetEquipmentState",
    "lineSetEquipmentState",
    "lineSetEquipmentState.reply",
    "lineGetRegisterStatus",
    "lineRegister",
    "lineRegister.reply",
    "lineUnregister",
    "lineUnregister.reply",
    "lineGetCurrentOperator",
    "lineGetGeneralInfo",
    "lineGetMuteState",
    "lineSetMuteState",
    "lineSetMuteState.reply",
    "SmsOpen",
    "SmsSendMessage",
    "SmsClose",
};

class Modem {
  public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    // Sets (true) or resets (false) the message event that an application was given.
    using SignalEvent = std::function<void(uint32_t eventToken, bool signalled)>;
    // A fault injected for an operation ("lineHold", "lineHold.reply", "SmsSendMessage"): the
    // error to fail with, or 0. Each call takes one use of the fault.
    using FaultCheck = std::function<uint32_t(std::string_view operation)>;
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr uint32_t kNever = 0xFFFFFFFF;

    Modem(const ce::PhoneProfile& profile, TimePoint start, SignalEvent signal);
    ~Modem();
    Modem(const Modem&) = delete;
    Modem& operator=(const Modem&) = delete;

    void SetFaultCheck(FaultCheck check) { fault_ = std::move(check); }
    void SetWallClock(WallClock clock) { wallClock_ = std::move(clock); }

    // ---- line applications -----------------------------------------------------------------
    // eventToken names the message event the caller made for the application.
    int32_t Initialize(pid_t pid, uint32_t eventToken, uint32_t& app, uint32_t& numDevices);
    int32_t Shutdown(pid_t pid, uint32_t app);
    // The oldest waiting message; LINEERR_OPERATIONFAILED when none waits.
    int32_t TakeMessage(pid_t pid, uint32_t app, LineMessage& message);
    int32_t NegotiateVersion(pid_t pid, uint32_t app, uint32_t deviceId, uint32_t low,
                             uint32_t high, uint32_t& version);
    int32_t DeviceCaps(pid_t pid, uint32_t app, uint32_t deviceId, uint32_t version,
                       ce::LineDeviceProfile& caps);
    // The process's applications end with it: lines closed, calls no longer seen.
    void ProcessGone(pid_t pid);

    // ---- lines -----------------------------------------------------------------------------
    int32_t Open(pid_t pid, uint32_t app, uint32_t deviceId, uint32_t version, uint32_t instance,
                 uint32_t privileges, uint32_t mediaModes, uint32_t& line);
    int32_t Close(pid_t pid, uint32_t line);
    int32_t SetStatusMessages(pid_t pid, uint32_t line, uint32_t lineStates,
                              uint32_t addressStates);
    int32_t LineStatus(pid_t pid, uint32_t line, LineStatusFacts& facts);

    // ---- calls (modem_calls.cpp) -------------------------------------------------------------
    // mediaMode: LINEMEDIAMODE_INTERACTIVEVOICE or LINEMEDIAMODE_DATAMODEM. *call is written
    // with the new call's handle (0 when the request will fail in its reply).
    int32_t MakeCall(pid_t pid, uint32_t line, std::u16string_view number, uint32_t mediaMode,
                     TimePoint now, uint32_t& call);
    int32_t Answer(pid_t pid, uint32_t call, TimePoint now);
    int32_t Hold(pid_t pid, uint32_t call, TimePoint now);
    int32_t Unhold(pid_t pid, uint32_t call, TimePoint now);
    int32_t SwapHold(pid_t pid, uint32_t active, uint32_t held, TimePoint now);
    int32_t Drop(pid_t pid, uint32_t call, TimePoint now);
    int32_t Redirect(pid_t pid, uint32_t call, std::u16string_view number, TimePoint now);
    int32_t BlindTransfer(pid_t pid, uint32_t call, std::u16string_view number, TimePoint now);
    int32_t GenerateDigits(pid_t pid, uint32_t call, uint32_t digitMode, std::u16string_view digits,
                           TimePoint now);
    int32_t MonitorDigits(pid_t pid, uint32_t call, uint32_t digitModes);
    int32_t SetCallPrivilege(pid_t pid, uint32_t call, uint32_t privilege);
    int32_t Deallocate(pid_t pid, uint32_t call);
    int32_t CallInfo(pid_t pid, uint32_t call, CallFacts& facts);
    // The device end of a connected call's data port ("comm/datamodem"), to be handed to the
    // caller (the modem keeps its own copy); its name goes after the handle in the answer.
    int32_t DataPortOf(pid_t pid, uint32_t call, int& fd, std::u16string& name);

    // ---- the extended cellular functions -----------------------------------------------------
    int32_t EquipmentState(pid_t pid, uint32_t line, uint32_t& state, uint32_t& radioSupport);
    int32_t SetEquipmentState(pid_t pid, uint32_t line, uint32_t state, TimePoint now);
    int32_t RegisterStatus(pid_t pid, uint32_t line, uint32_t& status);
    int32_t Register(pid_t pid, uint32_t line, uint32_t mode, TimePoint now);
    int32_t Unregister(pid_t pid, uint32_t line, TimePoint now);
    int32_t CurrentOperator(pid_t pid, uint32_t line, std::u16string& longName);
    int32_t GeneralInfo(pid_t pid, uint32_t line, ce::PhoneIdentity& identity);
    int32_t MuteState(pid_t pid, uint32_t line, uint32_t& state);
    int32_t SetMuteState(pid_t pid, uint32_t line, uint32_t state, TimePoint now);

    // ---- SMS (HRESULT results) -------------------------------------------------------------
    int32_t SmsOpen(pid_t pid, std::u16string_view protocol, uint32_t modes, uint32_t& handle);
    int32_t SmsSend(pid_t pid, uint32_t handle, uint32_t addressType, std::u16string_view recipient,
                    std::u16string_view text, uint32_t encoding, uint32_t& messageId);
    int32_t SmsClose(pid_t pid, uint32_t handle);
    const std::vector<SmsRecord>& Outbox() const { return outbox_; }

    // ---- time --------------------------------------------------------------------------------
    // When Advance next has something to do.
    std::optional<TimePoint> NextDue() const;
    void Advance(TimePoint now);

    // ---- the network side (automation); results are platform error numbers ----------------
    // A call arrives on deviceId (kAnyDevice: the first device that carries voice).
    // ERROR_NOT_READY: the radio is off or the phone is not registered; ERROR_BUSY: no room for
    // another call; ERROR_INVALID_PARAMETER: bad number or device.
    static constexpr uint32_t kAnyDevice = 0xFFFFFFFF;
    // mediaMode: LINEMEDIAMODE_INTERACTIVEVOICE, or LINEMEDIAMODE_DATAMODEM for a data call.
    // call receives the new call's handle.
    uint32_t Incoming(std::u16string_view number, bool callerIdShown, uint32_t deviceId,
                      uint32_t mediaMode, TimePoint now, uint32_t* call = nullptr);
    // The withheld caller id of the newest incoming call becomes known.
    uint32_t RevealCallerId();
    // Rings once for the offering call; ERROR_NOT_READY when no call is offered.
    uint32_t Ring();
    // The remote side of the newest outgoing call answers; ERROR_NOT_READY when none waits.
    uint32_t RemoteAnswer();
    // The remote side hangs up: the given call, else the outgoing call being set up, else the
    // connected call, the offered call, the held call. busy: a busy signal.
    static constexpr uint32_t kCurrentCall = 0;
    uint32_t RemoteHangup(bool busy, uint32_t call);
    // The remote side of the connected call sends touch-tones.
    uint32_t RemoteDigits(std::u16string_view digits);
    uint32_t SetRadio(bool on);
    uint32_t SetRegistration(uint32_t status);
    uint32_t SetSignal(uint32_t level);
    // kNever withholds replies; a finite delay also releases the replies withheld so far.
    void SetReplyDelay(uint32_t ms, TimePoint now);
    void SetRingPeriod(uint32_t ms, TimePoint now);
    // The data port of the given (or connected) call: bytes to the device / what it wrote.
    uint32_t DataSend(uint32_t call, std::string_view bytes);
    uint32_t DataReceived(uint32_t call, std::string& bytes);

    ModemStatus Status() const;

  private:
    // A line application of a process and its message queue.
    struct App {
        uint32_t handle = 0;
        pid_t pid = 0;
        uint32_t eventToken = 0;
        std::deque<LineMessage> queue;
    };
    // An open line of an application.
    struct Line {
        uint32_t handle = 0;
        uint32_t app = 0;
        uint32_t deviceId = 0;
        uint32_t instance = 0;
        uint32_t privileges = 0;
        uint32_t mediaModes = 0;
        uint32_t lineStates = 0xFFFFFFFF;  // LINE_LINEDEVSTATE messages it wants
    };
    // How one open line sees a call.
    struct View {
        uint32_t line = 0;
        uint32_t privilege = 0;  // LINECALLPRIVILEGE_MONITOR or _OWNER
        uint32_t monitorDigitModes = 0;
        bool stated = false;  // it has had a call-state message (the first carries privilege)
    };
    struct Call {
        uint32_t handle = 0;
        uint32_t deviceId = 0;
        uint32_t state = 0;  // LINECALLSTATE_; 0 while an outgoing call is not yet placed
        bool incoming = false;
        uint32_t mediaMode = 0;
        std::u16string number;  // the other party
        bool callerIdKnown = false;
        bool callerIdBlocked = false;
        uint32_t rings = 0;
        std::optional<TimePoint> nextRing;
        std::u16string digitsSent;
        std::vector<View> views;
        std::unique_ptr<DataPort> port;  // while connected
        uint64_t order = 0;              // when it began, to find the newest
    };
    enum class RequestKind {
        kMakeCall,
        kAnswer,
        kHold,
        kUnhold,
        kSwapHold,
        kDrop,
        kRedirect,
        kBlindTransfer,
        kEquipment,
        kRegister,
        kUnregister,
        kMute,
    };
    // An asynchronous request waiting for its reply.
    struct Request {
        uint32_t id = 0;
        uint32_t app = 0;
        RequestKind kind = RequestKind::kAnswer;
        uint32_t call = 0;
        uint32_t otherCall = 0;        // the held call of a swap
        uint32_t value = 0;            // the state asked for (equipment, mute)
        std::u16string number;         // redirect and transfer target
        int32_t replyError = 0;        // an injected failure of the reply
        std::optional<TimePoint> due;  // none while replies are withheld
    };

    // modem.cpp
    App* FindApp(pid_t pid, uint32_t handle);
    Line* FindLine(pid_t pid, uint32_t handle);
    uint32_t NewHandle();
    void Push(uint32_t app, const LineMessage& message);
    void ToLine(const Line& line, uint32_t message, uint32_t p1, uint32_t p2, uint32_t p3);
    void ToAllLines(uint32_t message, uint32_t p1, uint32_t p2);
    int32_t Submit(Request request, TimePoint now, std::string_view operation);
    void Complete(Request& request);
    void CompleteLineRequest(Request& request, int32_t& error);
    void ChangeEquipment(uint32_t state);
    void ChangeRegistration(uint32_t status);
    bool NetworkUsable() const;
    void CloseLine(uint32_t line);
    uint32_t TakeFault(std::string_view operation);

    // modem_calls.cpp
    Call* FindCall(uint32_t handle);
    View* FindView(pid_t pid, Call& call);
    int32_t CallRequest(pid_t pid, uint32_t call, uint32_t allowedStates, bool ownerOnly,
                        Request request, std::string_view operation, TimePoint now);
    void CompleteCallRequest(Request& request, int32_t& error);
    void Announce(Call& call, uint32_t exceptLine);
    void SetState(Call& call, uint32_t state, uint32_t detail);
    void ToViews(Call& call, uint32_t message, uint32_t p1, uint32_t p2, uint32_t p3);
    void RingOnce(Call& call);
    void End(Call& call, uint32_t disconnectMode);
    void Connect(Call& call);
    // The newest call of the device (kAnyDevice: of any) in one of the states, or nullptr.
    Call* CallIn(uint32_t deviceId, uint32_t states);
    Call* ConnectedCallOrGiven(uint32_t handle);
    void ForgetEndedCalls();
    uint32_t DeviceCarrying(uint32_t mediaMode) const;

    std::vector<ce::LineDeviceProfile> devices_;
    ce::PhoneIdentity identity_;
    std::u16string operatorName_;
    SignalEvent signal_;
    FaultCheck fault_;
    WallClock wallClock_;
    TimePoint start_;

    std::map<uint32_t, App> apps_;
    std::map<uint32_t, Line> lines_;
    std::map<uint32_t, Call> calls_;
    std::deque<Request> requests_;
    std::map<uint32_t, uint32_t> smsHandles_;  // handle -> pid
    std::vector<SmsRecord> outbox_;

    uint32_t nextHandle_ = 0x101;
    uint32_t nextRequest_ = 1;
    uint32_t nextSms_ = 1;
    uint32_t replyDelayMs_;
    uint32_t ringPeriodMs_;
    uint32_t equipment_;
    uint32_t registration_;
    uint32_t signalLevel_;
    uint32_t mute_;
    TimePoint lastNow_;
};

}  // namespace handheld
