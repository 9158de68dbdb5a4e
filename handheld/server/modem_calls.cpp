// Modem: the calls. Requests of the device's programs on calls (make, answer, hold, swap, drop,
// redirect, transfer, digits, privileges, information, data port), how they complete, and the
// network side that the automation drives (arrive, ring, caller id, answer, hang up, digits,
// data).
//
// Rules of the simulated network, as a GSM phone has them: at most one call is offered at a
// time and at most three calls exist (a connected one, a held one and a waiting one); a call is
// placed only while no other call is connected or being set up; answering while another call is
// connected puts that one on hold, and so does resuming a held call.
#include "server/modem.h"

#include <ce/tapi.h>
#include <ce/types.h>

#include <algorithm>

namespace handheld {
namespace {

// Longest number, caller id or digit string accepted: 255 characters pass, 256 are refused.
// GenerateDigits also keeps no more than this many sent digits per call.
constexpr size_t kMaxNumber = 255;
// Checked as live + 1 > kMaxCalls: with two live calls a third is let in (3 > 3 is false), with
// three the next is refused.
constexpr size_t kMaxCalls = 3;
// The states of an outgoing call between its placing and the remote answer. The states are single
// bits, so sets of them are tested with one AND.
constexpr uint32_t kSetUpStates =
    LINECALLSTATE_DIALING | LINECALLSTATE_PROCEEDING | LINECALLSTATE_RINGBACK;
// Every state bit but idle. A call whose state is still 0 matches no bit, so this mask excludes
// calls not yet placed as well as ended ones.
constexpr uint32_t kLiveStates = ~(uint32_t{LINECALLSTATE_IDLE});
constexpr uint32_t kCallStatesOffered =
    LINECALLSTATE_IDLE | LINECALLSTATE_OFFERING | LINECALLSTATE_ACCEPTED | LINECALLSTATE_DIALING |
    LINECALLSTATE_PROCEEDING | LINECALLSTATE_BUSY | LINECALLSTATE_CONNECTED | LINECALLSTATE_ONHOLD |
    LINECALLSTATE_DISCONNECTED;

// Digits a number may hold when it is dialled (besides the digits themselves).
bool IsDialable(std::u16string_view number) {
    // The empty check is needed because all_of is true for an empty range and would let an empty
    // number through.
    if (number.empty() || number.size() > kMaxNumber) return false;
    return std::all_of(number.begin(), number.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') ||
               std::u16string_view(u"+*#,!WwPpTt@$?() -").find(c) != std::u16string_view::npos;
    });
}

// A caller id as the network hands it: any printable text.
bool IsCallerId(std::u16string_view number) {
    // Control characters are the only ones refused, so letters and spaces pass here although
    // IsDialable would refuse many of them.
    if (number.empty() || number.size() > kMaxNumber) return false;
    return std::none_of(number.begin(), number.end(), [](char16_t c) { return c < 0x20; });
}

// The sixteen touch-tone keys. Lower-case a to d are refused, not converted.
bool IsToneDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || (c >= u'A' && c <= u'D');
}

// An empty string passes, since all_of holds for it. GenerateDigits accepts that, while
// RemoteDigits refuses it with a check of its own.
bool AreToneDigits(std::u16string_view digits) {
    return digits.size() <= kMaxNumber && std::all_of(digits.begin(), digits.end(), IsToneDigit);
}

}  // namespace

// The pointer leads into calls_, a std::map, so it survives the insertion of other calls but not
// the erasure of this one, which ForgetEndedCalls may do.
Modem::Call* Modem::FindCall(uint32_t handle) {
    auto it = calls_.find(handle);
    return it == calls_.end() ? nullptr : &it->second;
}

// Decides whether a process may use a call at all: it needs a view whose line is still open and
// belongs to one of its applications. The first such view wins, so a process with two lines on the
// device reads and changes the privilege and digit modes of the earlier one. Callers turn nullptr
// into LINEERR_INVALCALLHANDLE, which makes another program's call look like an unknown handle.
Modem::View* Modem::FindView(pid_t pid, Call& call) {
    for (View& view : call.views) {
        auto line = lines_.find(view.line);
        if (line != lines_.end() && FindApp(pid, line->second.app) != nullptr) return &view;
    }
    return nullptr;
}

// Device ids are indexes into devices_, and the lowest one that fits is taken. With no match the
// result is kAnyDevice, which lies beyond every index, so the range check in Incoming refuses it.
uint32_t Modem::DeviceCarrying(uint32_t mediaMode) const {
    for (uint32_t id = 0; id < devices_.size(); ++id) {
        if (devices_[id].mediaModes & mediaMode) return id;
    }
    return kAnyDevice;
}

