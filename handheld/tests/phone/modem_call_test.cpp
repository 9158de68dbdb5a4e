// Call scenarios on the modem, each a table of steps and the messages the program receives
// after each step: incoming calls answered, rejected, waiting and swapped, outgoing calls
// answered and busy, hold, remote hang-up, digits, redirect and transfer, and the calls of one
// program as other programs see them.
#include "modem_fixture.h"

#include <functional>

namespace phone_test {
namespace {

constexpr uint32_t kVoice = LINEMEDIAMODE_INTERACTIVEVOICE;
constexpr pid_t kPhone = 10;

// `act` runs only when Play reaches the step, so it can use a call name that an earlier step
// brought up. `expected` is the exact list of rows in order; an empty list demands silence.
struct Step {
    const char* what;
    std::function<void()> act;
    Rows expected;
};

class CallScenario : public ModemFixture {
  protected:
    // Messages empties the client's queue after each step, so a row belongs to the step that
    // caused it. A mismatch is recorded and the later steps still run, which can make one early
    // fault show up in several steps.
    void Play(const Client& client, const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            step.act();
            EXPECT_EQ(Messages(client), step.expected) << "after: " << step.what;
        }
    }

    // Arrival takes effect at once, without moving the clock: the offering, the caller id if it is
    // shown, and the first ring are queued before this returns.
    void Arrive(const char16_t* number, bool shown = true) {
        ASSERT_EQ(modem_.Incoming(number, shown, Modem::kAnyDevice, kVoice, now_), 0u);
    }
    // The name exists only once Messages has described a message about the call. A test that uses
    // A() right after Arrive, without taking the messages first, gets a failure and handle 0.
    uint32_t A() const { return CallNamed('A'); }
    uint32_t B() const { return CallNamed('B'); }

