// Blocking requests: a wait for a reply that never comes in time (1460, and the late reply found
// by nobody), and NetworkDeinit waiting until a blocked caller has come back.
#include "parlink_fixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace parlinktest {
namespace {

constexpr uint32_t kWithheld = 0xFFFFFFFF;
constexpr uint32_t kPromptly = 5;

class BlockingWait : public ParlinkTest {
  protected:
    // Starts the line with this blocking time-out and sets up an active and a held call.
    void StartWithTwoCalls(DWORD blockingTimeoutMs) {
        ParlinkTiming timing = TestTiming();
        timing.blockingTimeoutMs = blockingTimeoutMs;
        SetTiming(timing);
        StartLine();
        ASSERT_EQ(phone_.Incoming(u"+15551234"), 0u);
        ASSERT_EQ(phone_.Ring(), 0u);
        ASSERT_TRUE(AwaitCallState(NETWORK_CALL_OFFERING, NETWORK_STATE_RINGING));
        ASSERT_EQ(lib.NetworkAnswerCall(), 0);
        ASSERT_TRUE(AwaitCallState(NETWORK_CALL_ACTIVE, NETWORK_STATE_CONNECTED));
        ASSERT_EQ(phone_.Incoming(u"+15552222"), 0u);
        ASSERT_EQ(phone_.Ring(), 0u);
        ASSERT_TRUE(
            AwaitCallState(NETWORK_CALL_ACTIVE | NETWORK_CALL_OFFERING, NETWORK_STATE_RINGING));
        ASSERT_EQ(lib.NetworkAnswerCall(), 0);
        ASSERT_TRUE(
            AwaitCallState(NETWORK_CALL_ACTIVE | NETWORK_CALL_HELD, NETWORK_STATE_CONNECTED));
        ClearLog();
        ClearRecordedEvents();
    }
};

TEST_F(BlockingWait, AReplyThatComesTooLateGives1460AndIsLoggedAsForNoCall) {
    StartWithTwoCalls(50);
    ASSERT_EQ(phone_.Set(proto::kPhoneReplyDelay, kWithheld), 0u);
    EXPECT_EQ(lib.NetworkDropCall(NETWORK_DROP_CURRENT | NETWORK_DROP_HELD), ERROR_TIMEOUT);
    EXPECT_TRUE(AwaitLogLine("TAPI: NetworkDropCall - call to BlockingTapiCall failed: 1460."));
    // Nothing was resumed: both calls are still there.
    EXPECT_EQ(CallSlots(), DWORD{NETWORK_CALL_ACTIVE | NETWORK_CALL_HELD});

    // The withheld reply arrives: the call ends as the network says, and the reply finds no
    // record any more.
    ASSERT_EQ(phone_.Set(proto::kPhoneReplyDelay, kPromptly), 0u);
    ASSERT_TRUE(AwaitEvents(1));
    EXPECT_EQ(RecordedEvents()[0], Ev(NETWORK_EVENT_DISCONNECTED, {1}));
    EXPECT_TRUE(AwaitLogLine("TAPI: Network - TapiEventLineReply: Reply for non-existent call."));
    EXPECT_TRUE(AwaitCallState(NETWORK_CALL_HELD, NETWORK_STATE_ONHOLD));
}

TEST_F(BlockingWait, NetworkDeinitWaitsForABlockedCallerToComeBack) {
    StartWithTwoCalls(300);
    ASSERT_EQ(phone_.Set(proto::kPhoneReplyDelay, kWithheld), 0u);
    LONG dropped = 0;
    std::thread caller([&] { dropped = lib.NetworkDropCall(NETWORK_DROP_CURRENT); });
    // The drop has reached the modem: the caller waits for its reply, outside the lock.
    proto::PhoneState state{};
    while (phone_.State(state) && state.pendingRequests == 0) std::this_thread::yield();
    EXPECT_EQ(lib.NetworkDeinit(), 0);
    caller.join();
    EXPECT_EQ(dropped, ERROR_TIMEOUT);

    const std::vector<std::string> lines = LogLines();
    auto find = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    const auto sleeping = "TAPI: Sleeping while Tapi Network Component ref count is still active.";
    const auto firstSleep = find(sleeping);
    const auto timedOut = find("TAPI: NetworkDropCall - call to BlockingTapiCall failed: 1460.");
    ASSERT_LT(firstSleep, static_cast<long>(lines.size())) << testing::PrintToString(lines);
    EXPECT_LT(find("TAPI: ++NetworkDeinit"), find("TAPI: --TapiEventThread"));
    EXPECT_LT(find("TAPI: --TapiEventThread"), firstSleep);
    EXPECT_LT(firstSleep, timedOut);
    EXPECT_LT(timedOut, find("TAPI: --NetworkDeinit"));
}

}  // namespace
}  // namespace parlinktest