// The newest match is the one with the highest order, which is the call's handle. A call with
// state 0 matches no mask and is never returned, so callers see only calls the network has.
Modem::Call* Modem::CallIn(uint32_t deviceId, uint32_t states) {
    Call* found = nullptr;
    for (auto& [handle, call] : calls_) {
        if ((call.state & states) == 0) continue;
        if (deviceId != kAnyDevice && call.deviceId != deviceId) continue;
        if (found == nullptr || call.order > found->order) found = &call;
    }
    return found;
}

// Erases from calls_, so Call pointers and references held by the caller may dangle afterwards;
// Deallocate and RemoteHangup therefore run it last. An ended call that some program still views
// stays, so that the program can read its facts until it deallocates the handle.
void Modem::ForgetEndedCalls() {
    std::erase_if(calls_, [&](const auto& entry) {
        const Call& call = entry.second;
        bool pending = std::any_of(requests_.begin(), requests_.end(), [&](const Request& r) {
            return r.call == call.handle || r.otherCall == call.handle;
        });
        // A call nobody sees goes on while the network has it; an ended one, or one never placed
        // whose request is gone, is forgotten.
        return call.views.empty() &&
               (call.state == LINECALLSTATE_IDLE || (call.state == 0 && !pending));
    });
}

// ---- messages about calls ----------------------------------------------------------------------

void Modem::ToViews(Call& call, uint32_t message, uint32_t p1, uint32_t p2, uint32_t p3) {
    // Goes to views, not lines: a program that has deallocated the call hears nothing more of it.
    // A view whose line is no longer in lines_ is skipped.
    for (View& view : call.views) {
        auto line = lines_.find(view.line);
        if (line == lines_.end()) continue;
        uint32_t last = p3;
        // The first state message a program gets about a call tells its privilege.
        if (message == LINE_CALLSTATE) {
            // For LINE_CALLSTATE the caller's p3 is replaced. An owner's view of an arriving call
            // gets LINECALLPRIVILEGE_OWNER with the offering message and 0 with the connected
            // message that follows.
            last = view.stated ? 0 : view.privilege;
            view.stated = true;
        }
        Push(line->second.app,
             LineMessage{call.handle, message, line->second.instance, p1, p2, last});
    }
}

// State is stored before the messages are queued. Nothing here checks that the change is allowed;
// callers test the old state first.
void Modem::SetState(Call& call, uint32_t state, uint32_t detail) {
    call.state = state;
    ToViews(call, LINE_CALLSTATE, state, detail, 0);
}

// The lines that see a new call; each learns of it from the call's first state message, which
// tells its privilege (no LINE_APPNEWCALL is sent: call handles are the same for every program).
void Modem::Announce(Call& call, uint32_t exceptLine) {
    // Only adds views and sends nothing, so it must run before the SetState that is to tell these
    // lines of the call. exceptLine is for a line that has its view already, such as the one that
    // placed the call.
    for (const auto& [handle, line] : lines_) {
        if (line.deviceId != call.deviceId || handle == exceptLine) continue;
        if ((line.privileges & (LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER)) == 0) {
            continue;
        }
        // Owners of the call's media take an incoming call; everyone else watches.
        bool owner = call.incoming && (line.privileges & LINECALLPRIVILEGE_OWNER) != 0 &&
                     (line.mediaModes & call.mediaMode) != 0;
        // A line opened as owner for voice only gets a monitor view of an incoming data call,
        // because its media modes do not meet the call's. It can still ask for ownership through
        // SetCallPrivilege.
        View view;
        view.line = handle;
        view.privilege = owner ? LINECALLPRIVILEGE_OWNER : LINECALLPRIVILEGE_MONITOR;
        call.views.push_back(view);
    }
}

// Rings go to the lines of the device and not to the call's views, so a line without any call
// privilege hears them too. The counter is raised first, so the first ring carries 1.
void Modem::RingOnce(Call& call) {
    call.rings++;
    for (const auto& [handle, line] : lines_) {
        if (line.deviceId == call.deviceId && (line.lineStates & LINEDEVSTATE_RINGING) != 0) {
            ToLine(line, LINE_LINEDEVSTATE, LINEDEVSTATE_RINGING, 0, call.rings);
        }
    }
}

void Modem::Connect(Call& call) {
    // Without this reset an answered call would keep a ring due and go on ringing.
    call.nextRing.reset();
    // Also used to resume a held call: the state changes, but a port that exists is kept, so the
    // program's data connection outlives the hold.
    SetState(call, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_ACTIVE);
    // A port that cannot be made is reported when a program asks for it.
    if (!call.port) call.port = DataPort::Open();
}