    // A connected incoming call A, its messages taken.
    Client ConnectedCall() {
        // The answer made here uses up the name r1, so the first request of a test that starts
        // from this call is r2. The first Messages gives the call its name for A(); the last one
        // clears the connected state and the reply out of the way.
        Client phone = Program(kPhone);
        Arrive(u"+15551234");
        Messages(phone);
        Request(modem_.Answer(kPhone, A(), now_));
        After(5);
        Messages(phone);
        return phone;
    }
};

const Rows kOfferedA = {"CALLSTATE A OFFERING owner", "CALLINFO A callerid", "RING 1"};
const Rows kEndedA = {"CALLSTATE A DISCONNECTED NORMAL", "CALLSTATE A IDLE"};

TEST_F(CallScenario, IncomingCallRingsIsAnsweredAndHungUpRemotely) {
    Client phone = Program(kPhone);
    // The first ring comes with the arrival and the second one period, 4 s, later. Answering stops
    // the rings: 8 s more would otherwise have brought two.
    Play(phone,
         {
             {"arrives", [&] { Arrive(u"+15551234"); }, kOfferedA},
             {"4 s later", [&] { After(4000); }, {"RING 2"}},
             {"answer asked", [&] { Request(modem_.Answer(kPhone, A(), now_)); }, {}},
             {"reply delay", [&] { After(5); }, {"CALLSTATE A CONNECTED", "REPLY r1 0"}},
             {"no more rings", [&] { After(8000); }, {}},
             {"remote hang-up",
              [&] { EXPECT_EQ(modem_.RemoteHangup(false, Modem::kCurrentCall), 0u); }, kEndedA},
         });
    // A call that has gone idle is dropped from the modem's list.
    EXPECT_TRUE(modem_.Status().calls.empty());
}

TEST_F(CallScenario, IncomingCallIsRejected) {
    Client phone = Program(kPhone);
    // The end of the call is told before the reply to the drop that caused it, so the reply goes
    // last.
    Rows ended = kEndedA;
    ended.push_back("REPLY r1 0");
    Play(phone, {
                    {"arrives", [&] { Arrive(u"+15551234"); }, kOfferedA},
                    {"drop", [&] { Request(modem_.Drop(kPhone, A(), now_)); }, {}},
                    {"reply delay", [&] { After(5); }, ended},
                });
}

TEST_F(CallScenario, WithheldCallerIdBecomesKnownLater) {
    Client phone = Program(kPhone);
    handheld::CallFacts facts;
    // With the number withheld the offering comes without a CALLINFO row. The reveal then sends
    // that row alone, with no new state and no new ring.
    Play(phone, {
                    {"arrives without caller id",
                     [&] { Arrive(u"+15559876", false); },
                     {"CALLSTATE A OFFERING owner", "RING 1"}},
                    {"caller id revealed",
                     [&] { EXPECT_EQ(modem_.RevealCallerId(), 0u); },
                     {"CALLINFO A callerid"}},
                });
    ASSERT_EQ(modem_.CallInfo(kPhone, A(), facts), 0);
    EXPECT_EQ(facts.callerId, u"+15559876");
    EXPECT_EQ(facts.callerIdFlags, uint32_t{LINECALLPARTYID_ADDRESS});
    // The number is already known, so a second reveal is refused.
    EXPECT_EQ(modem_.RevealCallerId(), uint32_t{ERROR_NOT_READY});
}

TEST_F(CallScenario, WaitingCallIsTakenByHoldingThenSwapped) {
    Client phone = ConnectedCall();
    // Holding A first leaves B offered, so answering B changes only B. The swap is one request
    // with one reply, and the call that is put on hold is told before the one that is resumed. B's
    // rings count from 1 again, as the count belongs to the call.
    Play(phone, {
                    {"second call arrives",
                     [&] { Arrive(u"+15550002"); },
                     {"CALLSTATE B OFFERING owner", "CALLINFO B callerid", "RING 1"}},
                    {"hold A", [&] { Request(modem_.Hold(kPhone, A(), now_)); }, {}},
                    {"reply delay", [&] { After(5); }, {"CALLSTATE A ONHOLD", "REPLY r2 0"}},
                    {"answer B", [&] { Request(modem_.Answer(kPhone, B(), now_)); }, {}},
                    {"reply delay", [&] { After(5); }, {"CALLSTATE B CONNECTED", "REPLY r3 0"}},
                    {"swap", [&] { Request(modem_.SwapHold(kPhone, B(), A(), now_)); }, {}},
                    {"reply delay",
                     [&] { After(5); },
                     {"CALLSTATE B ONHOLD", "CALLSTATE A CONNECTED", "REPLY r4 0"}},
                });
}

TEST_F(CallScenario, AnsweringAWaitingCallHoldsTheConnectedOne) {
    Client phone = ConnectedCall();
    Arrive(u"+15550002");
    Messages(phone);
    // Unlike in the test above nobody asks for a hold: the answer itself puts A on hold, and both
    // changes share the single reply r2. The held call is then ended by its own handle, since
    // kCurrentCall is not what is meant there.
    Play(phone, {
                    {"answer B", [&] { Request(modem_.Answer(kPhone, B(), now_)); }, {}},
                    {"reply delay",
                     [&] { After(5); },
                     {"CALLSTATE A ONHOLD", "CALLSTATE B CONNECTED", "REPLY r2 0"}},
                    {"the held call hangs up", [&] { modem_.RemoteHangup(false, A()); }, kEndedA},
                });
}

TEST_F(CallScenario, OutgoingCallIsAnsweredWithItsHandleKnownFirst) {
    Client phone = Program(kPhone);
    uint32_t call = 0;
    // The reply precedes the first state message, so a program has its call handle confirmed
    // before it hears of that call. This is the reverse of answer, hold and drop, where the state
    // comes before the reply.
    Play(phone,
         {
             {"dial",
              [&] {
                  Request(modem_.MakeCall(kPhone, phone.line, u"+15551234", kVoice, now_, call));
              },
              {}},
             {"reply delay",
              [&] { After(5); },
              {"REPLY r1 0", "CALLSTATE A DIALING owner", "CALLSTATE A PROCEEDING"}},
             {"remote answers",
              [&] { EXPECT_EQ(modem_.RemoteAnswer(), 0u); },
              {"CALLSTATE A CONNECTED"}},
         });
    EXPECT_NE(call, 0u);
    // The handle given back by MakeCall has to be the one the messages carry, or a program could
    // not match them to its call.
    EXPECT_EQ(call, A());
}

TEST_F(CallScenario, OutgoingCallFindsTheNumberBusy) {
    Client phone = Program(kPhone);
    uint32_t call = 0;
    // A call that is still being set up passes through BUSY before it disconnects; a connected
    // call that ends busy, as tested further down, skips that state.
    Play(phone,
         {
             {"dial",
              [&] {
                  // Asking and waiting are one step here, so its rows cover the reply and the two
                  // states after it.
                  Request(modem_.MakeCall(kPhone, phone.line, u"5551234", kVoice, now_, call));
                  After(5);
              },
              {"REPLY r1 0", "CALLSTATE A DIALING owner", "CALLSTATE A PROCEEDING"}},
             {"busy",
              [&] { EXPECT_EQ(modem_.RemoteHangup(true, Modem::kCurrentCall), 0u); },
              {"CALLSTATE A BUSY", "CALLSTATE A DISCONNECTED BUSY", "CALLSTATE A IDLE"}},
         });
}

TEST_F(CallScenario, HoldAndResume) {
    Client phone = ConnectedCall();
    // The numbering starts at r2 because ConnectedCall already made the request r1.
    Play(phone, {
                    {"hold", [&] { Request(modem_.Hold(kPhone, A(), now_)); }, {}},
                    {"reply delay", [&] { After(5); }, {"CALLSTATE A ONHOLD", "REPLY r2 0"}},
                    {"resume", [&] { Request(modem_.Unhold(kPhone, A(), now_)); }, {}},
                    {"reply delay", [&] { After(5); }, {"CALLSTATE A CONNECTED", "REPLY r3 0"}},
                });
}

TEST_F(CallScenario, RemoteHangupWithBusyGivesTheBusyDisconnectMode) {
    Client phone = ConnectedCall();
    Play(phone, {{"remote hangs up busy",
                  [&] { modem_.RemoteHangup(true, Modem::kCurrentCall); },
                  {"CALLSTATE A DISCONNECTED BUSY", "CALLSTATE A IDLE"}}});
}

TEST_F(CallScenario, DigitsFromTheRemoteSideWhileMonitored) {
    Client phone = ConnectedCall();
    // Digits from the remote side are accepted without monitoring but reach nobody. With one mode
    // set each digit gives one message; with both modes it gives two, the DTMF one first.
    // Monitoring and generating digits return 0 and not a request identifier, so no REPLY row
    // follows them.
    Play(phone,
         {
             {"not monitored", [&] { EXPECT_EQ(modem_.RemoteDigits(u"5"), 0u); }, {}},
             {"monitor",
              [&] { EXPECT_EQ(modem_.MonitorDigits(kPhone, A(), LINEDIGITMODE_DTMFEND), 0); },
              {}},
             {"digits",
              [&] { EXPECT_EQ(modem_.RemoteDigits(u"1#"), 0u); },
              {"DIGIT A 1 DTMFEND", "DIGIT A # DTMFEND"}},
             {"both modes",
              [&] {
                  // This sets the modes anew on a call that is already monitored; the new choice
                  // counts from the next digit.
                  modem_.MonitorDigits(kPhone, A(), LINEDIGITMODE_DTMF | LINEDIGITMODE_DTMFEND);
                  modem_.RemoteDigits(u"9");
              },
              {"DIGIT A 9 DTMF", "DIGIT A 9 DTMFEND"}},
             {"sent by the program",
              [&] {
                  EXPECT_EQ(modem_.GenerateDigits(kPhone, A(), LINEDIGITMODE_DTMF, u"12#", now_),
                            0);
              },
              {"GENERATE A done"}},
         });
    EXPECT_EQ(modem_.Status().calls.at(0).digitsSent, u"12#");
    // One character that is no digit is enough for the input to be refused.
    EXPECT_EQ(modem_.RemoteDigits(u"1x"), uint32_t{ERROR_INVALID_PARAMETER});
}

TEST_F(CallScenario, RedirectAndTransferEndTheCallHere) {
    Client phone = Program(kPhone);
    Arrive(u"+15550001");
    Messages(phone);
    // The disconnect mode tells the two apart: a redirected offer ends as FORWARDED, a transferred
    // connected call as NORMAL. The second call is B although A is gone, because the fixture keeps
    // the names of ended calls.
    Play(phone,
         {
             {"redirect", [&] { Request(modem_.Redirect(kPhone, A(), u"+15550100", now_)); }, {}},
             {"reply delay",
              [&] { After(5); },
              {"CALLSTATE A DISCONNECTED FORWARDED", "CALLSTATE A IDLE", "REPLY r1 0"}},
             {"another call",
              [&] { Arrive(u"+15550002"); },
              {"CALLSTATE B OFFERING owner", "CALLINFO B callerid", "RING 1"}},
             {"answered",
              [&] {
                  Request(modem_.Answer(kPhone, B(), now_));
                  After(5);
              },
              {"CALLSTATE B CONNECTED", "REPLY r2 0"}},
             {"transfer",
              [&] {
                  Request(modem_.BlindTransfer(kPhone, B(), u"+15550100", now_));
                  After(5);
              },
              {"CALLSTATE B DISCONNECTED NORMAL", "CALLSTATE B IDLE", "REPLY r3 0"}},
         });
}

TEST_F(CallScenario, OtherProgramsWatchEveryCallAndOwnOnlyWhatTheyTake) {
    Client dialer = Program(10);
    // The three programs differ only in the privileges of their open line: the default owner and
    // monitor, monitor alone, and none.
    Client watcher = Program(11, LINECALLPRIVILEGE_MONITOR);
    Client blind = Program(12, LINECALLPRIVILEGE_NONE);
    uint32_t call = 0;
    Request(modem_.MakeCall(10, dialer.line, u"5550001", kVoice, now_, call));
    After(5);
    EXPECT_EQ(Messages(dialer),
              (Rows{"REPLY r1 0", "CALLSTATE A DIALING owner", "CALLSTATE A PROCEEDING"}));
    // The watcher sees the same states marked as monitor, but not the reply, which goes only to
    // the program that made the request.
    EXPECT_EQ(Messages(watcher), (Rows{"CALLSTATE A DIALING monitor", "CALLSTATE A PROCEEDING"}));
    EXPECT_EQ(Messages(blind), Rows{});
    // A watcher may not end a call it does not own, until it takes ownership.
    EXPECT_EQ(modem_.Drop(11, call, now_), static_cast<int32_t>(LINEERR_NOTOWNER));
    EXPECT_EQ(modem_.SetCallPrivilege(11, call, LINECALLPRIVILEGE_OWNER), 0);
    // Request names are counted over all programs of the test, so the watcher's first request is
    // r2.
    Request(modem_.Drop(11, call, now_));
    After(5);
    EXPECT_EQ(Messages(watcher),
              (Rows{"CALLSTATE A DISCONNECTED NORMAL", "CALLSTATE A IDLE", "REPLY r2 0"}));
    // The dialer learns that its call ended but gets no REPLY row, since the drop was not its own
    // request.
    EXPECT_EQ(Messages(dialer), (Rows{"CALLSTATE A DISCONNECTED NORMAL", "CALLSTATE A IDLE"}));
    EXPECT_EQ(modem_.Drop(12, call, now_), static_cast<int32_t>(LINEERR_INVALCALLHANDLE));
}

TEST_F(CallScenario, ADeallocatedCallSendsNothingMoreToThatProgram) {
    Client phone = Program(10);
    Client other = Program(11);
    Arrive(u"+15550001");
    // Both programs see the call under the same handle, so the name A given while reading the
    // first queue holds for the second.
    Messages(phone);
    Messages(other);
    // Deallocating gives up only this program's hold on the call: it goes on, and the other
    // program still hears of its end.
    EXPECT_EQ(modem_.Deallocate(10, A()), 0);
    EXPECT_EQ(modem_.RemoteHangup(false, Modem::kCurrentCall), 0u);
    EXPECT_EQ(Messages(phone), Rows{});
    EXPECT_EQ(Messages(other), kEndedA);
    // A() still works because the fixture remembers the name; it is the modem that no longer
    // accepts the handle from this program.
    EXPECT_EQ(modem_.Deallocate(10, A()), static_cast<int32_t>(LINEERR_INVALCALLHANDLE));
}

TEST_F(CallScenario, RingsFollowThePeriodUntilTheCallIsTaken) {
    Client phone = Program(kPhone);
    Arrive(u"+15550001");
    Messages(phone);
    // 3999 ms is one short of the 4 s period, so the ring is due exactly at the next millisecond
    // and not before.
    After(3999);
    EXPECT_EQ(Messages(phone), Rows{});
    After(1);
    EXPECT_EQ(Messages(phone), Rows{"RING 2"});
    // Stopping the automatic rings takes effect on a call that is already ringing. A ring made by
    // hand carries on its count, so after RING 2 comes RING 3.
    modem_.SetRingPeriod(Modem::kNever, now_);
    After(60000);
    EXPECT_EQ(Messages(phone), Rows{});
    EXPECT_EQ(modem_.Ring(), 0u);
    EXPECT_EQ(Messages(phone), Rows{"RING 3"});
    modem_.RemoteHangup(false, Modem::kCurrentCall);
    Messages(phone);
    // With the call ended there is nothing left to ring, and the request is refused.
    EXPECT_EQ(modem_.Ring(), uint32_t{ERROR_NOT_READY});
}

TEST_F(CallScenario, WithoutAutomaticRingsACallIsOfferedSilently) {
    Client phone = Program(kPhone);
    modem_.SetRingPeriod(Modem::kNever, now_);
    Arrive(u"+15550001");
    // Without a period even the first ring, which otherwise comes with the arrival, is left out.
    EXPECT_EQ(Messages(phone), (Rows{"CALLSTATE A OFFERING owner", "CALLINFO A callerid"}));
    // Nothing is scheduled, neither a ring nor a reply, so there is no time at which the modem
    // would need to be advanced.
    EXPECT_FALSE(modem_.NextDue().has_value());
}

}  // namespace
}  // namespace phone_test
