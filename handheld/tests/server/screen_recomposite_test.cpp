// The server composites the screen again only when something it shows changed: here the
// minute of its clock (injected), while requests that change nothing leave the frame alone.
#include "automation/automation_client.h"
#include "server/device_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(ScreenRecomposite, OnlyANewMinuteOrAChangeMakesANewFrame) {
    std::string pattern = (fs::temp_directory_path() / "recomposite-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string root = pattern;

    // Noon of an arbitrary day, moved by the test only.
    static std::atomic<int64_t> seconds{1'700'000'000};
    handheld::DeviceServer server(root, 240, 320);
    server.SetClock(
        [] { return std::chrono::system_clock::time_point(std::chrono::seconds(seconds.load())); });
    std::string error;
    ASSERT_TRUE(server.Listen(error)) << error;
    std::thread runner([&] { server.Run(); });

    {
        handheld::AutomationClient client;
        ASSERT_TRUE(client.Connect(root, error)) << error;
        auto frameNow = [&] {
            handheld::ScreenMapping screen;
            EXPECT_TRUE(client.MapScreen(screen, error)) << error;
            return screen.mapped() ? screen.header().frame.load() : 0;
        };
        uint64_t first = frameNow();
        ASSERT_GE(first, 1u);

        ASSERT_NE(client.RegisterMessage(u"changes.nothing"), 0u);
        EXPECT_EQ(frameNow(), first);

        seconds += 5;  // the same minute (the start is 20 seconds into one)
        EXPECT_EQ(frameNow(), first);

        seconds += 60;
        EXPECT_EQ(frameNow(), first + 1);
        EXPECT_EQ(frameNow(), first + 1);
    }
    server.Stop();
    runner.join();
    fs::remove_all(root);
}

}  // namespace