// Takes the call through disconnected to idle, so each view gets two messages, and only the first
// carries the reason. The ring and the port go first, so no ring falls due for an ended call. The
// entry itself stays in calls_ until ForgetEndedCalls finds it without views.
void Modem::End(Call& call, uint32_t disconnectMode) {
    call.nextRing.reset();
    call.port.reset();
    SetState(call, LINECALLSTATE_DISCONNECTED, disconnectMode);
    SetState(call, LINECALLSTATE_IDLE, 0);
}

// ---- requests of the device's programs ---------------------------------------------------------

int32_t Modem::MakeCall(pid_t pid, uint32_t line, std::u16string_view number, uint32_t mediaMode,
                        TimePoint now, uint32_t& call) {
    // Written before any check, so every early return leaves the caller with handle 0.
    call = 0;
    // The fault is asked for before the arguments are checked, so an injected error comes back,
    // and one use of it is spent, even when the request was invalid.
    if (uint32_t error = TakeFault("lineMakeCall")) return static_cast<int32_t>(error);
    Line* l = FindLine(pid, line);
    if (l == nullptr) return static_cast<int32_t>(LINEERR_INVALLINEHANDLE);
    if (!IsDialable(number)) return static_cast<int32_t>(LINEERR_INVALADDRESS);
    // Exactly one of the two modes must be given; both bits together are refused. The line's
    // deviceId is used as an index, so an open line must name an existing device.
    if ((mediaMode != LINEMEDIAMODE_INTERACTIVEVOICE && mediaMode != LINEMEDIAMODE_DATAMODEM) ||
        (devices_[l->deviceId].mediaModes & mediaMode) == 0) {
        return static_cast<int32_t>(LINEERR_INVALMEDIAMODE);
    }
    if (!NetworkUsable()) return static_cast<int32_t>(LINEERR_RESOURCEUNAVAIL);
    size_t live = 0;
    for (const auto& [handle, other] : calls_) {
        if (other.state == LINECALLSTATE_IDLE) continue;
        ++live;
        // State 0 is a call whose make request still waits for its reply. It counts as being set
        // up, so two quick requests cannot both place a call.
        if (other.state == 0 || (other.state & (kSetUpStates | LINECALLSTATE_CONNECTED))) {
            return static_cast<int32_t>(LINEERR_CALLUNAVAIL);
        }
    }
    // Calls that get this far are ones such as held or offered calls. One of each gives live = 2
    // and the new call is allowed as the third.
    if (live + 1 > kMaxCalls) return static_cast<int32_t>(LINEERR_CALLUNAVAIL);

    Call placed;
    placed.handle = NewHandle();
    placed.deviceId = l->deviceId;
    placed.mediaMode = mediaMode;
    placed.number = std::u16string(number);
    placed.callerIdKnown = true;
    // The handle serves as the age of the call, so CallIn finds the newest only as long as later
    // handles are larger.
    placed.order = placed.handle;
    // The program that places the call owns it from the start; the others learn of it when the
    // network takes it.
    View maker;
    maker.line = line;
    maker.privilege = LINECALLPRIVILEGE_OWNER;
    placed.views.push_back(maker);
    // Copied out first, because placed is moved from in the next statement and the handle is
    // needed for the request and the result.
    uint32_t handle = placed.handle;
    calls_.emplace(handle, std::move(placed));

    Request request;
    request.app = l->app;
    request.kind = RequestKind::kMakeCall;
    request.call = handle;
    // The call is in calls_ before the request is submitted, with state 0 until the request
    // completes; that pending request is what keeps ForgetEndedCalls from dropping it should its
    // view go.
    int32_t id = Submit(std::move(request), now, "lineMakeCall");
    // A call whose reply will fail never exists for the program.
    call = requests_.back().replyError == 0 ? handle : 0;
    return id;
}

// The shared front half of the requests on a call. The caller sets the kind and any extra fields;
// this checks handle, then state, then privilege, fills in the application and the call, and
// queues the request. The call does not change yet: that happens in CompleteCallRequest, which
// tests the state again.
int32_t Modem::CallRequest(pid_t pid, uint32_t call, uint32_t allowedStates, bool ownerOnly,
                           Request request, std::string_view operation, TimePoint now) {
    if (uint32_t error = TakeFault(operation)) return static_cast<int32_t>(error);
    Call* c = FindCall(call);
    View* view = c == nullptr ? nullptr : FindView(pid, *c);
    if (view == nullptr) return static_cast<int32_t>(LINEERR_INVALCALLHANDLE);
    if ((c->state & allowedStates) == 0) return static_cast<int32_t>(LINEERR_INVALCALLSTATE);
    if (ownerOnly && view->privilege != LINECALLPRIVILEGE_OWNER) {
        return static_cast<int32_t>(LINEERR_NOTOWNER);
    }
    // at() cannot throw here, because FindView returns only views whose line is in lines_. The
    // reply goes to the application of that line.
    request.app = lines_.at(view->line).app;
    request.call = call;
    return Submit(std::move(request), now, operation);
}

