// The platform refusing or failing: an asynchronous request whose reply reports failure becomes
// event 255 with its kind and error; a refusal at once is the export's result; failed queries
// and privilege changes are logged and the handling goes on.
#include "parlink_fixture.h"

#include <functional>

namespace parlinktest {
namespace {

const std::string A = "+15551234";
const std::string B = "+15552222";
const std::string C = "+15557777";
constexpr DWORD kFailed = LINEERR_OPERATIONFAILED;

// The event 255 payload: kind, two zero bytes, the error (little-endian).
Event ReplyFailed(WORD kind, DWORD error) {
    return Ev(NETWORK_EVENT_REPLY_FAILED, {BYTE(kind), BYTE(kind >> 8), 0, 0, BYTE(error),
                                           BYTE(error >> 8), BYTE(error >> 16), BYTE(error >> 24)});
}

class PlatformFaults : public ParlinkTest {
  protected:
    void SetUp() override {
        ParlinkTest::SetUp();
        StartLine();
    }
    void Fail(const std::string& operation, DWORD error = kFailed) {
        ASSERT_EQ(automation_.SetFault("phone", operation, error, 1), 0u);
    }
    // The calls a case starts from.
    void Offered() {
        ASSERT_EQ(phone_.Incoming(ce::FromUtf8(A)), 0u);
        ASSERT_TRUE(AwaitLineView({"", "", A, NETWORK_STATE_OFFERING}));
    }
    void Rung() {
        Offered();
        ASSERT_EQ(phone_.Ring(), 0u);
        ASSERT_TRUE(AwaitLineView({"", "", A, NETWORK_STATE_RINGING}));
    }
    void Connected() {
        Rung();
        ASSERT_EQ(lib.NetworkAnswerCall(), 0);
        ASSERT_TRUE(AwaitLineView({A, "", "", NETWORK_STATE_CONNECTED}));
    }
    void Held() {
        Connected();
        ASSERT_EQ(lib.NetworkHoldCall(), 0);
        ASSERT_TRUE(AwaitLineView({"", A, "", NETWORK_STATE_ONHOLD}));
    }
    void ActiveAndHeld() {
        Connected();
        ASSERT_EQ(phone_.Incoming(ce::FromUtf8(B)), 0u);
        ASSERT_EQ(phone_.Ring(), 0u);
        ASSERT_TRUE(AwaitLineView({A, "", B, NETWORK_STATE_RINGING}));
        ASSERT_EQ(lib.NetworkAnswerCall(), 0);
        ASSERT_TRUE(AwaitLineView({B, A, "", NETWORK_STATE_CONNECTED}));
    }
};

TEST_F(PlatformFaults, AFailedReplyThatNobodyWaitsForBecomesEvent255) {
    const struct {
        const char* operation;
        std::function<void()> setUp;
        LONG (*ParlinkExports::*act)(void);
        WORD kind;
        LineView after;  // nothing changed
    } cases[] = {
        {"lineAnswer.reply",
         [this] { Rung(); },
         &ParlinkExports::NetworkAnswerCall,
         NETWORK_REQUEST_ANSWER,
         {"", "", A, NETWORK_STATE_RINGING}},
        {"lineHold.reply",
         [this] { Connected(); },
         &ParlinkExports::NetworkHoldCall,
         NETWORK_REQUEST_HOLD,
         {A, "", "", NETWORK_STATE_CONNECTED}},
        {"lineUnhold.reply",
         [this] { Held(); },
         &ParlinkExports::NetworkUnholdCall,
         NETWORK_REQUEST_UNHOLD,
         {"", A, "", NETWORK_STATE_ONHOLD}},
        {"lineSwapHold.reply",
         [this] { ActiveAndHeld(); },
         &ParlinkExports::NetworkSwapCall,
         NETWORK_REQUEST_SWAPHOLD,
         {B, A, "", NETWORK_STATE_CONNECTED}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        c.setUp();
        ClearRecordedEvents();
        Fail(c.operation);
        EXPECT_EQ((lib.*c.act)(), 0);  // accepted
        ASSERT_TRUE(AwaitEvent(ReplyFailed(c.kind, kFailed)))
            << ::testing::PrintToString(RecordedEvents());
        // The ring of the call set up may be delivered after the clear: not what this checks.
        std::vector<Event> seen = RecordedEvents();
        std::erase(seen, Ev(NETWORK_EVENT_RING));
        EXPECT_EQ(seen, std::vector<Event>{ReplyFailed(c.kind, kFailed)});
        EXPECT_TRUE(AwaitLineView(c.after)) << CurrentLineView();
        while (phone_.RemoteHangup() == 0) {  // end what the case set up
        }
        ASSERT_TRUE(AwaitLineView({"", "", "", NETWORK_STATE_IDLE})) << CurrentLineView();
    }
}

TEST_F(PlatformFaults, AFailedDialAndAFailedDropAreReportedToo) {
    Fail("lineMakeCall.reply", LINEERR_CALLUNAVAIL);
    EXPECT_EQ(lib.NetworkDialNumber(ce::FromUtf8(C).c_str()), 0);
    ASSERT_TRUE(AwaitEvents(1));
    EXPECT_EQ(RecordedEvents()[0], ReplyFailed(NETWORK_REQUEST_MAKECALL, LINEERR_CALLUNAVAIL));
    // The call never existed: no slot holds it.
    EXPECT_EQ(CurrentLineView(), (LineView{"", "", "", NETWORK_STATE_IDLE}));

    Offered();
    Fail("lineDrop.reply");
    EXPECT_EQ(lib.NetworkDropCall(15), 0);
    ASSERT_TRUE(AwaitEvents(3));
    EXPECT_EQ(RecordedEvents()[2], ReplyFailed(NETWORK_REQUEST_DROP, kFailed));
    EXPECT_EQ(CurrentLineView(), (LineView{"", "", A, NETWORK_STATE_OFFERING}));
}

// A placed call waits in the active slot for its dialling message; when the network loses it
// before the reply, the failed reply takes it out again.
TEST_F(PlatformFaults, ADialLostBeforeItsReplyLeavesNoCallBehind) {
    ASSERT_EQ(phone_.Set(proto::kPhoneReplyDelay, 0xFFFFFFFF), 0u);
    EXPECT_EQ(lib.NetworkDialNumber(ce::FromUtf8(C).c_str()), 0);
    EXPECT_NE(LineState().activeCall, 0u);
    ASSERT_EQ(phone_.Set(proto::kPhoneRadio, 0), 0u);
    ASSERT_TRUE(AwaitEvents(1));
    ASSERT_EQ(phone_.Set(proto::kPhoneReplyDelay, 5), 0u);
    ASSERT_TRUE(AwaitEvents(2));
    EXPECT_EQ(RecordedEvents(),
              (std::vector<Event>{Ev(NETWORK_EVENT_RADIO, {0}),
                                  ReplyFailed(NETWORK_REQUEST_MAKECALL, LINEERR_RESOURCEUNAVAIL)}));
    EXPECT_EQ(CurrentLineView(), (LineView{"", "", "", NETWORK_STATE_IDLE}));
}

// A refusal at once is the result, logged with the export's line; nothing else is tried.
TEST_F(PlatformFaults, ARefusedHoldStopsTheDialAtOnce) {
    Connected();
    ClearLog();
    Fail("lineHold");
    EXPECT_EQ(lib.NetworkDialNumber(ce::FromUtf8(C).c_str()), static_cast<LONG>(kFailed));
    EXPECT_TRUE(AwaitLogLine("TAPI: NetworkDialNumber - call to lineHold failed: " +
                             std::to_string(static_cast<LONG>(kFailed)) + "."));
    EXPECT_EQ(CurrentLineView(), (LineView{A, "", "", NETWORK_STATE_CONNECTED}));
    EXPECT_EQ(RecordedEvents().size(), 3u);  // incoming, ring, connected: no dialling

    Fail("lineAnswer");
    ASSERT_EQ(phone_.Incoming(ce::FromUtf8(B)), 0u);
    ASSERT_EQ(phone_.Ring(), 0u);
    ASSERT_TRUE(AwaitLineView({A, "", B, NETWORK_STATE_RINGING}));
    EXPECT_EQ(lib.NetworkAnswerCall(), static_cast<LONG>(kFailed));
    EXPECT_TRUE(AwaitLogLine("TAPI: NetworkAnswerCall - call to lineAnswer failed: " +
                             std::to_string(static_cast<LONG>(kFailed)) + "."));
}

// A failed privilege change or digit monitoring is only logged; the events still come.
TEST_F(PlatformFaults, FailedSideStepsAreLoggedAndTheCallGoesOn) {
    Fail("lineSetCallPrivilege");
    Rung();
    EXPECT_TRUE(AwaitLogLine("TAPI: Network - Error calling lineSetCallPrivilege: " +
                             std::to_string(static_cast<LONG>(kFailed)) + "."));
    Fail("lineMonitorDigits");
    ASSERT_EQ(lib.NetworkAnswerCall(), 0);
    ASSERT_TRUE(AwaitLineView({A, "", "", NETWORK_STATE_CONNECTED}));
    EXPECT_TRUE(AwaitLogLine("TAPI: LINEDIGITMODE_DTMF monitor failed."));
    EXPECT_EQ(RecordedEvents(), (std::vector<Event>{CallerIdEvent(0, A), Ev(7), Ev(2, {1})}));
}

// A call whose information cannot be read when it is offered is not followed; its caller id
// message, read without trouble, still reports the caller. It ends without an event.
TEST_F(PlatformFaults, ACallWhoseInformationCannotBeReadIsNotFollowed) {
    Fail("lineGetCallInfo");
    ASSERT_EQ(phone_.Incoming(ce::FromUtf8(A)), 0u);
    EXPECT_TRUE(AwaitLogLine("TAPI: TapiEventCallStateChange, Query for caller id failed."));
    ASSERT_TRUE(AwaitEvents(1));
    EXPECT_EQ(CurrentLineView(), (LineView{"", "", "", NETWORK_STATE_IDLE}));
    ASSERT_EQ(phone_.RemoteHangup(), 0u);
    ASSERT_EQ(phone_.Incoming(ce::FromUtf8(B)), 0u);  // the next call is followed again
    ASSERT_TRUE(AwaitEvents(2));
    EXPECT_EQ(RecordedEvents(), (std::vector<Event>{CallerIdEvent(5, A), CallerIdEvent(0, B)}));
}

}  // namespace
}  // namespace parlinktest
