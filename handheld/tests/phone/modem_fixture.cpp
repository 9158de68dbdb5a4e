// The modem test fixture: a fake clock, programs with open lines, messages as readable rows.
#include "modem_fixture.h"

#include <sstream>

namespace phone_test {
namespace {

// The words joined with single blanks.
template <class... Parts>
std::string Words(const Parts&... parts) {
    // The parts are written from left to right, each with a blank after it, and the last blank is
    // taken off again. At least one part is needed, as there must be a character to remove.
    std::ostringstream out;
    ((out << parts << ' '), ...);
    std::string text = out.str();
    text.pop_back();
    return text;
}

// Lower case and without leading zeros, so rows spell an error as 0x80000048 and a small value as
// 0x5.
std::string Hex(uint32_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

// A state not listed becomes "?", which makes the row differ from the expected one and so fails
// the test in plain sight.
const char* StateName(uint32_t state) {
    switch (state) {
        case LINECALLSTATE_IDLE:
            return "IDLE";
        case LINECALLSTATE_OFFERING:
            return "OFFERING";
        case LINECALLSTATE_DIALING:
            return "DIALING";
        case LINECALLSTATE_PROCEEDING:
            return "PROCEEDING";
        case LINECALLSTATE_BUSY:
            return "BUSY";
        case LINECALLSTATE_CONNECTED:
            return "CONNECTED";
        case LINECALLSTATE_ONHOLD:
            return "ONHOLD";
        case LINECALLSTATE_DISCONNECTED:
            return "DISCONNECTED";
        default:
            return "?";
    }
}

const char* DisconnectName(uint32_t mode) {
    switch (mode) {
        case LINEDISCONNECTMODE_NORMAL:
            return "NORMAL";
        case LINEDISCONNECTMODE_BUSY:
            return "BUSY";
        case LINEDISCONNECTMODE_FORWARDED:
            return "FORWARDED";
        case LINEDISCONNECTMODE_UNAVAIL:
            return "UNAVAIL";
        default:
            return "?";
    }
}

// The blank is part of the name because it is appended straight to the state. Zero gives an empty
// string, so rows without a privilege end cleanly.
const char* PrivilegeName(uint32_t privilege) {
    switch (privilege) {
        case 0:
            return "";
        case LINECALLPRIVILEGE_OWNER:
            return " owner";
        case LINECALLPRIVILEGE_MONITOR:
            return " monitor";
        default:
            return " ?";
    }
}

}  // namespace

// The delays and names that the tests spell out, such as After(5) for a reply, rest on the default
// values of the profile.
ce::PhoneProfile DefaultPhone() {
    return ce::PhoneProfile{};
}

// The callback writes to events_, and the modem is given now_. Both members are declared before
// modem_ and so exist before it is built; moving modem_ above them would break that.
ModemFixture::ModemFixture(const ce::PhoneProfile& profile)
    : modem_(profile, now_, [this](uint32_t token, bool on) { events_[token] = on; }) {}

// The steps depend on each other: Initialize gives the application handle, which the negotiation
// and Open need, and Open takes the negotiated version. Token and instance are derived from the
// pid, 1010 and 80 for pid 10, so that programs with different pids never share them and Describe
// can notice a message that carries another program's instance.
ModemFixture::Client ModemFixture::Program(pid_t pid, uint32_t privileges) {
    Client client{pid};
    client.eventToken = 1000 + static_cast<uint32_t>(pid);
    client.instance = 70 + static_cast<uint32_t>(pid);
    uint32_t devices = 0;
    EXPECT_EQ(modem_.Initialize(pid, client.eventToken, client.app, devices), 0);
    uint32_t version = 0;
    EXPECT_EQ(
        modem_.NegotiateVersion(pid, client.app, 0, TAPI_VERSION2_0, TAPI_VERSION2_0, version), 0);
    EXPECT_EQ(modem_.Open(pid, client.app, 0, version, client.instance, privileges,
                          LINEMEDIAMODE_INTERACTIVEVOICE, client.line),
              0);
    return client;
}

// The clock jumps in one go and the modem catches up afterwards: After(60000) brings all the rings
// that fell due in between, not just one.
void ModemFixture::After(int ms) {
    now_ += std::chrono::milliseconds(ms);
    modem_.Advance(now_);
}

int32_t ModemFixture::Request(int32_t id) {
    EXPECT_GT(id, 0) << "not a request identifier";
    // The size is read before the new entry is inserted, as an assignment evaluates its right side
    // first, so the first request becomes r1.
    requestNames_[static_cast<uint32_t>(id)] = "r" + std::to_string(requestNames_.size() + 1);
    return id;
}

// Reads until the modem returns anything but 0, which leaves the queue empty. Calls get their
// letters on the way, in the order their first messages are read.
Rows ModemFixture::Messages(const Client& client) {
    Rows rows;
    LineMessage m{};
    while (modem_.TakeMessage(client.pid, client.app, m) == 0) rows.push_back(Describe(client, m));
    return rows;
}

std::string ModemFixture::Describe(const Client& client, const LineMessage& m) {
    auto call = [&](uint32_t handle) -> std::string {
        auto it = callNames_.find(handle);
        if (it != callNames_.end()) return it->second;
        // The number of calls seen so far picks the letter: none gives A, one gives B. It has to
        // be worked out before the handle is stored, which makes the map grow.
        std::string name(1, static_cast<char>('A' + callNames_.size()));
        callNames_[handle] = name;
        return name;
    };
    // Messages about the line carry its handle and every message but a reply its instance.
    bool lineMessage = m.id == LINE_LINEDEVSTATE || m.id == LINE_DEVSPECIFIC;
    if (lineMessage && m.device != client.line) return "message for another line";
    if (m.id != LINE_REPLY && m.instance != client.instance) return "wrong callback instance";
    switch (m.id) {
        case LINE_CALLSTATE: {
            std::string detail;
            // Only for this state is the second parameter read as a disconnect mode; for other
            // states it is ignored.
            if (m.param1 == LINECALLSTATE_DISCONNECTED) {
                detail = std::string(" ") + DisconnectName(m.param2);
            }
            // State, detail and privilege form one part, since the latter two bring their own
            // blanks or are empty.
            return Words("CALLSTATE", call(m.device),
                         StateName(m.param1) + detail + PrivilegeName(m.param3));
        }
        case LINE_CALLINFO:
            return Words("CALLINFO", call(m.device),
                         m.param1 == LINECALLINFOSTATE_CALLERID ? "callerid" : "?");
        case LINE_LINEDEVSTATE:
            if (m.param1 == LINEDEVSTATE_RINGING) return Words("RING", m.param3);
            if (m.param1 == LINEDEVSTATE_SIGNAL) return Words("SIGNAL", m.param2);
            return Words("LINEDEVSTATE", Hex(m.param1));
        case LINE_REPLY: {
            // A reply to a request that never went through Request is shown by its number, such as
            // "#7", so it cannot pass for an expected one.
            auto name = requestNames_.find(m.param1);
            std::string request =
                name == requestNames_.end() ? "#" + std::to_string(m.param1) : name->second;
            return Words("REPLY", request, m.param2 == 0 ? std::string("0") : Hex(m.param2));
        }
        case LINE_DEVSPECIFIC:
            if (m.param1 == LINE_EQUIPSTATECHANGE) return Words("EQUIPSTATE", m.param2);
            if (m.param1 == LINE_REGISTERSTATE) return Words("REGISTERSTATE", m.param2);
            return "DEVSPECIFIC ?";
        // The first parameter is the digit as a character code, so it is cast to print as "5" and
        // not as 53.
        case LINE_MONITORDIGITS:
            return Words("DIGIT", call(m.device), static_cast<char>(m.param1),
                         m.param2 == LINEDIGITMODE_DTMFEND ? "DTMFEND" : "DTMF");
        case LINE_GENERATE:
            return Words("GENERATE", call(m.device),
                         m.param1 == LINEGENERATETERM_DONE ? "done" : "?");
        default:
            return Words("message", m.id);
    }
}

// Goes through the names to find the handle. An unknown name fails the test and gives 0, as a
// helper that returns a value cannot stop the test by an ASSERT.
uint32_t ModemFixture::CallNamed(char name) const {
    for (const auto& [handle, text] : callNames_) {
        if (text == std::string(1, name)) return handle;
    }
    ADD_FAILURE() << "no call named " << name;
    return 0;
}

bool ModemFixture::Signalled(const Client& client) const {
    // A program whose event has never been switched counts as not signalled.
    auto it = events_.find(client.eventToken);
    return it != events_.end() && it->second;
}

}  // namespace phone_test