int32_t Modem::Answer(pid_t pid, uint32_t call, TimePoint now) {
    Request request;
    request.kind = RequestKind::kAnswer;
    return CallRequest(pid, call, LINECALLSTATE_OFFERING | LINECALLSTATE_ACCEPTED, true,
                       std::move(request), "lineAnswer", now);
}

// Only one call can wait on hold; a second hold fails in its reply.
int32_t Modem::Hold(pid_t pid, uint32_t call, TimePoint now) {
    Request request;
    // The state mask covers just this call. Whether another is already on hold is looked at on
    // completion, since that may change before the reply.
    request.kind = RequestKind::kHold;
    return CallRequest(pid, call, LINECALLSTATE_CONNECTED, true, std::move(request), "lineHold",
                       now);
}

int32_t Modem::Unhold(pid_t pid, uint32_t call, TimePoint now) {
    Request request;
    request.kind = RequestKind::kUnhold;
    return CallRequest(pid, call, LINECALLSTATE_ONHOLD, true, std::move(request), "lineUnhold",
                       now);
}

int32_t Modem::SwapHold(pid_t pid, uint32_t active, uint32_t held, TimePoint now) {
    // CallRequest checks only the active call, so the held one gets the same handle, state and
    // owner checks here. Naming one call twice is refused as a bad handle, as it cannot be both
    // connected and held.
    Call* h = FindCall(held);
    View* heldView = h == nullptr ? nullptr : FindView(pid, *h);
    if (heldView == nullptr || active == held) return static_cast<int32_t>(LINEERR_INVALCALLHANDLE);
    if (h->state != LINECALLSTATE_ONHOLD) return static_cast<int32_t>(LINEERR_INVALCALLSTATE);
    if (heldView->privilege != LINECALLPRIVILEGE_OWNER) {
        return static_cast<int32_t>(LINEERR_NOTOWNER);
    }
    Request request;
    request.kind = RequestKind::kSwapHold;
    request.otherCall = held;
    return CallRequest(pid, active, LINECALLSTATE_CONNECTED, true, std::move(request),
                       "lineSwapHold", now);
}

int32_t Modem::Drop(pid_t pid, uint32_t call, TimePoint now) {
    Request request;
    request.kind = RequestKind::kDrop;
    // Any placed call that has not ended can be dropped, so this also rejects an offered call. One
    // with state 0 is refused with LINEERR_INVALCALLSTATE.
    return CallRequest(pid, call, kLiveStates, true, std::move(request), "lineDrop", now);
}

int32_t Modem::Redirect(pid_t pid, uint32_t call, std::u16string_view number, TimePoint now) {
    if (!IsDialable(number)) return static_cast<int32_t>(LINEERR_INVALADDRESS);
    Request request;
    // Only an offered call can be redirected. The target is checked and kept with the request, but
    // completion merely ends the call as forwarded and places no call to the target.
    request.kind = RequestKind::kRedirect;
    request.number = std::u16string(number);
    return CallRequest(pid, call, LINECALLSTATE_OFFERING, true, std::move(request), "lineRedirect",
                       now);
}

int32_t Modem::BlindTransfer(pid_t pid, uint32_t call, std::u16string_view number, TimePoint now) {
    if (!IsDialable(number)) return static_cast<int32_t>(LINEERR_INVALADDRESS);
    Request request;
    // Unlike a redirect this needs an answered call, connected or held. On completion the call
    // ends for the device with a normal disconnect.
    request.kind = RequestKind::kBlindTransfer;
    request.number = std::u16string(number);
    return CallRequest(pid, call, LINECALLSTATE_CONNECTED | LINECALLSTATE_ONHOLD, true,
                       std::move(request), "lineBlindTransfer", now);
}

