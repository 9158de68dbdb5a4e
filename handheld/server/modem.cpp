// Modem: line applications and their queues, open lines, asynchronous requests and their
// replies, the radio, registration, mute and the network's facts, SMS, time and status.
#include "server/modem.h"

#include <ce/sms.h>
#include <ce/tapi.h>

#include <algorithm>

namespace handheld {
namespace {

// A program that never reads its messages loses the oldest beyond this many.
constexpr size_t kMaxQueuedMessages = 4096;
// The limit counts open handles of all processes together, not per process; SmsOpen refuses the
// next one with E_OUTOFMEMORY.
constexpr size_t kMaxSmsHandles = 256;
// At this many records SmsSend drops the oldest one to make room; sending itself does not fail.
constexpr size_t kMaxOutbox = 1000;
constexpr size_t kMaxSmsRecipient = 255;
// The limit is given in bytes and a text is counted in 16-bit units of two bytes, hence the half.
constexpr size_t kMaxSmsText = SMS_MAX_MESSAGE_BYTES / 2;

// Works by range, so it relies on the LINEREGSTATUS values from HOME to ANALOG being the
// registered ones and lying together. NetworkUsable builds on it.
bool IsRegistered(uint32_t status) {
    return status >= LINEREGSTATUS_HOME && status <= LINEREGSTATUS_ANALOG;
}

}  // namespace

// Radio and registration come from the profile separately, so a phone can start registered with
// its radio off; NetworkUsable is then false. Two clocks are kept apart: due times are reckoned
// from the times callers pass in, while wallClock_ only stamps sent SMS.
Modem::Modem(const ce::PhoneProfile& profile, TimePoint start, SignalEvent signal)
    : devices_(profile.lines),
      identity_(profile.identity),
      operatorName_(profile.operatorName),
      signal_(std::move(signal)),
      wallClock_([] { return std::chrono::system_clock::now(); }),
      start_(start),
      replyDelayMs_(profile.replyDelayMs),
      ringPeriodMs_(profile.ringPeriodMs),
      equipment_(profile.radioOn ? LINEEQUIPSTATE_FULL : LINEEQUIPSTATE_MINIMUM),
      registration_(profile.registration),
      signalLevel_(profile.signalLevel),
      mute_(LINEMUTESTATE_UNMUTED),
      lastNow_(start) {}

Modem::~Modem() = default;

// Applications and lines draw from the same counter, so an application's handle is not mistaken
// for a line's. SMS handles have their own counter.
uint32_t Modem::NewHandle() {
    return nextHandle_++;
}

// Asks the fault hook, if one is set, for an error to give this operation; 0 means carry on. The
// operations ask before they check their arguments, so a fault wins over a bad handle and leaves
// the outputs and the modem's state untouched.
uint32_t Modem::TakeFault(std::string_view operation) {
    return fault_ ? fault_(operation) : 0;
}

// A handle of another process is treated like an unknown one: both give null, and callers report
// an invalid handle.
Modem::App* Modem::FindApp(pid_t pid, uint32_t handle) {
    auto it = apps_.find(handle);
    return it != apps_.end() && it->second.pid == pid ? &it->second : nullptr;
}

// A line does not store its process. Ownership is checked through its application, so a line is
// found only by the process that initialized the application it was opened with.
Modem::Line* Modem::FindLine(pid_t pid, uint32_t handle) {
    auto it = lines_.find(handle);
    if (it == lines_.end()) return nullptr;
    return FindApp(pid, it->second.app) != nullptr ? &it->second : nullptr;
}

// Queues a message for an application; one that has shut down is skipped quietly. The event is
// raised only when the queue goes from empty to non-empty, and TakeMessage lowers it after taking
// the last message, so the two must stay in step.
void Modem::Push(uint32_t app, const LineMessage& message) {
    auto it = apps_.find(app);
    if (it == apps_.end()) return;
    std::deque<LineMessage>& queue = it->second.queue;
    // Must be read before the push, which would make the queue non-empty in any case.
    bool wasEmpty = queue.empty();
    // With 4096 messages waiting, the next one pushes out the first, and the queue stays at 4096.
    // No new signal is needed, since the queue was not empty.
    if (queue.size() == kMaxQueuedMessages) queue.pop_front();
    queue.push_back(message);
    // The program's event is set at once: a program waiting on it runs while the server goes on.
    if (wasEmpty && signal_) signal_(it->second.eventToken, true);
}

void Modem::ToLine(const Line& line, uint32_t message, uint32_t p1, uint32_t p2, uint32_t p3) {
    Push(line.app, LineMessage{line.handle, message, line.instance, p1, p2, p3});
}

// Goes to the open lines of all applications and devices, whatever states they chose with
// SetStatusMessages. SetSignal, by contrast, looks at that choice.
void Modem::ToAllLines(uint32_t message, uint32_t p1, uint32_t p2) {
    for (const auto& [handle, line] : lines_) ToLine(line, message, p1, p2, 0);
}

// ---- line applications -------------------------------------------------------------------------

int32_t Modem::Initialize(pid_t pid, uint32_t eventToken, uint32_t& app, uint32_t& numDevices) {
    if (uint32_t error = TakeFault("lineInitializeEx")) return static_cast<int32_t>(error);
    app = NewHandle();
    apps_[app] = App{app, pid, eventToken, {}};
    numDevices = static_cast<uint32_t>(devices_.size());
    return 0;
}

// Takes down whatever hangs on the application before the application itself: its lines, then its
// waiting requests, which get no reply any more, then its entry with the queue.
int32_t Modem::Shutdown(pid_t pid, uint32_t app) {
    if (FindApp(pid, app) == nullptr) return static_cast<int32_t>(LINEERR_INVALAPPHANDLE);
    // The handles are collected first because CloseLine erases from lines_, which would break a
    // loop running over it.
    std::vector<uint32_t> owned;
    for (const auto& [handle, line] : lines_) {
        if (line.app == app) owned.push_back(handle);
    }
    for (uint32_t line : owned) CloseLine(line);
    std::erase_if(requests_, [&](const Request& r) { return r.app == app; });
    apps_.erase(app);
    ForgetEndedCalls();
    return 0;
}

// Does not wait: an empty queue is reported as LINEERR_OPERATIONFAILED, so a caller can drain the
// queue by calling until that error comes.
int32_t Modem::TakeMessage(pid_t pid, uint32_t app, LineMessage& message) {
    App* a = FindApp(pid, app);
    if (a == nullptr) return static_cast<int32_t>(LINEERR_INVALAPPHANDLE);
    if (a->queue.empty()) return static_cast<int32_t>(LINEERR_OPERATIONFAILED);
    message = a->queue.front();
    a->queue.pop_front();
    // Lowered only when nothing is left. Lowering it earlier would let a program sleep on messages
    // still queued, since Push signals only for an empty queue.
    if (a->queue.empty() && signal_) signal_(a->eventToken, false);
    return 0;
}

int32_t Modem::NegotiateVersion(pid_t pid, uint32_t app, uint32_t deviceId, uint32_t low,
                                uint32_t high, uint32_t& version) {
    if (uint32_t error = TakeFault("lineNegotiateAPIVersion")) return static_cast<int32_t>(error);
    if (FindApp(pid, app) == nullptr) return static_cast<int32_t>(LINEERR_INVALAPPHANDLE);
    if (deviceId >= devices_.size()) return static_cast<int32_t>(LINEERR_BADDEVICEID);
    // Only version 2.0 (0x00020000) is spoken, so the caller's range must contain it. A range of
    // 0x00010003 to 0x00020001 gets 0x00020000; one starting at 0x00020001 is refused.
    if (low > TAPI_VERSION2_0 || high < TAPI_VERSION2_0) {
        return static_cast<int32_t>(LINEERR_INCOMPATIBLEAPIVERSION);
    }
    version = TAPI_VERSION2_0;
    return 0;
}

int32_t Modem::DeviceCaps(pid_t pid, uint32_t app, uint32_t deviceId, uint32_t version,
                          ce::LineDeviceProfile& caps) {
    if (uint32_t error = TakeFault("lineGetDevCaps")) return static_cast<int32_t>(error);
    if (FindApp(pid, app) == nullptr) return static_cast<int32_t>(LINEERR_INVALAPPHANDLE);
    if (deviceId >= devices_.size()) return static_cast<int32_t>(LINEERR_BADDEVICEID);
    // The version must be exactly the one NegotiateVersion hands out; Open asks the same.
    if (version != TAPI_VERSION2_0) return static_cast<int32_t>(LINEERR_INCOMPATIBLEAPIVERSION);
    caps = devices_[deviceId];
    return 0;
}

// Cleans up for a process that has ended. Its applications are collected first because Shutdown
// erases from apps_. SMS handles belong to the process and not to an application, so Shutdown does
// not reach them and they are erased here.
void Modem::ProcessGone(pid_t pid) {
    std::vector<uint32_t> gone;
    for (const auto& [handle, app] : apps_) {
        if (app.pid == pid) gone.push_back(handle);
    }
    for (uint32_t app : gone) Shutdown(pid, app);
    std::erase_if(smsHandles_, [&](const auto& entry) { return entry.second == uint32_t(pid); });
}

// ---- lines
// ----------------------------------------------------------------------------------------

int32_t Modem::Open(pid_t pid, uint32_t app, uint32_t deviceId, uint32_t version, uint32_t instance,
                    uint32_t privileges, uint32_t mediaModes, uint32_t& line) {
    if (uint32_t error = TakeFault("lineOpen")) return static_cast<int32_t>(error);
    if (FindApp(pid, app) == nullptr) return static_cast<int32_t>(LINEERR_INVALAPPHANDLE);
    if (deviceId >= devices_.size()) return static_cast<int32_t>(LINEERR_BADDEVICEID);
    if (version != TAPI_VERSION2_0) return static_cast<int32_t>(LINEERR_INCOMPATIBLEAPIVERSION);
    const uint32_t watching = LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER;
    bool none = privileges == LINECALLPRIVILEGE_NONE;
    // Accepted are NONE alone, or MONITOR and OWNER singly or together. Zero is refused, and so is
    // NONE mixed with another: NONE | MONITOR leaves the NONE bit outside the watching mask.
    if (!none && (privileges == 0 || (privileges & ~watching) != 0)) {
        return static_cast<int32_t>(LINEERR_INVALPRIVSELECT);
    }
    // An owner says which media of incoming calls it takes; the device must carry them.
    if ((privileges & LINECALLPRIVILEGE_OWNER) != 0 &&
        (mediaModes == 0 || (mediaModes & ~devices_[deviceId].mediaModes) != 0)) {
        return static_cast<int32_t>(LINEERR_INVALMEDIAMODE);
    }
    line = NewHandle();
    // A new line starts with all state bits set, so it hears of signal changes until
    // SetStatusMessages narrows the choice.
    lines_[line] = Line{line, app, deviceId, instance, privileges, mediaModes, 0xFFFFFFFF};
    return 0;
}

// Does no ownership check; Close and Shutdown have made it already. The views go first, since
// calls refer to a line by its handle and would otherwise keep naming one that no longer exists. A
// call may have lost its last view here, so ended calls are looked through afterwards.
void Modem::CloseLine(uint32_t line) {
    for (auto& [handle, call] : calls_) {
        std::erase_if(call.views, [&](const View& v) { return v.line == line; });
    }
    lines_.erase(line);
    ForgetEndedCalls();
}

int32_t Modem::Close(pid_t pid, uint32_t line) {
    if (FindLine(pid, line) == nullptr) return static_cast<int32_t>(LINEERR_INVALLINEHANDLE);
    CloseLine(line);
    return 0;
}

int32_t Modem::SetStatusMessages(pid_t pid, uint32_t line, uint32_t lineStates,
                                 uint32_t addressStates) {
    if (uint32_t error = TakeFault("lineSetStatusMessages")) return static_cast<int32_t>(error);
    Line* l = FindLine(pid, line);
    if (l == nullptr) return static_cast<int32_t>(LINEERR_INVALLINEHANDLE);
    // REMOVED is the highest state bit allowed. Any value below twice that bit has no higher bit
    // set, so one comparison checks the whole mask. Zero passes and turns the signal notices off.
    if (lineStates >= (LINEDEVSTATE_REMOVED << 1)) {
        return static_cast<int32_t>(LINEERR_INVALLINESTATE);
    }
    (void)addressStates;  // no address states are reported
    l->lineStates = lineStates;
    return 0;
}

int32_t Modem::LineStatus(pid_t pid, uint32_t line, LineStatusFacts& facts) {
    if (uint32_t error = TakeFault("lineGetLineDevStatus")) return static_cast<int32_t>(error);
    Line* l = FindLine(pid, line);
    if (l == nullptr) return static_cast<int32_t>(LINEERR_INVALLINEHANDLE);
    // The counts cover the device and not just this line: lines opened by other applications are
    // included, and the caller's own line makes numOpens at least 1. Calls in other states, such
    // as dialing or offering, are in neither call count.
    facts = LineStatusFacts{};
    for (const auto& [handle, other] : lines_) {
        if (other.deviceId != l->deviceId) continue;
        facts.numOpens++;
        // Only owners take incoming calls, so a monitoring line's media modes are not added.
        if (other.privileges & LINECALLPRIVILEGE_OWNER) facts.openMediaModes |= other.mediaModes;
    }
    for (const auto& [handle, call] : calls_) {
        if (call.deviceId != l->deviceId) continue;
        if (call.state == LINECALLSTATE_CONNECTED) facts.numActiveCalls++;
        if (call.state == LINECALLSTATE_ONHOLD) facts.numOnHoldCalls++;
    }
    facts.signalLevel = NetworkUsable() ? signalLevel_ : 0;
    facts.devStatusFlags = LINEDEVSTATUSFLAGS_CONNECTED;
    if (NetworkUsable()) facts.devStatusFlags |= LINEDEVSTATUSFLAGS_INSERVICE;
    return 0;
}

// ---- requests
// -------------------------------------------------------------------------------------

int32_t Modem::Submit(Request request, TimePoint now, std::string_view operation) {
    // The fault for the later reply is drawn now and kept in the request, under a name of its own:
    // "lineRegister" fails the call at once, "lineRegister.reply" lets it be accepted and fails
    // its answer.
    request.replyError = static_cast<int32_t>(TakeFault(std::string(operation) + ".reply"));
    request.id = nextRequest_;
    // Ids run from 1 to 0x7FFFFFFF and then start at 1 again. They are returned as a signed number
    // in which 0 means done at once and negative values are errors, so an id must stay positive.
    nextRequest_ = nextRequest_ == 0x7FFFFFFF ? 1 : nextRequest_ + 1;
    // With kNever the request gets no due time. It stays in requests_, passed over by NextDue and
    // Advance, until SetReplyDelay sets a real delay.
    if (replyDelayMs_ != kNever) request.due = now + std::chrono::milliseconds(replyDelayMs_);
    requests_.push_back(std::move(request));
    return static_cast<int32_t>(requests_.back().id);
}

// Carries out a request that Advance has already taken off the list, and sends its LINE_REPLY. A
// request that was given a reply error changes nothing and only reports it. The checks here see
// the modem as it is now, not as it was when the request was made.
void Modem::Complete(Request& request) {
    auto app = apps_.find(request.app);
    int32_t error = request.replyError;
    // Captures error by reference, so the reply carries whatever the steps before it have put
    // there.
    auto reply = [&] {
        if (app != apps_.end()) {
            Push(request.app,
                 LineMessage{0, LINE_REPLY, 0, request.id, static_cast<uint32_t>(error), 0});
        }
    };
    if (request.kind == RequestKind::kMakeCall) {
        // The reply comes first: the new call's handle is valid once it has arrived.
        Call* call = FindCall(request.call);
        // The call may have gone while the request waited; the program still gets its reply, with
        // this error.
        if (error == 0 && call == nullptr) error = static_cast<int32_t>(LINEERR_INVALCALLHANDLE);
        // The radio or the registration may have been lost since the call was asked for.
        if (error == 0 && !NetworkUsable()) error = static_cast<int32_t>(LINEERR_RESOURCEUNAVAIL);
        reply();
        if (call == nullptr) return;
        // A call that failed, or that no line views any longer, is removed before any state is
        // reported for it.
        if (error != 0 || call->views.empty()) {
            calls_.erase(request.call);
            return;
        }
        // The call is made known to the line first; its states follow in the order dialing,
        // proceeding.
        Announce(*call, call->views.front().line);
        SetState(*call, LINECALLSTATE_DIALING, 0);
        SetState(*call, LINECALLSTATE_PROCEEDING, 0);
        return;
    }
    // Here the change is made before the reply, the reverse of a new call: messages such as
    // LINE_EQUIPSTATECHANGE are queued ahead of the LINE_REPLY. Either step may still set error,
    // which the reply then carries.
    if (error == 0) {
        switch (request.kind) {
            case RequestKind::kEquipment:
            case RequestKind::kRegister:
            case RequestKind::kUnregister:
            case RequestKind::kMute:
                CompleteLineRequest(request, error);
                break;
            default:
                CompleteCallRequest(request, error);
                break;
        }
    }
    reply();
}

void Modem::CompleteLineRequest(Request& request, int32_t& error) {
    switch (request.kind) {
        case RequestKind::kEquipment:
            ChangeEquipment(request.value);
            break;
        case RequestKind::kRegister:
            // Checked on completion, because the radio may have been switched after the request
            // was accepted.
            if (equipment_ != LINEEQUIPSTATE_FULL) {
                error = static_cast<int32_t>(LINEERR_OPERATIONFAILED);
            } else if (!IsRegistered(registration_)) {
                ChangeRegistration(LINEREGSTATUS_HOME);
            }
            break;
        case RequestKind::kUnregister:
            ChangeRegistration(LINEREGSTATUS_UNREGISTERED);
            break;
        case RequestKind::kMute:
            mute_ = request.value;
            break;
        default:
            break;
    }
}

// The time at which Advance next has something to do: the earliest of the requests' due times and
// the calls' next rings. Empty when there is neither, or when the requests wait without a due
// time.
std::optional<Modem::TimePoint> Modem::NextDue() const {
    std::optional<TimePoint> next;
    auto consider = [&](const std::optional<TimePoint>& t) {
        if (t && (!next || *t < *next)) next = t;
    };
    for (const Request& r : requests_) consider(r.due);
    for (const auto& [handle, call] : calls_) consider(call.nextRing);
    return next;
}

void Modem::Advance(TimePoint now) {
    // Never goes back, even if a caller passes an earlier time.
    lastNow_ = std::max(lastNow_, now);
    // Whatever fell due runs in the order of its time; a request before a ring of the same time.
    for (;;) {
        // Finds the earliest due request. The strict comparison keeps the first one found, so
        // requests due at the same time complete in the order they were submitted. Both searches
        // start afresh on each round, since completing or ringing may change the lists and the
        // times.
        auto request = requests_.end();
        for (auto it = requests_.begin(); it != requests_.end(); ++it) {
            if (it->due && *it->due <= now &&
                (request == requests_.end() || *it->due < *request->due)) {
                request = it;
            }
        }
        Call* ringing = nullptr;
        for (auto& [handle, call] : calls_) {
            if (call.nextRing && *call.nextRing <= now &&
                (ringing == nullptr || *call.nextRing < *ringing->nextRing)) {
                ringing = &call;
            }
        }
        if (request == requests_.end() && ringing == nullptr) break;
        // With a request and a ring both due at 100, the request runs first and the ring on the
        // next round.
        if (request != requests_.end() &&
            (ringing == nullptr || *request->due <= *ringing->nextRing)) {
            // Moved out and erased first, so that Complete works on its own object and not on an
            // element of the list.
            Request taken = std::move(*request);
            requests_.erase(request);
            Complete(taken);
            ForgetEndedCalls();
            continue;
        }
        // The period is then added to the ring's own due time and not to now, so a late call of
        // Advance makes up for missed rings. With a ring due at 40, a period of 60 and now at 170,
        // a call that goes on ringing rings for 40, 100 and 160.
        RingOnce(*ringing);
        *ringing->nextRing += std::chrono::milliseconds(ringPeriodMs_);
    }
}

// Applies to requests submitted from now on and to those waiting without a due time, which are
// counted from now. A request that already has a due time keeps it, even when the new delay is
// kNever.
void Modem::SetReplyDelay(uint32_t ms, TimePoint now) {
    replyDelayMs_ = ms;
    if (ms == kNever) return;
    for (Request& r : requests_) {
        if (!r.due) r.due = now + std::chrono::milliseconds(ms);
    }
}

void Modem::SetRingPeriod(uint32_t ms, TimePoint now) {
    ringPeriodMs_ = ms;
    for (auto& [handle, call] : calls_) {
        // Only calls being offered ring. Their next ring is counted afresh from now, whatever was
        // left of the old period; kNever leaves them without one.
        if (call.state != LINECALLSTATE_OFFERING) continue;
        call.nextRing.reset();
        if (ms != kNever) call.nextRing = now + std::chrono::milliseconds(ms);
    }
}

// ---- the radio and the network ------------------------------------------------------------------

bool Modem::NetworkUsable() const {
    // Both are needed: a full radio without registration is no network, and neither is a
    // registration kept while the radio is off.
    return equipment_ == LINEEQUIPSTATE_FULL && IsRegistered(registration_);
}

// Shared by SetRadio and completed requests. Setting the same state again does nothing and sends
// no message. Lines are told of the new state before any call is ended.
void Modem::ChangeEquipment(uint32_t state) {
    if (state == equipment_) return;
    equipment_ = state;
    ToAllLines(LINE_DEVSPECIFIC, LINE_EQUIPSTATECHANGE, state);
    // Without a full radio no call goes on.
    if (!NetworkUsable()) {
        for (auto& [handle, call] : calls_) {
            // State 0 is a call whose request has not completed yet. It is left alone here;
            // Complete checks the network itself and fails it.
            if (call.state != 0 && call.state != LINECALLSTATE_IDLE) {
                End(call, LINEDISCONNECTMODE_UNAVAIL);
            }
        }
    }
}

// Calls end only if the network is lost by the change. Going from home to roaming sends the
// message to all lines and leaves the calls running.
void Modem::ChangeRegistration(uint32_t status) {
    if (status == registration_) return;
    registration_ = status;
    ToAllLines(LINE_DEVSPECIFIC, LINE_REGISTERSTATE, status);
    if (!NetworkUsable()) {
        for (auto& [handle, call] : calls_) {
            if (call.state != 0 && call.state != LINECALLSTATE_IDLE) {
                End(call, LINEDISCONNECTMODE_UNAVAIL);
            }
        }
    }
}

int32_t Modem::EquipmentState(pid_t pid, uint32_t line, uint32_t& state, uint32_t& radioSupport) {
    if (uint32_t error = TakeFault("lineGetEquipmentState")) return static_cast<int32_t>(error);
    if (FindLine(pid, line) == nullptr) return static_cast<int32_t>(LINEERR_INVALLINEHANDLE);
    state = equipment_;
    radioSupport = equipment_ == LINEEQUIPSTATE_FULL ? LINERADIOSUPPORT_ON : LINERADIOSUPPORT_OFF;
    return 0;
}

// Only checks and queues: a positive return value is the request's id, and the radio changes when
// Advance completes it. Register, Unregister and SetMuteState work the same way.
int32_t Modem::SetEquipmentState(pid_t pid, uint32_t line, uint32_t state, TimePoint now) {
    if (uint32_t error = TakeFault("lineSetEquipmentState")) return static_cast<int32_t>(error);
    Line* l = FindLine(pid, line);
    if (l == nullptr) return static_cast<int32_t>(LINEERR_INVALLINEHANDLE);
    if (state < LINEEQUIPSTATE_MINIMUM || state > LINEEQUIPSTATE_FULL) {
        return static_cast<int32_t>(LINEERR_INVALPARAM);
    }
    Request request;
    request.app = l->app;
    request.kind = RequestKind::kEquipment;
    request.value = state;
    return Submit(std::move(request), now, "lineSetEquipmentState");
}

int32_t Modem::RegisterStatus(pid_t pid, uint32_t line, uint32_t& status) {
    if (uint32_t error = TakeFault("lineGetRegisterStatus")) return static_cast<int32_t>(error);
    if (FindLine(pid, line) == nullptr) return static_cast<int32_t>(LINEERR_INVALLINEHANDLE);
    status = registration_;
    return 0;
}

int32_t Modem::Register(pid_t pid, uint32_t line, uint32_t mode, TimePoint now) {
    if (uint32_t error = TakeFault("lineRegister")) return static_cast<int32_t>(error);
    Line* l = FindLine(pid, line);
    if (l == nullptr) return static_cast<int32_t>(LINEERR_INVALLINEHANDLE);
    if (mode < LINEREGMODE_AUTOMATIC || mode > LINEREGMODE_MANAUTO) {
        return static_cast<int32_t>(LINEERR_INVALPARAM);
    }
    Request request;
    request.app = l->app;
    request.kind = RequestKind::kRegister;
    return Submit(std::move(request), now, "lineRegister");
}

int32_t Modem::Unregister(pid_t pid, uint32_t line, TimePoint now) {
    if (uint32_t error = TakeFault("lineUnregister")) return static_cast<int32_t>(error);
    Line* l = FindLine(pid, line);
    if (l == nullptr) return static_cast<int32_t>(LINEERR_INVALLINEHANDLE);
    Request request;
    request.app = l->app;
    request.kind = RequestKind::kUnregister;
    return Submit(std::move(request), now, "lineUnregister");
}

int32_t Modem::CurrentOperator(pid_t pid, uint32_t line, std::u16string& longName) {
    if (uint32_t error = TakeFault("lineGetCurrentOperator")) return static_cast<int32_t>(error);
    if (FindLine(pid, line) == nullptr) return static_cast<int32_t>(LINEERR_INVALLINEHANDLE);
    // Without a usable network there is no current operator; longName is left as it was.
    if (!NetworkUsable()) return static_cast<int32_t>(LINEERR_OPERATIONFAILED);
    longName = operatorName_;
    return 0;
}

int32_t Modem::GeneralInfo(pid_t pid, uint32_t line, ce::PhoneIdentity& identity) {
    if (uint32_t error = TakeFault("lineGetGeneralInfo")) return static_cast<int32_t>(error);
    if (FindLine(pid, line) == nullptr) return static_cast<int32_t>(LINEERR_INVALLINEHANDLE);
    identity = identity_;
    return 0;
}

int32_t Modem::MuteState(pid_t pid, uint32_t line, uint32_t& state) {
    if (uint32_t error = TakeFault("lineGetMuteState")) return static_cast<int32_t>(error);
    if (FindLine(pid, line) == nullptr) return static_cast<int32_t>(LINEERR_INVALLINEHANDLE);
    state = mute_;
    return 0;
}

int32_t Modem::SetMuteState(pid_t pid, uint32_t line, uint32_t state, TimePoint now) {
    if (uint32_t error = TakeFault("lineSetMuteState")) return static_cast<int32_t>(error);
    Line* l = FindLine(pid, line);
    if (l == nullptr) return static_cast<int32_t>(LINEERR_INVALLINEHANDLE);
    if (state != LINEMUTESTATE_MUTED && state != LINEMUTESTATE_UNMUTED) {
        return static_cast<int32_t>(LINEERR_INVALPARAM);
    }
    Request request;
    request.app = l->app;
    request.kind = RequestKind::kMute;
    request.value = state;
    return Submit(std::move(request), now, "lineSetMuteState");
}

// Takes effect at once, with no request, reply or line handle, unlike SetEquipmentState; lines
// still get the change message.
uint32_t Modem::SetRadio(bool on) {
    ChangeEquipment(on ? LINEEQUIPSTATE_FULL : LINEEQUIPSTATE_MINIMUM);
    return 0;
}

uint32_t Modem::SetRegistration(uint32_t status) {
    // Any status in the range may be set, even with the radio off. It is then stored and
    // announced, but the network stays unusable until the radio is full.
    if (status < LINEREGSTATUS_UNKNOWN || status > LINEREGSTATUS_ANALOG) {
        return ERROR_INVALID_PARAMETER;
    }
    ChangeRegistration(status);
    return 0;
}

uint32_t Modem::SetSignal(uint32_t level) {
    if (level > 0xFFFF) return ERROR_INVALID_PARAMETER;
    // An unchanged level is not announced again.
    if (level == signalLevel_) return 0;
    signalLevel_ = level;
    for (const auto& [handle, line] : lines_) {
        if (line.lineStates & LINEDEVSTATE_SIGNAL) {
            ToLine(line, LINE_LINEDEVSTATE, LINEDEVSTATE_SIGNAL, level, 0);
        }
    }
    return 0;
}

// ---- SMS
// -------------------------------------------------------------------------------------------

int32_t Modem::SmsOpen(pid_t pid, std::u16string_view protocol, uint32_t modes, uint32_t& handle) {
    if (uint32_t error = TakeFault("SmsOpen")) return static_cast<int32_t>(error);
    if (protocol != SMS_MSGTYPE_TEXT) return SMS_E_INVALIDPROTOCOL;
    // Sending is the only mode supported; a handle for receiving, or for both, is refused.
    if (modes != SMS_MODE_SEND) return E_INVALIDARG;
    if (smsHandles_.size() >= kMaxSmsHandles) return E_OUTOFMEMORY;
    handle = nextSms_++;
    smsHandles_[handle] = static_cast<uint32_t>(pid);
    return S_OK;
}

int32_t Modem::SmsSend(pid_t pid, uint32_t handle, uint32_t addressType,
                       std::u16string_view recipient, std::u16string_view text, uint32_t encoding,
                       uint32_t& messageId) {
    if (uint32_t error = TakeFault("SmsSendMessage")) return static_cast<int32_t>(error);
    auto it = smsHandles_.find(handle);
    // A handle opened by another process is answered like one that does not exist.
    if (it == smsHandles_.end() || it->second != uint32_t(pid)) return E_INVALIDARG;
    if (recipient.empty() || recipient.size() > kMaxSmsRecipient) return SMS_E_INVALIDADDRESS;
    if (text.size() > kMaxSmsText) return SMS_E_TOOMUCHDATA;
    if (encoding > SMSDE_UCS2) return E_INVALIDARG;
    // Comes after the argument checks, so a bad recipient or an overlong text is reported as such
    // even with the radio off.
    if (!NetworkUsable()) return SMS_E_RADIOUNAVAILABLE;
    if (outbox_.size() == kMaxOutbox) outbox_.erase(outbox_.begin());
    // Ids follow the newest record, which dropping the oldest does not touch: a full outbox
    // holding 1 to 1000 loses 1 and the new message becomes 1001.
    messageId = static_cast<uint32_t>(outbox_.empty() ? 1 : outbox_.back().id + 1);
    // The recipient and text are copied, since the views passed in need not outlive the call.
    outbox_.push_back(SmsRecord{messageId, std::u16string(recipient), addressType,
                                std::u16string(text), encoding, wallClock_()});
    return S_OK;
}

int32_t Modem::SmsClose(pid_t pid, uint32_t handle) {
    if (uint32_t error = TakeFault("SmsClose")) return static_cast<int32_t>(error);
    auto it = smsHandles_.find(handle);
    if (it == smsHandles_.end() || it->second != uint32_t(pid)) return E_INVALIDARG;
    smsHandles_.erase(it);
    return S_OK;
}

// ---- status
// ----------------------------------------------------------------------------------------

ModemStatus Modem::Status() const {
    ModemStatus status;
    for (uint32_t id = 0; id < devices_.size(); ++id) {
        const ce::LineDeviceProfile& device = devices_[id];
        uint32_t opens = 0;
        // Counts the opens of all applications on this device.
        for (const auto& [handle, line] : lines_) opens += line.deviceId == id ? 1 : 0;
        status.lines.push_back(ModemStatus::Line{id, device.name, device.bearerModes,
                                                 device.maxRate, device.mediaModes, opens});
    }
    for (const auto& [handle, call] : calls_) {
        // Leaves out calls not yet placed (state 0) and calls that are over.
        if (call.state == 0 || call.state == LINECALLSTATE_IDLE) continue;
        status.calls.push_back(ModemStatus::Call{
            handle, call.deviceId, call.state, call.incoming, call.state == LINECALLSTATE_ONHOLD,
            call.number, call.callerIdKnown, call.mediaMode, call.rings, call.digitsSent});
    }
    status.radioOn = equipment_ == LINEEQUIPSTATE_FULL;
    status.registration = registration_;
    // Name and signal are blanked without a usable network, while the registration above is given
    // as stored; with the radio off it can still read as registered.
    status.operatorName = NetworkUsable() ? operatorName_ : std::u16string();
    status.signalLevel = NetworkUsable() ? signalLevel_ : 0;
    status.muted = mute_ == LINEMUTESTATE_MUTED;
    status.replyDelayMs = replyDelayMs_;
    status.ringPeriodMs = ringPeriodMs_;
    status.pendingRequests = requests_.size();
    return status;
}

}  // namespace handheld
