// The device's one fault plan: faults armed by area and operation, counted or lasting, cleared
// by operation, area or whole; and the same plan reached from both ends of a running device (the
// automation endpoint arms, a platform function inside a program takes).
#include "server/fault_plan.h"

#include "client/server_link/injected_fault.h"
#include "automation/automation_client.h"
#include "tests/support/in_process_device.h"

#include <ce/types.h>

#include <gtest/gtest.h>

namespace {

using handheld::FaultPlan;

// The count of 2 is spent only by a Take that matches both area and operation. The two misses
// leave CallsLeft at 2, the two hits return ERROR_BUSY, and the third returns 0. A used-up fault
// reads as 0 from ErrorOf too, just like one never armed.
TEST(FaultPlan, ACountedFaultFailsThatManyCallsOfItsOperationOnly) {
    FaultPlan plan;
    plan.Arm("phone", "hold", ERROR_BUSY, 2);
    EXPECT_EQ(plan.Take("phone", "dial"), 0u);  // another operation of the area
    EXPECT_EQ(plan.Take("bt", "hold"), 0u);     // the same word in another area
    EXPECT_EQ(plan.CallsLeft("phone", "hold"), 2u);
    EXPECT_EQ(plan.Take("phone", "hold"), static_cast<uint32_t>(ERROR_BUSY));
    EXPECT_EQ(plan.Take("phone", "hold"), static_cast<uint32_t>(ERROR_BUSY));
    EXPECT_EQ(plan.Take("phone", "hold"), 0u);
    EXPECT_EQ(plan.ErrorOf("phone", "hold"), 0u);
}

// A count of 0 means no limit, not zero calls: the same error comes back on four takes in a row.
TEST(FaultPlan, AnUncountedFaultLastsUntilClearedAndArmingAgainReplacesIt) {
    FaultPlan plan;
    plan.Arm("bt", "radio", ERROR_GEN_FAILURE, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(plan.Take("bt", "radio"), static_cast<uint32_t>(ERROR_GEN_FAILURE)) << i;
    // The new arming replaces error and count together. If the lasting fault stayed beneath it,
    // the last Take would give ERROR_GEN_FAILURE again instead of 0.
    plan.Arm("bt", "radio", ERROR_TIMEOUT, 1);
    EXPECT_EQ(plan.Take("bt", "radio"), static_cast<uint32_t>(ERROR_TIMEOUT));
    EXPECT_EQ(plan.Take("bt", "radio"), 0u);
}

TEST(FaultPlan, ClearingTakesAnOperationAnAreaOrEverything) {
    FaultPlan plan;
    // All three faults are lasting, so a 0 from ErrorOf below can only come from clearing, never
    // from a count that ran out.
    auto armAll = [&plan] {
        plan.Arm("bt", "radio", ERROR_NOT_READY, 0);
        plan.Arm("bt", "connect", ERROR_TIMEOUT, 0);
        plan.Arm("phone", "hold", ERROR_BUSY, 0);
    };
    armAll();
    plan.Arm("bt", "radio", 0, 5);  // error 0 clears the one operation
    EXPECT_EQ(plan.ErrorOf("bt", "radio"), 0u);
    EXPECT_NE(plan.ErrorOf("bt", "connect"), 0u);
    plan.Clear("bt");
    EXPECT_EQ(plan.ErrorOf("bt", "connect"), 0u);
    EXPECT_NE(plan.ErrorOf("phone", "hold"), 0u);
    // Only phone/hold is still armed here; without arming again, the last Clear would be tried on
    // a single fault.
    armAll();
    plan.Clear("");
    for (auto [area, operation] :
         {std::pair{"bt", "radio"}, std::pair{"bt", "connect"}, std::pair{"phone", "hold"}}) {
        EXPECT_EQ(plan.ErrorOf(area, operation), 0u);
    }
}

class FaultPlanOnDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        std::string error;
        ASSERT_TRUE(automation_.Connect(device_.root(), error)) << error;
    }
    // Declared before the client, so the client is destroyed first, while its device still exists.
    handheld::InProcessDevice device_;
    handheld::AutomationClient automation_;
};

TEST_F(FaultPlanOnDevice, APlatformFunctionTakesTheFaultArmedFromOutside) {
    EXPECT_EQ(ce::TakeInjectedFault("com", "CoInitializeEx"), 0u);
    ASSERT_EQ(automation_.SetFault("com", "CoInitializeEx", ERROR_NOT_READY, 2), 0u);
    // A marker value: the injected error must arrive as the return value alone, and GetLastError
    // must still give 1234 afterwards.
    SetLastError(1234);
    EXPECT_EQ(ce::TakeInjectedFault("com", "CoInitializeEx"),
              static_cast<uint32_t>(ERROR_NOT_READY));
    EXPECT_EQ(GetLastError(), 1234u);  // the caller's last error stays
    EXPECT_EQ(ce::TakeInjectedFault("com", "CoInitializeEx"),
              static_cast<uint32_t>(ERROR_NOT_READY));
    EXPECT_EQ(ce::TakeInjectedFault("com", "CoInitializeEx"), 0u);

    // Armed without a limit, so the 0 that follows proves the clearing and not a spent count.
    ASSERT_EQ(automation_.SetFault("com", "CoInitializeEx", ERROR_BUSY, 0), 0u);
    ASSERT_EQ(automation_.ClearFaults(""), 0u);
    EXPECT_EQ(ce::TakeInjectedFault("com", "CoInitializeEx"), 0u);
}

TEST_F(FaultPlanOnDevice, OnlyTheAutomationEndpointArmsAndAFaultNeedsAName) {
    handheld::AutomationClient program;
    std::string error;
    ASSERT_TRUE(program.ConnectAsProgram(device_.root(), u"\\Windows\\intruder.exe", error))
        << error;
    EXPECT_EQ(program.SetFault("com", "CoInitializeEx", ERROR_BUSY, 0),
              static_cast<uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(program.ClearFaults(""), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
    // Sent on the connection that may arm, so the refusal is about the empty name and not about
    // access.
    EXPECT_EQ(automation_.SetFault("com", "", ERROR_BUSY, 0),
              static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(automation_.SetFault("", "CoInitializeEx", ERROR_BUSY, 0),
              static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
    // A refused request must leave the plan as it was: none of the attempts above armed this
    // operation.
    EXPECT_EQ(ce::TakeInjectedFault("com", "CoInitializeEx"), 0u);
}

}  // namespace