int32_t Modem::GenerateDigits(pid_t pid, uint32_t call, uint32_t digitMode,
                              std::u16string_view digits, TimePoint now) {
    (void)now;
    // Digits are sent at once: the result is 0 and not a request identifier, and completion is
    // told by a LINE_GENERATE message to the asking application alone.
    if (uint32_t error = TakeFault("lineGenerateDigits")) return static_cast<int32_t>(error);
    Call* c = FindCall(call);
    View* view = c == nullptr ? nullptr : FindView(pid, *c);
    if (view == nullptr) return static_cast<int32_t>(LINEERR_INVALCALLHANDLE);
    if (digitMode != LINEDIGITMODE_DTMF && digitMode != LINEDIGITMODE_PULSE) {
        return static_cast<int32_t>(LINEERR_INVALDIGITMODE);
    }
    if (!AreToneDigits(digits)) return static_cast<int32_t>(LINEERR_INVALDIGITS);
    if (c->state != LINECALLSTATE_CONNECTED) return static_cast<int32_t>(LINEERR_INVALCALLSTATE);
    if (view->privilege != LINECALLPRIVILEGE_OWNER) return static_cast<int32_t>(LINEERR_NOTOWNER);
    // The digits sent are kept for the automation to see, the latest of them when there are many.
    c->digitsSent += digits;
    // The oldest digits are cut: 250 kept plus 10 new make 260, so the first 5 are erased.
    if (c->digitsSent.size() > kMaxNumber)
        c->digitsSent.erase(0, c->digitsSent.size() - kMaxNumber);
    const Line& line = lines_.at(view->line);
    // Milliseconds since the modem started, by the modem's last known time and not by now. The
    // cast to 32 bits wraps after about 49.7 days.
    auto tick = std::chrono::duration_cast<std::chrono::milliseconds>(lastNow_ - start_).count();
    Push(line.app, LineMessage{call, LINE_GENERATE, line.instance, LINEGENERATETERM_DONE, 0,
                               static_cast<uint32_t>(tick)});
    return 0;
}

int32_t Modem::MonitorDigits(pid_t pid, uint32_t call, uint32_t digitModes) {
    if (uint32_t error = TakeFault("lineMonitorDigits")) return static_cast<int32_t>(error);
    Call* c = FindCall(call);
    View* view = c == nullptr ? nullptr : FindView(pid, *c);
    if (view == nullptr) return static_cast<int32_t>(LINEERR_INVALCALLHANDLE);
    const uint32_t known = LINEDIGITMODE_PULSE | LINEDIGITMODE_DTMF | LINEDIGITMODE_DTMFEND;
    if ((digitModes & ~known) != 0) return static_cast<int32_t>(LINEERR_INVALDIGITMODE);
    if (c->state == LINECALLSTATE_IDLE) return static_cast<int32_t>(LINEERR_INVALCALLSTATE);
    // Replaces the earlier modes, and 0 stops the monitoring. Ownership is not needed, and the
    // setting belongs to this view, so other programs on the call are unaffected.
    view->monitorDigitModes = digitModes;
    return 0;
}

int32_t Modem::SetCallPrivilege(pid_t pid, uint32_t call, uint32_t privilege) {
    if (uint32_t error = TakeFault("lineSetCallPrivilege")) return static_cast<int32_t>(error);
    Call* c = FindCall(call);
    View* view = c == nullptr ? nullptr : FindView(pid, *c);
    if (view == nullptr) return static_cast<int32_t>(LINEERR_INVALCALLHANDLE);
    if (privilege != LINECALLPRIVILEGE_MONITOR && privilege != LINECALLPRIVILEGE_OWNER) {
        return static_cast<int32_t>(LINEERR_INVALCALLPRIVILEGE);
    }
    // Takes effect for the next request, as CallRequest reads it from the view. Other views keep
    // theirs, so a call can have several owners; CallInfo counts them.
    view->privilege = privilege;
    return 0;
}

int32_t Modem::Deallocate(pid_t pid, uint32_t call) {
    if (uint32_t error = TakeFault("lineDeallocateCall")) return static_cast<int32_t>(error);
    Call* c = FindCall(call);
    if (c == nullptr || FindView(pid, *c) == nullptr) {
        return static_cast<int32_t>(LINEERR_INVALCALLHANDLE);
    }
    // Removes every view the process has of the call, through any of its applications, not just
    // the one FindView returned.
    std::erase_if(c->views, [&](const View& view) {
        auto line = lines_.find(view.line);
        return line != lines_.end() && FindApp(pid, line->second.app) != nullptr;
    });
    // The call may be erased here, so c must not be used afterwards. A live call stays and goes on
    // without views; no program can reach it through its handle any more, but RemoteHangup can
    // still end it.
    ForgetEndedCalls();
    return 0;
}

