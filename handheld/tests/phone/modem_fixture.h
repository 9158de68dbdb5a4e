// A modem on a fake clock for the phone tests, with the messages of each line application
// written as short readable rows ("CALLSTATE A OFFERING owner", "REPLY r1 0", "RING 2"): calls
// are named A, B, C in the order they first appear, requests r1, r2 … in the order they were
// made, so scenarios read as tables of expected messages.
#pragma once

#include "server/modem.h"

#include <ce/tapi.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace phone_test {

using handheld::LineMessage;
using handheld::Modem;
using Rows = std::vector<std::string>;

// The default phone: one "Cellular Line", replies after 5 ms, rings every 4 s.
ce::PhoneProfile DefaultPhone();

class ModemFixture : public ::testing::Test {
  protected:
    explicit ModemFixture(const ce::PhoneProfile& profile = DefaultPhone());

    struct Client {
        pid_t pid;
        uint32_t app = 0;
        uint32_t line = 0;
        uint32_t instance = 0;
        uint32_t eventToken = 0;
    };
    // A program with an application and the line of device 0 open with these privileges.
    Client Program(pid_t pid,
                   uint32_t privileges = LINECALLPRIVILEGE_OWNER | LINECALLPRIVILEGE_MONITOR);

    // Moves the fake clock on and lets the modem do what fell due.
    void After(int ms);
    // Registers a request's identifier (named r1, r2 …) and checks that it is positive.
    int32_t Request(int32_t id);

    // Takes every waiting message of the client and describes it.
    Rows Messages(const Client& client);
    std::string Describe(const Client& client, const LineMessage& m);
    // The call named A, B … (after it has appeared in a message).
    uint32_t CallNamed(char name) const;
    bool Signalled(const Client& client) const;

    Modem::TimePoint now_{};
    std::map<uint32_t, bool> events_;  // event token -> signalled
    Modem modem_;
    std::map<uint32_t, std::string> callNames_;
    std::map<uint32_t, std::string> requestNames_;
};

}  // namespace phone_test
