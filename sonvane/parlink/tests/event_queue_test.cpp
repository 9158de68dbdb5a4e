// The event queue beside the callback: 30 events kept, the oldest pushed out, payloads of 1024
// bytes delivered but not kept, polling, the ring's empty payload, and changing the callback.
#include "parlink_fixture.h"

#include <cstring>

namespace parlinktest {
namespace {

class EventQueue : public ParlinkTest {
  protected:
    // Every queued event, oldest first.
    std::vector<Event> Poll() {
        std::vector<Event> events;
        for (;;) {
            DWORD code = 0xDEAD;
            DWORD size = 0xDEAD;
            BYTE buffer[NETWORK_EVENT_POLL_BUFFER_BYTES];
            if (lib.CheckNetworkEvent(&code, buffer, &size) != 0) {
                EXPECT_EQ(code, 0u);
                EXPECT_EQ(size, 0u);
                return events;
            }
            events.push_back(Event{code, std::vector<BYTE>(buffer, buffer + size)});
        }
    }
    // A connected outgoing call: events 1 and 2.
    void Connect() {
        ASSERT_EQ(lib.NetworkDialNumber(u"+15557777"), 0);
        ASSERT_TRUE(AwaitCallState(NETWORK_CALL_OFFERING, NETWORK_STATE_OFFERING));
        ASSERT_EQ(phone_.RemoteAnswer(), 0u);
        ASSERT_TRUE(AwaitCallState(NETWORK_CALL_ACTIVE, NETWORK_STATE_CONNECTED));
    }
};

TEST_F(EventQueue, AnEmptyQueueAnswersMinusOneAndLeavesTheBufferAlone) {
    DWORD code = 5;
    DWORD size = 5;
    BYTE buffer[NETWORK_EVENT_POLL_BUFFER_BYTES];
    std::memset(buffer, 0xAB, sizeof(buffer));
    EXPECT_EQ(lib.CheckNetworkEvent(&code, buffer, &size), -1);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(buffer[0], 0xAB);
}

// 31 events without a poll: the queue keeps the last 30.
TEST_F(EventQueue, KeepsTheNewestThirty) {
    StartLine();
    Connect();
    ASSERT_EQ(phone_.RemoteDigits(u"0123456789012345678901234567"), 0u);  // 28 digits
    ASSERT_TRUE(AwaitEvents(30));
    ASSERT_EQ(phone_.RemoteDigits(u"#"), 0u);
    ASSERT_TRUE(AwaitEvents(31));
    std::vector<Event> expected = RecordedEvents();
    ASSERT_EQ(expected.size(), 31u);
    EXPECT_EQ(expected[0], Ev(NETWORK_EVENT_OUTGOING, {1}));
    expected.erase(expected.begin());
    EXPECT_EQ(Poll(), expected);
    const std::string log = LogText();
    EXPECT_NE(log.find("] RemoveFirst/events=29\n"), std::string::npos);
    EXPECT_NE(log.find("] PushEvent 8/events=30\n"), std::string::npos);
}

// Events are queued whether or not a callback is registered; registering one later does not
// replay them, and a replaced callback gets only what comes after.
TEST_F(EventQueue, TheCallbackSeesOnlyWhatComesWhileItIsRegistered) {
    ASSERT_EQ(lib.NetworkInit(nullptr, 0), 0);
    ASSERT_EQ(phone_.Incoming(u"+15551234"), 0u);
    // Delivered, to nobody.
    ASSERT_TRUE(AwaitLogLine("NetworkEvent [0], size=10, callback_ptr = 0, QUEUE_Events=1"));
    lib.SetNetworkEventCallback(RecordEvent);
    ASSERT_EQ(phone_.Ring(), 0u);
    ASSERT_TRUE(AwaitEvents(1));
    lib.SetNetworkEventCallback(nullptr);
    ASSERT_EQ(phone_.RemoteHangup(), 0u);
    ASSERT_TRUE(AwaitCallState(0, NETWORK_STATE_IDLE));
    EXPECT_EQ(RecordedEvents(), std::vector<Event>{Ev(NETWORK_EVENT_RING)});
    EXPECT_EQ(Poll(), (std::vector<Event>{CallerIdEvent(0, "+15551234"), Ev(NETWORK_EVENT_RING),
                                          Ev(NETWORK_EVENT_REJECTED, {1})}));
    const std::string log = LogText();
    EXPECT_NE(log.find("] SetNetworkEventCallback Callback=0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] PopEvent 7/psize=0\n"), std::string::npos);
}

// Two rings close together raise one event; one 3.5 s after the reported ring raises another.
// Both set the state to ringing.
TEST_F(EventQueue, RingsAreReportedAtMostOncePer3500Milliseconds) {
    StartLine();
    ASSERT_EQ(phone_.Incoming(u"+15551234"), 0u);
    SetTicks(10000);
    ASSERT_EQ(phone_.Ring(), 0u);
    ASSERT_TRUE(AwaitEvents(2));
    SetTicks(12000);
    ASSERT_EQ(phone_.Ring(), 0u);
    SetTicks(13499);
    ASSERT_EQ(phone_.Ring(), 0u);
    SetTicks(13500);
    ASSERT_EQ(phone_.Ring(), 0u);
    ASSERT_TRUE(AwaitEvents(3));
    ASSERT_EQ(phone_.RemoteHangup(), 0u);
    ASSERT_TRUE(AwaitEvents(4));
    EXPECT_EQ(RecordedEvents(), (std::vector<Event>{CallerIdEvent(0, "+15551234"), Ev(7), Ev(7),
                                                    Ev(NETWORK_EVENT_REJECTED, {1})}));
    size_t rings = 0;
    for (const std::string& line : LogLines()) rings += line == "TAPI: NetworkEvent - RING.";
    EXPECT_EQ(rings, 4u);
}

// Bytes from the data port of a connected call arrive as event 13 in chunks of at most 1024;
// a chunk of 1024 reaches the callback but is not queued, one of 1023 is.
TEST_F(EventQueue, DataEventsOf1023BytesAreQueuedAndOf1024AreNot) {
    StartLine();
    Connect();
    ASSERT_TRUE(Poll().size() == 2);  // events 1 and 2
    const std::string full(1024, 'F');
    const std::string almost(1023, 'a');
    ASSERT_EQ(phone_.DataSend(full), 0u);
    ASSERT_TRUE(AwaitEvents(3));
    ASSERT_EQ(phone_.DataSend(almost), 0u);
    ASSERT_TRUE(AwaitEvents(4));
    const std::vector<Event> events = RecordedEvents();
    EXPECT_EQ(events[2], Ev(NETWORK_EVENT_DATA, std::vector<BYTE>(full.begin(), full.end())));
    EXPECT_EQ(events[3], Ev(NETWORK_EVENT_DATA, std::vector<BYTE>(almost.begin(), almost.end())));
    EXPECT_EQ(Poll(), std::vector<Event>{events[3]});
}

}  // namespace
}  // namespace parlinktest