int32_t Modem::CallInfo(pid_t pid, uint32_t call, CallFacts& facts) {
    if (uint32_t error = TakeFault("lineGetCallInfo")) return static_cast<int32_t>(error);
    Call* c = FindCall(call);
    View* view = c == nullptr ? nullptr : FindView(pid, *c);
    if (view == nullptr) return static_cast<int32_t>(LINEERR_INVALCALLHANDLE);
    // Cleared only once the handle is accepted, so a failed request leaves the caller's structure
    // as it was.
    facts = CallFacts{};
    facts.line = view->line;
    facts.deviceId = c->deviceId;
    facts.bearerMode = LINEBEARERMODE_VOICE;
    // Only data calls report a rate, the maximum of their device; a voice call reports 0.
    facts.rate = c->mediaMode == LINEMEDIAMODE_DATAMODEM ? devices_[c->deviceId].maxRate : 0;
    facts.mediaMode = c->mediaMode;
    facts.callId = c->handle;
    facts.origin = c->incoming ? LINECALLORIGIN_EXTERNAL : LINECALLORIGIN_OUTBOUND;
    facts.reason = c->incoming ? LINECALLREASON_DIRECT : LINECALLREASON_UNKNOWN;
    facts.callStates = kCallStatesOffered;
    facts.monitorDigitModes = view->monitorDigitModes;
    // The conditional picks which counter to raise: one owner and two monitors give numOwners 1
    // and numMonitors 2. Any privilege other than owner counts as monitor.
    for (const View& other : c->views) {
        (other.privilege == LINECALLPRIVILEGE_OWNER ? facts.numOwners : facts.numMonitors)++;
    }
    // The other party is the caller of an incoming call and the called side of an outgoing one, so
    // number fills one field or the other. While the id is withheld the number stays in the call
    // and only the flag tells why it is absent.
    if (c->incoming) {
        if (c->callerIdKnown) {
            facts.callerIdFlags = LINECALLPARTYID_ADDRESS;
            facts.callerId = c->number;
        } else {
            facts.callerIdFlags =
                c->callerIdBlocked ? LINECALLPARTYID_BLOCKED : LINECALLPARTYID_UNKNOWN;
        }
        facts.calledIdFlags = LINECALLPARTYID_UNKNOWN;
    } else {
        facts.callerIdFlags = LINECALLPARTYID_UNKNOWN;
        facts.calledIdFlags = LINECALLPARTYID_ADDRESS;
        facts.calledId = c->number;
    }
    return 0;
}

int32_t Modem::DataPortOf(pid_t pid, uint32_t call, int& fd, std::u16string& name) {
    if (uint32_t error = TakeFault("lineGetID")) return static_cast<int32_t>(error);
    Call* c = FindCall(call);
    View* view = c == nullptr ? nullptr : FindView(pid, *c);
    if (view == nullptr) return static_cast<int32_t>(LINEERR_INVALCALLHANDLE);
    // A held call still has its port, but it is not handed out until the call is connected again.
    if (c->state != LINECALLSTATE_CONNECTED) return static_cast<int32_t>(LINEERR_INVALCALLSTATE);
    if (!c->port) return static_cast<int32_t>(LINEERR_RESOURCEUNAVAIL);
    // The descriptor belongs to the call's port, which End destroys, so the caller must not close
    // it or count on it after the call.
    fd = c->port->deviceFd();
    // One digit only, the last of the device id: device 0 gives DATA0: and device 12 gives DATA2:.
    name = u"DATA" + std::u16string(1, static_cast<char16_t>(u'0' + c->deviceId % 10)) + u":";
    return 0;
}

// ---- how requests on calls complete -------------------------------------------------------------

void Modem::CompleteCallRequest(Request& request, int32_t& error) {
    Call* call = FindCall(request.call);
    // The call may have been forgotten while the request waited, so the handle is looked up again
    // rather than kept as a pointer.
    if (call == nullptr) {
        error = static_cast<int32_t>(LINEERR_INVALCALLHANDLE);
        return;
    }
    // The state a request asked for may have gone by while its reply was delayed.
    auto require = [&](bool ok) {
        if (!ok) error = static_cast<int32_t>(LINEERR_INVALCALLSTATE);
        return ok;
    };
    // Looked up before any state changes, on this call's device only. For answer and unhold it
    // must be another call, since this one has just been required to be offered or held.
    Call* connected = CallIn(call->deviceId, LINECALLSTATE_CONNECTED);
    switch (request.kind) {
        case RequestKind::kAnswer:
            if (!require(call->state & (LINECALLSTATE_OFFERING | LINECALLSTATE_ACCEPTED))) break;
            // Holding the other call first keeps two calls of the device from being connected at
            // once, and programs see the hold before the new connection.
            if (connected != nullptr) SetState(*connected, LINECALLSTATE_ONHOLD, 0);
            Connect(*call);
            break;
        case RequestKind::kHold:
            // With one call held and another connected, holding the second fails here; SwapHold is
            // the way to change them over.
            if (!require(call->state == LINECALLSTATE_CONNECTED &&
                         CallIn(call->deviceId, LINECALLSTATE_ONHOLD) == nullptr)) {
                break;
            }
            SetState(*call, LINECALLSTATE_ONHOLD, 0);
            break;
        case RequestKind::kUnhold:
            if (!require(call->state == LINECALLSTATE_ONHOLD)) break;
            if (connected != nullptr) SetState(*connected, LINECALLSTATE_ONHOLD, 0);
            Connect(*call);
            break;
        case RequestKind::kSwapHold: {
            // Both calls are tested before either changes, so if the held call ended meanwhile the
            // active one stays connected.
            Call* held = FindCall(request.otherCall);
            if (!require(call->state == LINECALLSTATE_CONNECTED && held != nullptr &&
                         held->state == LINECALLSTATE_ONHOLD)) {
                break;
            }
            SetState(*call, LINECALLSTATE_ONHOLD, 0);
            Connect(*held);
            break;
        }
        case RequestKind::kDrop:
            if (!require(call->state != LINECALLSTATE_IDLE)) break;
            End(*call, LINEDISCONNECTMODE_NORMAL);
            break;
        case RequestKind::kRedirect:
            if (!require(call->state == LINECALLSTATE_OFFERING)) break;
            End(*call, LINEDISCONNECTMODE_FORWARDED);
            break;
        case RequestKind::kBlindTransfer:
            if (!require(call->state & (LINECALLSTATE_CONNECTED | LINECALLSTATE_ONHOLD))) break;
            End(*call, LINEDISCONNECTMODE_NORMAL);
            break;
        default:
            break;
    }
}

