// Shared pieces of the control tests: an in-process device, a host window that records the
// WM_NOTIFY and WM_COMMAND messages its controls send, and a fake tick clock.
#pragma once

#include "tests/support/in_process_device.h"

#include <ce/controls.h>
#include <ce/handheld.h>
#include <ce/window.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace controlstest {

// One notification as the host saw it, with the item it named (itemNew) and the action.
struct Notice {
    UINT code;
    UINT action;
    HTREEITEM item;
    bool operator==(const Notice&) const = default;
};

std::vector<Notice>& Notices();
std::vector<WPARAM>& Commands();
// Called for every WM_NOTIFY before it is recorded; its result is the host's answer.
std::function<LRESULT(const NMHDR&)>& NotifyHandler();

void SetTicks(DWORD ticks);

class ControlTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    HWND host_ = nullptr;
    handheld::InProcessDevice device_;
};

}  // namespace controlstest
