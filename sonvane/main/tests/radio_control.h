// The device's Bluetooth radio as the tests of `main` arrange and read it: its mode through the
// platform's own calls, and a failure of every switch armed through the device's automation side,
// as a radio that cannot be reached would behave.
#pragma once

#include "automation/automation_client.h"

#include <ce/bluetooth.h>

#include <gtest/gtest.h>

#include <string>

namespace maintest {

class RadioControl {
  public:
    explicit RadioControl(const std::string& deviceRoot) {
        std::string error;
        EXPECT_TRUE(client_.Connect(deviceRoot, error)) << error;
    }

    // Every switch of the radio's mode fails with `error` until Clear.
    void FailWith(uint32_t error) { Arm(error); }
    void Clear() { Arm(0); }

    // The mode the device keeps; 0xFFFFFFFF when it cannot be read.
    static DWORD Mode() {
        DWORD mode = 0xFFFFFFFF;
        EXPECT_EQ(BthGetMode(&mode), ERROR_SUCCESS);
        return mode;
    }

  private:
    void Arm(uint32_t error) {
        ASSERT_EQ(
            error == 0 ? client_.ClearFaults("bt") : client_.SetFault("bt", "radio", error, 0), 0u);
    }

    handheld::AutomationClient client_;
};

}  // namespace maintest