// ---- the network side
// -----------------------------------------------------------------------------

uint32_t Modem::Incoming(std::u16string_view number, bool callerIdShown, uint32_t deviceId,
                         uint32_t mediaMode, TimePoint now, uint32_t* handle) {
    // The number is required even when the caller id is withheld, because RevealCallerId shows it
    // later.
    if (!IsCallerId(number)) return ERROR_INVALID_PARAMETER;
    if (mediaMode != LINEMEDIAMODE_INTERACTIVEVOICE && mediaMode != LINEMEDIAMODE_DATAMODEM) {
        return ERROR_INVALID_PARAMETER;
    }
    if (deviceId == kAnyDevice) deviceId = DeviceCarrying(mediaMode);
    if (deviceId >= devices_.size() || (devices_[deviceId].mediaModes & mediaMode) == 0) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!NetworkUsable()) return ERROR_NOT_READY;
    size_t live = 0;
    for (const auto& [handle, other] : calls_) {
        // A second call cannot arrive while one is offered, whatever device either is on.
        if (other.state == LINECALLSTATE_OFFERING) return ERROR_BUSY;
        if (other.state != 0 && other.state != LINECALLSTATE_IDLE) ++live;
    }
    if (live + 1 > kMaxCalls) return ERROR_BUSY;

    Call arriving;
    arriving.handle = NewHandle();
    arriving.deviceId = deviceId;
    arriving.incoming = true;
    arriving.mediaMode = mediaMode;
    arriving.number = std::u16string(number);
    arriving.callerIdKnown = callerIdShown;
    arriving.callerIdBlocked = !callerIdShown;
    arriving.order = arriving.handle;
    // The reference stays valid while views are added and messages queued, as map entries do not
    // move.
    Call& call = calls_.emplace(arriving.handle, std::move(arriving)).first->second;
    // Order matters: views first, then the offering message that introduces the handle and
    // privilege, then the caller id, then the ring. The 0 leaves no line out, as nobody on the
    // device has a view yet.
    Announce(call, 0);
    SetState(call, LINECALLSTATE_OFFERING, LINEOFFERINGMODE_ACTIVE);
    if (call.callerIdKnown) ToViews(call, LINE_CALLINFO, LINECALLINFOSTATE_CALLERID, 0, 0);
    if (ringPeriodMs_ != kNever) {
        // The first ring comes at once and the next one a period later: with 5000 ms, at now and
        // at now + 5000. Under kNever no ring is scheduled and only Ring() makes one.
        RingOnce(call);
        call.nextRing = now + std::chrono::milliseconds(ringPeriodMs_);
    }
    if (handle != nullptr) *handle = call.handle;
    return 0;
}

uint32_t Modem::RevealCallerId() {
    Call* found = nullptr;
    for (auto& [handle, call] : calls_) {
        // The call need not be ringing any more: an answered or held one whose id was withheld
        // qualifies too.
        if (!call.incoming || call.callerIdKnown || call.state == LINECALLSTATE_IDLE) continue;
        if (found == nullptr || call.order > found->order) found = &call;
    }
    if (found == nullptr) return ERROR_NOT_READY;
    found->callerIdKnown = true;
    // Both flags change together, so CallInfo now reports the address, and the message tells
    // programs to read it again.
    found->callerIdBlocked = false;
    ToViews(*found, LINE_CALLINFO, LINECALLINFOSTATE_CALLERID, 0, 0);
    return 0;
}

