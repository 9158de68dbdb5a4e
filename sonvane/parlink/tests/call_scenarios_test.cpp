// Calls followed from beginning to end on the device's phone: each scenario is a table of steps
// (something the network or the consumer does), the events the consumer's callback receives for
// it, and the call slots and network state the library shows afterwards.
#include "parlink_fixture.h"

#include <sstream>

namespace parlinktest {
namespace {

constexpr DWORD IDLE = NETWORK_STATE_IDLE;
constexpr DWORD OFFERING = NETWORK_STATE_OFFERING;
constexpr DWORD RINGING = NETWORK_STATE_RINGING;
constexpr DWORD ONHOLD = NETWORK_STATE_ONHOLD;
constexpr DWORD CONNECTED = NETWORK_STATE_CONNECTED;

// The other parties: A and B call the phone, C is called by it.
const std::string A = "+15551234";
const std::string B = "+15552222";
const std::string C = "+15557777";
const std::string NO = "";

const Event kVoice1 = Ev(NETWORK_EVENT_CONNECTED, {1});

struct Step {
    // The network's side: "incoming N", "incoming-hidden N", "incoming-data N", "reveal",
    // "ring", "remote-answer", "hangup", "hangup-busy", "digits D"; or an export: "answer",
    // "hold", "unhold", "swap", "drop FLAGS", "dropswap", "dial N".
    std::string action;
    std::vector<Event> events;  // what the callback receives for this step
    // Afterwards: the party of the call in the active, held and offering slot, and the state.
    std::string active, held, offering;
    DWORD state;
    LONG result = 0;  // of the action
};

class CallScenarios : public ParlinkTest {
  protected:
    void SetUp() override {
        ParlinkTest::SetUp();
        StartLine();
    }

    LONG Do(const std::string& action) {
        std::istringstream words(action);
        std::string verb, argument;
        words >> verb >> argument;
        const std::u16string text = ce::FromUtf8(argument);
        if (verb == "incoming") return static_cast<LONG>(phone_.Incoming(text));
        if (verb == "incoming-hidden") return static_cast<LONG>(phone_.Incoming(text, false));
        if (verb == "incoming-data") return static_cast<LONG>(phone_.Incoming(text, true, true));
        if (verb == "reveal") return static_cast<LONG>(phone_.RevealCallerId());
        if (verb == "ring") return static_cast<LONG>(phone_.Ring());
        if (verb == "remote-answer") return static_cast<LONG>(phone_.RemoteAnswer());
        if (verb == "hangup") return static_cast<LONG>(phone_.RemoteHangup());
        if (verb == "hangup-busy") return static_cast<LONG>(phone_.RemoteHangup(true));
        if (verb == "digits") return static_cast<LONG>(phone_.RemoteDigits(text));
        if (verb == "answer") return lib.NetworkAnswerCall();
        if (verb == "hold") return lib.NetworkHoldCall();
        if (verb == "unhold") return lib.NetworkUnholdCall();
        if (verb == "swap") return lib.NetworkSwapCall();
        if (verb == "drop") return lib.NetworkDropCall(std::stoul(argument));
        if (verb == "dropswap") return lib.NetworkDropSwapCall();
        if (verb == "dial") return lib.NetworkDialNumber(text.c_str());
        ADD_FAILURE() << "unknown action " << action;
        return -1;
    }

    void Run(const std::vector<Step>& steps) {
        size_t seen = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.action);
            EXPECT_EQ(Do(step.action), step.result);
            ASSERT_TRUE(AwaitEvents(seen + step.events.size()));
            const LineView expected{step.active, step.held, step.offering, step.state};
            ASSERT_TRUE(AwaitLineView(expected)) << CurrentLineView() << " is not " << expected;
            // NetworkGetCallState reports the same slots.
            EXPECT_EQ(CallSlots(), (step.active.empty() ? 0 : DWORD{NETWORK_CALL_ACTIVE}) |
                                       (step.held.empty() ? 0 : DWORD{NETWORK_CALL_HELD}) |
                                       (step.offering.empty() ? 0 : DWORD{NETWORK_CALL_OFFERING}));
            const std::vector<Event> events = RecordedEvents();
            EXPECT_EQ(std::vector<Event>(events.begin() + seen, events.end()), step.events);
            seen = events.size();
        }
    }
};

// The tables are laid out as columns.
// clang-format off
TEST_F(CallScenarios, IncomingCallAnsweredAndEndedByTheRemoteSide) {
    //    action           events                     active held offering state
    Run({
        {"incoming " + A, {CallerIdEvent(0, A)},       NO, NO, A,  OFFERING},
        {"ring",          {Ev(7)},                     NO, NO, A,  RINGING},
        {"answer",        {kVoice1},                   A,  NO, NO, CONNECTED},
        {"hangup",        {Ev(3, {0})},                NO, NO, NO, IDLE},
    });
}

