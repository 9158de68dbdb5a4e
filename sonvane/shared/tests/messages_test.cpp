// The parameters of the stereo and mono set requests.
#include "messages.h"

#include <gtest/gtest.h>

namespace {

// Checks how a group and an item are packed into one message parameter and unpacked again, and
// which request value counts as on.
TEST(ServiceItemParam, GroupInTheLowAndItemInTheHighHalf) {
    // 3 + (1 << 16) is 65539; the last case fills all 32 bits and must come back as 65535 twice,
    // not as -1.
    const struct {
        int group, item;
        LPARAM lParam;
    } cases[] = {{3, 1, 65539}, {0, 0, 0}, {9, 18, 9 | (18 << 16)}, {0xFFFF, 0xFFFF, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        EXPECT_EQ(MakeServiceItemParam(c.group, c.item), c.lParam);
        EXPECT_EQ(ServiceGroupOf(c.lParam), c.group);
        EXPECT_EQ(ServiceItemOf(c.lParam), c.item);
    }
}

TEST(ServiceItemParam, OnlyOneSwitchesOn) {
    EXPECT_TRUE(RequestSwitchesOn(1));
    EXPECT_FALSE(RequestSwitchesOn(0));
    EXPECT_FALSE(RequestSwitchesOn(2));
    EXPECT_FALSE(RequestSwitchesOn(-1));
}

}  // namespace