uint32_t Modem::Ring() {
    Call* offered = CallIn(kAnyDevice, LINECALLSTATE_OFFERING);
    if (offered == nullptr) return ERROR_NOT_READY;
    RingOnce(*offered);
    return 0;
}

uint32_t Modem::RemoteAnswer() {
    // A call whose make request has not completed has state 0 and is not found, so the answer can
    // come only after the network has taken the call.
    Call* outgoing = CallIn(kAnyDevice, kSetUpStates);
    if (outgoing == nullptr) return ERROR_NOT_READY;
    Connect(*outgoing);
    return 0;
}

uint32_t Modem::RemoteHangup(bool busy, uint32_t handle) {
    Call* call = nullptr;
    if (handle != kCurrentCall) {
        call = FindCall(handle);
        // A handle that is not yet placed or has already ended is treated as unknown, so no second
        // round of disconnect messages is sent.
        if (call != nullptr && (call->state == 0 || call->state == LINECALLSTATE_IDLE)) {
            call = nullptr;
        }
    } else {
        // The first set with a match wins, so with one connected and one held call the connected
        // one ends and the other stays on hold.
        for (uint32_t states : {kSetUpStates, uint32_t{LINECALLSTATE_CONNECTED},
                                uint32_t{LINECALLSTATE_OFFERING}, uint32_t{LINECALLSTATE_ONHOLD}}) {
            if ((call = CallIn(kAnyDevice, states)) != nullptr) break;
        }
    }
    if (call == nullptr) return ERROR_NOT_READY;
    // A number that is busy gives the busy tone before the network releases the call.
    if (busy && (call->state & kSetUpStates) != 0) {
        SetState(*call, LINECALLSTATE_BUSY, LINEBUSYMODE_STATION);
    }
    End(*call, busy ? LINEDISCONNECTMODE_BUSY : LINEDISCONNECTMODE_NORMAL);
    // Needed for a call that every program has deallocated: nobody is left to do it later. The
    // call pointer is not used after this.
    ForgetEndedCalls();
    return 0;
}

uint32_t Modem::RemoteDigits(std::u16string_view digits) {
    if (digits.empty() || !AreToneDigits(digits)) return ERROR_INVALID_PARAMETER;
    Call* call = CallIn(kAnyDevice, LINECALLSTATE_CONNECTED);
    if (call == nullptr) return ERROR_NOT_READY;
    // Taken once, so all digits of one request carry the same time.
    auto tick = std::chrono::duration_cast<std::chrono::milliseconds>(lastNow_ - start_).count();
    // Digit by digit: for "12" a view watching both modes gets 1 start, 1 end, 2 start, 2 end.
    // Views that monitor nothing get no message.
    for (char16_t digit : digits) {
        for (View& view : call->views) {
            auto line = lines_.find(view.line);
            if (line == lines_.end()) continue;
            // A tone is seen when it starts (DTMF) and when it ends (DTMFEND).
            for (uint32_t mode : {uint32_t{LINEDIGITMODE_DTMF}, uint32_t{LINEDIGITMODE_DTMFEND}}) {
                if ((view.monitorDigitModes & mode) == 0) continue;
                Push(line->second.app,
                     LineMessage{call->handle, LINE_MONITORDIGITS, line->second.instance, digit,
                                 mode, static_cast<uint32_t>(tick)});
            }
        }
    }
    return 0;
}

Modem::Call* Modem::ConnectedCallOrGiven(uint32_t handle) {
    if (handle == kCurrentCall) return CallIn(kAnyDevice, LINECALLSTATE_CONNECTED);
    Call* call = FindCall(handle);
    // A given call qualifies by having a port and not by its state, so data can still be exchanged
    // on a held call. The call found for kCurrentCall may lack a port, which is why the callers
    // test it again.
    return call != nullptr && call->port ? call : nullptr;
}

uint32_t Modem::DataSend(uint32_t handle, std::string_view bytes) {
    Call* call = ConnectedCallOrGiven(handle);
    if (call == nullptr || !call->port) return ERROR_NOT_READY;
    // ERROR_BUSY means the port did not take the bytes; ERROR_NOT_READY means there is no call
    // with a port.
    return call->port->Send(bytes) ? 0 : ERROR_BUSY;
}

uint32_t Modem::DataReceived(uint32_t handle, std::string& bytes) {
    Call* call = ConnectedCallOrGiven(handle);
    if (call == nullptr || !call->port) return ERROR_NOT_READY;
    // Replaces what the caller's string held; on ERROR_NOT_READY it is left untouched.
    bytes = call->port->Received();
    return 0;
}

}  // namespace handheld