TEST_F(CallScenarios, IncomingCallThatRingsAndEndsUnansweredIsRejected) {
    Run({
        {"incoming " + A, {CallerIdEvent(0, A)},       NO, NO, A,  OFFERING},
        {"ring",          {Ev(7)},                     NO, NO, A,  RINGING},
        {"hangup",        {Ev(4, {1})},                NO, NO, NO, IDLE},
    });
}

TEST_F(CallScenarios, IncomingCallThatEndsBeforeAnyRingIsAHangUp) {
    Run({
        {"incoming " + A, {CallerIdEvent(0, A)},       NO, NO, A,  OFFERING},
        {"hangup",        {Ev(3, {0})},                NO, NO, NO, IDLE},
    });
}

TEST_F(CallScenarios, ACallerIdThatComesLaterIsReportedOnce) {
    Run({
        {"incoming-hidden " + A, {Ev(0)},              NO, NO, A,  OFFERING},
        {"reveal",        {CallerIdEvent(5, A)},       NO, NO, A,  OFFERING},
        {"ring",          {Ev(7)},                     NO, NO, A,  RINGING},
        {"answer",        {kVoice1},                   A,  NO, NO, CONNECTED},
        {"hangup",        {Ev(3, {0})},                NO, NO, NO, IDLE},
    });
}

TEST_F(CallScenarios, OutgoingCallAnsweredByTheRemoteSide) {
    Run({
        {"dial " + C,     {Ev(1, {1})},                NO, NO, C,  OFFERING},
        {"remote-answer", {kVoice1},                   C,  NO, NO, CONNECTED},
        {"hangup",        {Ev(3, {0})},                NO, NO, NO, IDLE},
    });
}

TEST_F(CallScenarios, OutgoingCallToABusyNumber) {
    Run({
        {"dial " + C,     {Ev(1, {1})},                NO, NO, C,  OFFERING},
        {"hangup-busy",   {Ev(6, {0})},                NO, NO, NO, IDLE},
    });
}

TEST_F(CallScenarios, RemoteBusyOnAConnectedCallIsABusyEvent) {
    Run({
        {"dial " + C,     {Ev(1, {1})},                NO, NO, C,  OFFERING},
        {"remote-answer", {kVoice1},                   C,  NO, NO, CONNECTED},
        {"hangup-busy",   {Ev(6, {0})},                NO, NO, NO, IDLE},
    });
}

TEST_F(CallScenarios, HoldAndResume) {
    Run({
        {"incoming " + A, {CallerIdEvent(0, A)},       NO, NO, A,  OFFERING},
        {"ring",          {Ev(7)},                     NO, NO, A,  RINGING},
        {"answer",        {kVoice1},                   A,  NO, NO, CONNECTED},
        {"hold",          {},                          NO, A,  NO, ONHOLD},
        {"unhold",        {},                          A,  NO, NO, CONNECTED},
        {"hold",          {},                          NO, A,  NO, ONHOLD},
        {"swap",          {},                          A,  NO, NO, CONNECTED},  // resumes
        {"swap",          {},                          NO, A,  NO, ONHOLD},     // holds
        {"hangup",        {Ev(3, {0})},                NO, NO, NO, IDLE},
    });
}

// A second call arrives while one is connected; answering it puts the first on hold. The ring
// makes the state "ringing" again, where answering is allowed.
TEST_F(CallScenarios, WaitingCallAnsweredPutsTheFirstOnHoldAndDroppingItResumesTheFirst) {
    Run({
        {"incoming " + A, {CallerIdEvent(0, A)},       NO, NO, A,  OFFERING},
        {"ring",          {Ev(7)},                     NO, NO, A,  RINGING},
        {"answer",        {kVoice1},                   A,  NO, NO, CONNECTED},
        {"incoming " + B, {CallerIdEvent(0, B)},       A,  NO, B,  CONNECTED},
        {"ring",          {Ev(7)},                     A,  NO, B,  RINGING},
        {"answer",        {kVoice1},                   B,  A,  NO, CONNECTED},
        {"swap",          {},                          A,  B,  NO, CONNECTED},
        // The active call is dropped and waited for; then the held one is resumed.
        {"drop 3",        {Ev(3, {1})},                B,  NO, NO, CONNECTED},
        {"hangup",        {Ev(3, {0})},                NO, NO, NO, IDLE},
    });
}

// Without a ring the waiting call is taken with a swap: the first call is put on hold (waiting
// for the reply), then the waiting call is answered.
TEST_F(CallScenarios, WaitingCallTakenWithASwap) {
    Run({
        {"dial " + C,     {Ev(1, {1})},                NO, NO, C,  OFFERING},
        {"remote-answer", {kVoice1},                   C,  NO, NO, CONNECTED},
        {"incoming " + B, {CallerIdEvent(0, B)},       C,  NO, B,  CONNECTED},
        {"swap",          {kVoice1},                   B,  C,  NO, CONNECTED},
        {"hangup",        {Ev(3, {1})},                NO, C,  NO, ONHOLD},  // B's side
        {"hangup",        {Ev(3, {0})},                NO, NO, NO, IDLE},    // C's side
    });
}

