// The automation client's watch on its server: notices the server sends to every connection
// (a window gone) are not the server's end; the server's end is, however it ends.
#include "automation/automation_client.h"
#include "tests/support/in_process_device.h"

#include <ce/window.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ServerGone, ANoticeIsNotTheEndButTheEndIs) {
    auto device = std::make_unique<handheld::InProcessDevice>();
    ASSERT_TRUE(device->ok()) << device->error();
    handheld::AutomationClient client;
    std::string error;
    ASSERT_TRUE(client.Connect(device->root(), error)) << error;

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"GoneSoon";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    HWND window =
        CreateWindowW(u"GoneSoon", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(DestroyWindow(window));  // every connection learns it, the client's too
    EXPECT_FALSE(client.ServerGone(200));

    device.reset();  // the server stops
    EXPECT_TRUE(client.ServerGone(5000));
}

}  // namespace
