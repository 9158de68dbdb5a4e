// NamedEvents: creation, opening, signalling and waits.
#include "server/named_events.h"

#include "protocol/codec.h"

#include <ce/types.h>

#include <algorithm>

namespace handheld {
namespace {

// Keeps a table of events and a list of blocked waits. Open, CreateFor, Hold and KeepNamed add
// handles; Release takes them away and erases the event with the last one. Wait answers at once
// when it can, otherwise it parks a Waiter, which Wake, Withdraw, Expire or ConnectionClosed later
// takes off the list. Change and SetSignalled alter the signalled state and call Wake, and replies
// go out through deliver_. No lock is taken here, so calls must not overlap.
constexpr uint32_t kWaitForever = 0xFFFFFFFF;
// Held in 64 bits this stays 4294967295 instead of turning into -1.
constexpr int64_t kWaitFailed = 0xFFFFFFFF;

}  // namespace

NamedEvents::NamedEvents(Deliver deliver) : deliver_(std::move(deliver)) {}

proto::EventOpened NamedEvents::Open(pid_t pid, const proto::EventCreate& request) {
    auto opened = proto::Zeroed<proto::EventOpened>();
    std::u16string name = proto::GetText(request.name);
    if (name.empty()) {
        opened.error = ERROR_INVALID_PARAMETER;
        return opened;
    }
    auto found = byName_.find(name);
    if (found != byName_.end()) {
        // The existing event keeps its own mode and state; manualReset and initialState of the
        // request are ignored.
        opened.id = found->second;
        opened.existed = 1;
    } else if (request.openOnly) {
        opened.error = ERROR_FILE_NOT_FOUND;
        return opened;
    } else {
        opened.id = nextId_++;
        // Starts with 0 handles because the shared step below counts the first one.
        events_[opened.id] = Event{name, request.manualReset != 0, request.initialState != 0, 0};
        byName_[name] = opened.id;
    }
    events_[opened.id].handles++;
    // A multimap, so a process that opens the event twice has two entries and must close twice,
    // matching the count in handles.
    handles_[pid].emplace(opened.id, 0);
    return opened;
}

bool NamedEvents::Change(pid_t pid, const proto::EventChange& change) {
    auto it = events_.find(change.id);
    if (it == events_.end()) return false;
    // Closing stays allowed, or a process could not give up an event that only the server may
    // change.
    if (change.op != proto::kEventClose && !it->second.clientsMayChange) return false;
    switch (change.op) {
        case proto::kEventSet:
            it->second.signalled = true;
            Wake(change.id);
            return true;
        case proto::kEventReset:
            it->second.signalled = false;
            return true;
        case proto::kEventPulse:
            // Only the threads waiting right now are woken; the event ends non-signalled.
            it->second.signalled = true;
            Wake(change.id);
            if (auto again = events_.find(change.id); again != events_.end()) {
                again->second.signalled = false;
            }
            return true;
        case proto::kEventClose: {
            auto held = handles_.find(pid);
            if (held == handles_.end()) return false;
            auto handle = held->second.find(change.id);
            if (handle == held->second.end()) return false;
            // Erases one entry by iterator; erasing by id would drop all of the process's handles
            // while Release counts down just one.
            held->second.erase(handle);
            Release(change.id);
            return true;
        }
    }
    return false;
}

void NamedEvents::Release(uint32_t id) {
    auto it = events_.find(id);
    if (it == events_.end() || --it->second.handles > 0) return;
    // Events the server made for a process have no name to forget.
    if (!it->second.name.empty()) byName_.erase(it->second.name);
    events_.erase(it);
}

void NamedEvents::Answer(const Waiter& waiter, int64_t value, uint32_t error) {
    auto result = proto::Zeroed<proto::Result>();
    result.value = value;
    result.error = error;
    deliver_(waiter.connection, proto::Pack<proto::MessageId::Result>(waiter.seq, result));
}

// Goes through the waiters in order of arrival. With A and B waiting on an auto-reset event, A is
// answered, the signal is cleared and the loop stops with B still parked; a manual-reset event
// answers both.
void NamedEvents::Wake(uint32_t id) {
    for (auto it = waiters_.begin(); it != waiters_.end();) {
        Event& event = events_.at(id);
        if (!event.signalled) break;
        // The reply is the position in the waiter's own list: for ids {4, 9} and event 9 it is 1.
        size_t index = 0;
        while (index < it->ids.size() && it->ids[index] != id) ++index;
        if (index == it->ids.size()) {
            ++it;
            continue;
        }
        Answer(*it, static_cast<int64_t>(index), 0);
        it = waiters_.erase(it);
        if (!event.manualReset) event.signalled = false;  // one waiter consumes it
    }
}

void NamedEvents::Wait(uint32_t connection, uint32_t seq, const proto::EventWait& wait,
                       Clock::time_point now) {
    Waiter waiter{connection, seq, {}, wait.timeoutMs != kWaitForever, {}};
    waiter.ids.assign(wait.ids, wait.ids + wait.count);
    // Every id is checked before any event is touched, so a bad last id cannot use up an
    // auto-reset signal of the first.
    for (size_t i = 0; i < waiter.ids.size(); ++i) {
        auto it = events_.find(waiter.ids[i]);
        if (it == events_.end()) {
            Answer(waiter, kWaitFailed, ERROR_INVALID_HANDLE);
            return;
        }
    }
    // The lowest signalled position wins, and only that event is consumed.
    for (size_t i = 0; i < waiter.ids.size(); ++i) {
        Event& event = events_.at(waiter.ids[i]);
        if (event.signalled) {
            if (!event.manualReset) event.signalled = false;
            Answer(waiter, static_cast<int64_t>(i), 0);
            return;
        }
    }
    // A zero timeout is a poll, so this must come after the look at the signalled states.
    if (wait.timeoutMs == 0) {
        Answer(waiter, WAIT_TIMEOUT, 0);
        return;
    }
    // For kWaitForever the deadline is meaningless; timed is false and Expire passes over it.
    waiter.deadline = now + std::chrono::milliseconds(wait.timeoutMs);
    waiters_.push_back(std::move(waiter));
}

void NamedEvents::Withdraw(uint32_t connection, uint32_t seq) {
    auto it = std::find_if(waiters_.begin(), waiters_.end(), [&](const Waiter& w) {
        return w.connection == connection && w.seq == seq;
    });
    if (it == waiters_.end()) return;
    Answer(*it, WAIT_TIMEOUT, 0);
    waiters_.erase(it);
}

// A deadline equal to now has run out. With deadlines 100, 250 and 180 at time 100, the first is
// answered and next becomes 180. When the result is false, next is left untouched.
bool NamedEvents::Expire(Clock::time_point now, Clock::time_point& next) {
    bool any = false;
    for (auto it = waiters_.begin(); it != waiters_.end();) {
        if (it->timed && it->deadline <= now) {
            Answer(*it, WAIT_TIMEOUT, 0);
            it = waiters_.erase(it);
            continue;
        }
        if (it->timed && (!any || it->deadline < next)) {
            next = it->deadline;
            any = true;
        }
        ++it;
    }
    return any;
}

uint32_t NamedEvents::CreateFor(pid_t pid, bool clientsMayChange) {
    uint32_t id = nextId_++;
    // The count of 1 belongs to the entry added for pid in the next step; the two must agree.
    events_[id] = Event{u"", true, false, 1, clientsMayChange};
    handles_[pid].emplace(id, 0);
    return id;
}

bool NamedEvents::Hold(pid_t pid, uint32_t id) {
    auto it = events_.find(id);
    if (it == events_.end()) return false;
    it->second.handles++;
    handles_[pid].emplace(id, 0);
    return true;
}

bool NamedEvents::Holds(pid_t pid, uint32_t id) const {
    auto held = handles_.find(pid);
    return held != handles_.end() && held->second.count(id) != 0;
}

void NamedEvents::SetSignalled(uint32_t id, bool signalled) {
    auto it = events_.find(id);
    if (it == events_.end()) return;
    // Bypasses the clientsMayChange check in Change, which is how the server signals events closed
    // to clients.
    it->second.signalled = signalled;
    if (signalled) Wake(id);
}

void NamedEvents::PulseNamed(const std::u16string& name) {
    auto found = byName_.find(name);
    if (found == byName_.end()) return;
    auto pulse = proto::Zeroed<proto::EventChange>();
    pulse.id = found->second;
    pulse.op = proto::kEventPulse;
    // A pulse does not use the pid, so 0 will do.
    Change(0, pulse);
}

void NamedEvents::KeepNamed(const std::u16string& name) {
    auto found = byName_.find(name);
    // An event that a program created earlier under this name keeps its id and its mode.
    const uint32_t id = found != byName_.end() ? found->second : nextId_++;
    if (found == byName_.end()) {
        events_[id] = Event{name, true, false, 0};
        byName_[name] = id;
    }
    // The server's own handle: never closed, so the event is never released.
    events_[id].handles++;
}

size_t NamedEvents::WaitersOf(const std::u16string& name) const {
    auto found = byName_.find(name);
    if (found == byName_.end()) return 0;
    size_t count = 0;
    for (const Waiter& w : waiters_) {
        for (uint32_t id : w.ids) {
            if (id == found->second) {
                ++count;
                // A waiter that lists the event twice still counts once.
                break;
            }
        }
    }
    return count;
}

void NamedEvents::ConnectionClosed(uint32_t connection) {
    // No answer is sent, as the connection that would get it is closed.
    waiters_.remove_if([&](const Waiter& w) { return w.connection == connection; });
}

void NamedEvents::ProcessGone(pid_t pid) {
    auto held = handles_.find(pid);
    if (held == handles_.end()) return;
    auto ids = std::move(held->second);
    handles_.erase(held);
    // An id held several times appears as often in ids, so each handle is released.
    for (const auto& [id, unused] : ids) Release(id);
}

}  // namespace handheld