TEST_F(CallScenarios, DialWhileConnectedHoldsTheCallFirst) {
    Run({
        {"incoming " + A, {CallerIdEvent(0, A)},       NO, NO, A,  OFFERING},
        {"ring",          {Ev(7)},                     NO, NO, A,  RINGING},
        {"dial " + C,     {},                          NO, NO, A,  RINGING},  // not while ringing
        {"answer",        {kVoice1},                   A,  NO, NO, CONNECTED},
        {"dial " + C,     {Ev(1, {1})},                NO, A,  C,  ONHOLD},
        {"remote-answer", {kVoice1},                   C,  A,  NO, CONNECTED},
        // The held call is not dropped with the active one: it is resumed.
        {"drop 15",       {Ev(3, {1})},                A,  NO, NO, CONNECTED},
        {"hangup",        {Ev(3, {0})},                NO, NO, NO, IDLE},
    });
}

TEST_F(CallScenarios, DroppingWhatIsThere) {
    Run({
        {"drop 15",       {},                          NO, NO, NO, IDLE, ERROR_NOT_READY},
        {"incoming " + A, {CallerIdEvent(0, A)},       NO, NO, A,  OFFERING},
        {"drop 0",        {},                          NO, NO, A,  OFFERING},
        {"drop 2",        {},                          NO, NO, A,  OFFERING},  // none held
        {"drop 15",       {Ev(3, {0})},                NO, NO, NO, IDLE},
        {"incoming " + A, {CallerIdEvent(0, A)},       NO, NO, A,  OFFERING},
        {"ring",          {Ev(7)},                     NO, NO, A,  RINGING},
        {"drop 1",        {Ev(4, {1})},                NO, NO, NO, IDLE},
        {"dial " + C,     {Ev(1, {1})},                NO, NO, C,  OFFERING},
        {"remote-answer", {kVoice1},                   C,  NO, NO, CONNECTED},
        {"hold",          {},                          NO, C,  NO, ONHOLD},
        {"drop 1",        {},                          NO, C,  NO, ONHOLD},  // none current
        {"drop 2",        {Ev(3, {0})},                NO, NO, NO, IDLE},
    });
}

TEST_F(CallScenarios, DigitsOfTheRemoteSideArriveOneByOne) {
    Run({
        {"dial " + C,     {Ev(1, {1})},                NO, NO, C,  OFFERING},
        {"remote-answer", {kVoice1},                   C,  NO, NO, CONNECTED},
        {"digits 12#*",   {Ev(8, {'1'}), Ev(8, {'2'}), Ev(8, {'#'}), Ev(8, {'*'})},
                                                       C,  NO, NO, CONNECTED},
        {"hangup",        {Ev(3, {0})},                NO, NO, NO, IDLE},
    });
}

TEST_F(CallScenarios, StatesThatRefuseAnOperation) {
    Run({
        {"answer",        {},                          NO, NO, NO, IDLE, ERROR_NOT_READY},
        {"hold",          {},                          NO, NO, NO, IDLE, ERROR_NOT_READY},
        {"unhold",        {},                          NO, NO, NO, IDLE, ERROR_NOT_READY},
        {"swap",          {},                          NO, NO, NO, IDLE, ERROR_NOT_READY},
        {"dropswap",      {},                          NO, NO, NO, IDLE, ERROR_NOT_READY},
        {"incoming " + A, {CallerIdEvent(0, A)},       NO, NO, A,  OFFERING},
        // Offered but not yet rung: not answered.
        {"answer",        {},                          NO, NO, A,  OFFERING, ERROR_NOT_READY},
        {"hold",          {},                          NO, NO, A,  OFFERING, ERROR_NOT_READY},
    });
    EXPECT_EQ(lib.NetworkTransmitDTMF(u"12"), ERROR_NOT_READY);
}

// clang-format on

// A data call is not followed: no event, no slot; its handle is still released when it ends,
// so that its idle message finds no call any more.
TEST_F(CallScenarios, ADataCallIsNotFollowed) {
    ASSERT_EQ(phone_.Incoming(u"+15553333", true, true), 0u);
    ASSERT_TRUE(AwaitLogLine("TAPI: Call is of wrong media mode: 0x10"));
    EXPECT_EQ(CurrentLineView(), (LineView{NO, NO, NO, IDLE}));
    ASSERT_EQ(phone_.RemoteHangup(), 0u);
    ASSERT_TRUE(AwaitLogLine("TAPI: TapiEventCallStateChange, Query for caller id failed."));
    EXPECT_EQ(CurrentLineView(), (LineView{NO, NO, NO, IDLE}));
    EXPECT_TRUE(RecordedEvents().empty());
}

}  // namespace
}  // namespace parlinktest
