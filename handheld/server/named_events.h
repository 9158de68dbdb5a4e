// Named events shared by every process of the device. Names are case-sensitive. An event lives
// while some process holds a handle to it. Waiting threads are answered when an event they wait
// for is signalled (PulseEvent wakes only the threads waiting at that moment) or their time
// runs out.
#pragma once

#include "server/deliver.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace handheld {

class NamedEvents {
  public:
    using Clock = std::chrono::steady_clock;
    explicit NamedEvents(Deliver deliver);

    proto::EventOpened Open(pid_t pid, const proto::EventCreate& request);
    // Set, reset, pulse or close; false for an unknown id.
    bool Change(pid_t pid, const proto::EventChange& change);
    void Wait(uint32_t connection, uint32_t seq, const proto::EventWait& wait,
              Clock::time_point now);
    // The connection gave up its wait seq: answered now with WAIT_TIMEOUT, unless it has been
    // answered already (then nothing happens).
    void Withdraw(uint32_t connection, uint32_t seq);
    // Answers the waits whose time has run out; returns the next deadline, if any.
    bool Expire(Clock::time_point now, Clock::time_point& next);
    size_t WaitersOf(const std::u16string& name) const;
    // An event without a name that the server makes for a process (a line application's message
    // event, a process's end): manual-reset, not signalled, held once by pid, which closes it
    // like any other. With clientsMayChange false, only the server sets it (a client's set,
    // reset or pulse is refused).
    uint32_t CreateFor(pid_t pid, bool clientsMayChange = true);
    // One more handle of pid for the event id; false when there is no such event.
    bool Hold(pid_t pid, uint32_t id);
    bool Holds(pid_t pid, uint32_t id) const;
    bool Exists(uint32_t id) const { return events_.count(id) != 0; }
    // Sets or resets an event on the server's own behalf; nothing for an id no longer held.
    void SetSignalled(uint32_t id, bool signalled);
    // Pulses the event of that name on the server's own behalf (the Bluetooth stack's change
    // events); nothing happens while no process holds it, as then nobody can be waiting.
    void PulseNamed(const std::u16string& name);
    // Makes the manual-reset event of that name, not signalled, held by the server itself for
    // the device's life: the Bluetooth stack's change events exist while the stack does, so a
    // program can open them whether or not another one holds them.
    void KeepNamed(const std::u16string& name);
    void ConnectionClosed(uint32_t connection);
    // The process has no connection left: its handles are closed.
    void ProcessGone(pid_t pid);

  private:
    struct Event {
        std::u16string name;
        bool manualReset = false;
        bool signalled = false;
        int handles = 0;
        bool clientsMayChange = true;
    };
    struct Waiter {
        uint32_t connection;
        uint32_t seq;
        std::vector<uint32_t> ids;
        bool timed;
        Clock::time_point deadline;
    };

    void Answer(const Waiter& waiter, int64_t value, uint32_t error);
    // Wakes the waiters of id as a set or pulse does.
    void Wake(uint32_t id);
    void Release(uint32_t id);

    Deliver deliver_;
    std::map<uint32_t, Event> events_;
    std::map<std::u16string, uint32_t> byName_;
    std::map<pid_t, std::multimap<uint32_t, int>> handles_;  // pid -> event ids held
    std::list<Waiter> waiters_;
    uint32_t nextId_ = 1;
};

}  // namespace handheld
