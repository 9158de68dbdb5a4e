// What the library does with calls it should not get: exports before the line is started, null
// and over-long arguments, and a callback that calls the library from inside an event.
#include "parlink_fixture.h"

#include <atomic>

namespace parlinktest {
namespace {

using BadInput = ParlinkTest;

// Every export before NetworkInit: a defined refusal, nothing started, nothing queued.
TEST_F(BadInput, ExportsBeforeStartUpRefuseWithDefinedResults) {
    const LONG lineRefused = static_cast<LONG>(LINEERR_INVALLINEHANDLE);
    const LONG callRefused = static_cast<LONG>(LINEERR_INVALCALLHANDLE);
    DWORD value = 77;
    WCHAR text[40] = u"untouched";
    const struct {
        const char* what;
        LONG result;
        LONG expected;
    } cases[] = {
        {"NetworkDialNumber", lib.NetworkDialNumber(u"+15557777"), ERROR_BAD_FORMAT},
        {"NetworkDialData", lib.NetworkDialData(u"+15557777"), ERROR_BAD_FORMAT},
        {"NetworkAnswerCall", lib.NetworkAnswerCall(), ERROR_NOT_READY},
        {"NetworkHoldCall", lib.NetworkHoldCall(), ERROR_NOT_READY},
        {"NetworkUnholdCall", lib.NetworkUnholdCall(), ERROR_NOT_READY},
        {"NetworkSwapCall", lib.NetworkSwapCall(), ERROR_NOT_READY},
        {"NetworkDropCall", lib.NetworkDropCall(15), ERROR_NOT_READY},
        {"NetworkDropSwapCall", lib.NetworkDropSwapCall(), ERROR_NOT_READY},
        {"NetworkTransmitDTMF", lib.NetworkTransmitDTMF(u"1"), ERROR_NOT_READY},
        {"NetworkTransferCall", lib.NetworkTransferCall(u"+15557777"), callRefused},
        {"NetworkRedirectCall", lib.NetworkRedirectCall(u"+15557777"), callRefused},
        {"GetRadioStatus", lib.GetRadioStatus(&value), lineRefused},
        {"SetRadioStatus", lib.SetRadioStatus(1), lineRefused},
        {"GetMuteStatus", lib.GetMuteStatus(&value), lineRefused},
        {"SetMuteStatus", lib.SetMuteStatus(1), lineRefused},
        {"SetRegisterStatus", lib.SetRegisterStatus(1), lineRefused},
        {"GetNetworkOperator", lib.GetNetworkOperator(text), lineRefused},
        {"GetGeneralInfo", lib.GetGeneralInfo(0, text, 40), lineRefused},
        {"SendData", lib.SendData(reinterpret_cast<const BYTE*>("x"), 1, nullptr), FALSE},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    EXPECT_EQ(value, 77u);      // written only on success
    EXPECT_EQ(text[0], u'\0');  // the operator's name is emptied on failure...
    EXPECT_EQ(text[1], u'n');   // ...and general information left alone
    DWORD signal = 77;
    DWORD registration = 77;
    EXPECT_EQ(lib.GetNetworkSignal(&signal), lineRefused);
    EXPECT_EQ(lib.GetRegisterStatus(&registration), lineRefused);
    EXPECT_EQ(signal, 0u);  // these two report 0 on failure
    EXPECT_EQ(registration, 0u);
    EXPECT_EQ(CallSlots(), 0u);
    DWORD code = 9;
    BYTE buffer[NETWORK_EVENT_POLL_BUFFER_BYTES];
    DWORD size = 9;
    EXPECT_EQ(lib.CheckNetworkEvent(&code, buffer, &size), -1);
}

TEST_F(BadInput, NullAndOverLongArgumentsAreRefusedOrCut) {
    StartLine();
    EXPECT_EQ(lib.NetworkDialNumber(nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(lib.NetworkDialData(nullptr), ERROR_INVALID_PARAMETER);
    const std::u16string longNumber(5000, u'5');
    EXPECT_EQ(lib.NetworkDialNumber(longNumber.c_str()), static_cast<LONG>(LINEERR_INVALADDRESS));
    EXPECT_LT(lib.NetworkTransferCall(nullptr), 0);
    EXPECT_LT(lib.NetworkRedirectCall(longNumber.c_str()), 0);
    EXPECT_EQ(lib.NetworkGetCallState(nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(lib.GetRadioStatus(nullptr), 0);  // nothing to write the answer to
    EXPECT_EQ(lib.GetGeneralInfo(0, nullptr, 10), 0);
    EXPECT_EQ(lib.CheckNetworkEvent(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(lib.SendData(nullptr, 10, nullptr), FALSE);
    EXPECT_EQ(CallSlots(), 0u);
}

using CallbackCallsTheLibrary = ParlinkTest;

// The monitor answers on a ring from inside the event, as its automatic answer does.
TEST_F(CallbackCallsTheLibrary, AnsweringFromTheRingEvent) {
    StartLine();
    std::atomic<LONG> answered{-1};
    DuringEvent([&](const Event& event) {
        if (event.code == NETWORK_EVENT_RING) answered = lib.NetworkAnswerCall();
    });
    ASSERT_EQ(phone_.Incoming(u"+15551234"), 0u);
    ASSERT_EQ(phone_.Ring(), 0u);
    ASSERT_TRUE(AwaitEvents(3));
    EXPECT_EQ(answered.load(), 0);
    EXPECT_EQ(RecordedEvents(), (std::vector<Event>{CallerIdEvent(0, "+15551234"), Ev(7),
                                                    Ev(NETWORK_EVENT_CONNECTED, {1})}));
    EXPECT_TRUE(AwaitCallState(NETWORK_CALL_ACTIVE, NETWORK_STATE_CONNECTED));
}

// The monitor rejects from inside the incoming event.
TEST_F(CallbackCallsTheLibrary, DroppingFromTheIncomingEvent) {
    StartLine();
    std::atomic<LONG> dropped{-1};
    DuringEvent([&](const Event& event) {
        if (event.code == NETWORK_EVENT_INCOMING) dropped = lib.NetworkDropCall(15);
    });
    ASSERT_EQ(phone_.Incoming(u"+15551234"), 0u);
    ASSERT_TRUE(AwaitEvents(2));
    EXPECT_EQ(dropped.load(), 0);
    EXPECT_EQ(RecordedEvents()[1], Ev(NETWORK_EVENT_DISCONNECTED, {0}));
    EXPECT_TRUE(AwaitCallState(0, NETWORK_STATE_IDLE));
}

// A blocking wait on the event thread cannot be answered by that thread: it times out; and a
// teardown from inside the callback is refused instead of waiting for itself.
TEST_F(CallbackCallsTheLibrary, BlockingWaitsTimeOutAndTeardownIsRefused) {
    ParlinkTiming timing = TestTiming();
    timing.blockingTimeoutMs = 30;
    SetTiming(timing);
    StartLine();
    std::atomic<LONG> swapped{-1};
    std::atomic<LONG> stopped{-1};
    DuringEvent([&](const Event& event) {
        // A waiting call while one is connected: the swap puts the first on hold and waits.
        if (event.code == NETWORK_EVENT_INCOMING && event.payload[1] == '2') {
            swapped = lib.NetworkSwapCall();
            stopped = lib.NetworkDeinit();
        }
    });
    ASSERT_EQ(phone_.Incoming(u"+15551234"), 0u);
    ASSERT_EQ(phone_.Ring(), 0u);
    ASSERT_TRUE(AwaitCallState(NETWORK_CALL_OFFERING, NETWORK_STATE_RINGING));
    ASSERT_EQ(lib.NetworkAnswerCall(), 0);
    ASSERT_TRUE(AwaitCallState(NETWORK_CALL_ACTIVE, NETWORK_STATE_CONNECTED));
    ASSERT_EQ(phone_.Incoming(u"+25552222"), 0u);
    ASSERT_TRUE(AwaitEvents(4));
    EXPECT_EQ(stopped.load(), ERROR_NOT_READY);
    // The hold timed out, so the line was still connected and the answer was refused.
    EXPECT_EQ(swapped.load(), ERROR_NOT_READY);
    const std::string log = LogText();
    EXPECT_NE(log.find("TAPI: NetworkSwapCall - call to ActiveCallToHoldBlocking failed: 1460."),
              std::string::npos)
        << log;
    // The hold itself went through once the event thread was free again; the line still works.
    DuringEvent(nullptr);
    ASSERT_TRUE(AwaitCallState(NETWORK_CALL_HELD | NETWORK_CALL_OFFERING, NETWORK_STATE_ONHOLD));
    EXPECT_EQ(lib.NetworkDropCall(15), 0);
    EXPECT_TRUE(AwaitCallState(0, NETWORK_STATE_IDLE));
}

}  // namespace
}  // namespace parlinktest
