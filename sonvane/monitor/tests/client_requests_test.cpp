// The requests the monitor's window answers: status requests, the settings request, the Today
// item's registration, the window's own messages, and set requests naming items anywhere (or
// nowhere) in the document.
#include "monitor_fixture.h"

#include "client_requests.h"
#include "menu_builder.h"

#include <ce/format.h>
#include <ce/window.h>
#include <ce/wstring.h>

using namespace monitortest;

namespace {

class ClientRequests : public MonitorTest {
  protected:
    // The window handle is null, so no window has to exist. The call returns once the request is
    // handled, so its effects can be checked on the next line.
    static LRESULT Ask(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return MonitorWndProc(nullptr, message, wParam, lParam);
    }
};

TEST_F(ClientRequests, StatusRequestsAnswerTheFlags) {
    EXPECT_EQ(Ask(g_Messages.a2dpGet), 0);
    EXPECT_EQ(Ask(g_Messages.monoGet), 0);
    // Only one flag changes here, so the mono answer that follows shows that the two requests read
    // separate flags.
    A2DP_Status = 1;
    EXPECT_EQ(Ask(g_Messages.a2dpGet), 1);
    EXPECT_EQ(Ask(g_Messages.monoGet), 0);
    MONO_Status = 1;
    EXPECT_EQ(Ask(g_Messages.monoGet), 1);
    const std::vector<std::string> expected = {"--- WM Client->Monitor WM_A2DP_GET(return 0)",
                                               "--- WM Client->Monitor WM_MONO_GET(return 0)",
                                               "--- WM Client->Monitor WM_A2DP_GET(return 1)",
                                               "--- WM Client->Monitor WM_MONO_GET(return 0)",
                                               "--- WM Client->Monitor WM_MONO_GET(return 1)"};
    EXPECT_EQ(TakeLog(), expected);
}

TEST_F(ClientRequests, SettingsRequestRebuildsTheMenuBeforeItAnswers) {
    StandInGrid grid;
    SettingsRecord settings{};
    ResetToDefaults(&settings);
    settings.Switch[Autoanswer] = 1;
    WriteSettings(settings);
    EXPECT_EQ(Ask(g_Messages.settings), 1);
    EXPECT_EQ(grid.TakeNotices(), (std::vector<WPARAM>{1}));
    EXPECT_EQ(CurrentSettings().Switch[Autoanswer], 1);
    // Group 1 lists the switches in the order of Switch, so Autoanswer indexes both.
    RefreshLockGuard guard;
    EXPECT_EQ(g_Shell.groups[1].items[Autoanswer].state, 1);
    EXPECT_EQ(TakeLog().front(), "--- WM Client->Monitor WM_SETTINGs");
}

TEST_F(ClientRequests, TheTodayItemRegistersItsWindowForTheNextRefresh) {
    StandInGrid today(TPLUGIN_WND_CLASS);
    const auto handle = reinterpret_cast<WPARAM>(today.window());
    EXPECT_EQ(Ask(g_Messages.plugSet, handle), 1);
    EXPECT_EQ(TakeLog().front(), ce::ToUtf8(ce::Format(u"--- WM Client->Monitor "
                                                       u"WMM_PLUGINWND_SET [0x%X]",
                                                       handle)));
    // Registering sends no notice by itself; the first one comes with the refresh below.
    EXPECT_TRUE(today.TakeNotices().empty());
    RefreshContent();
    EXPECT_EQ(today.TakeNotices(), (std::vector<WPARAM>{1}));

    // A handle that names no window makes the notice go nowhere.
    EXPECT_EQ(Ask(g_Messages.plugSet, 0x7FFFFF01), 1);
    RefreshContent();
    EXPECT_TRUE(today.TakeNotices().empty());
}

TEST_F(ClientRequests, OtherMessagesGoToTheDefaultProcedure) {
    const UINT unlisted = RegisterWindowMessageW(u"Sonvane.UNKNOWN");
    ASSERT_NE(unlisted, 0u);
    EXPECT_EQ(Ask(unlisted, 1, 2), 0);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ClientRequests, DestroyingTheWindowEndsTheMonitor) {
    EXPECT_EQ(Ask(WM_DESTROY), 0);
    EXPECT_EQ(g_Monitor.quit.load(), 1);
    MSG msg{};
    // The quit message lands in this thread's queue because the window procedure ran here.
    // PM_REMOVE takes it out, so it cannot end a message loop that runs later on the thread.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 0);
}

TEST_F(ClientRequests, ASetRequestNamesTheDeviceAndServiceOfItsItem) {
    PairDevice(u"00A0C61E2F3B", u"Stereo Headset", COD_HEADSET,
               {{HANDSFREE_ID, u"Handsfree"}, {AUDIO_SINK_ID, u"Stereo"}});
    RefreshContent();
    TakeLog();
    // The three fixed groups are 0 to 2, so the first paired device is group 3, and item 1 is its
    // second service.
    HandleSetRequest(true, 1, MakeServiceItemParam(3, 1));
    const std::vector<std::string> log = TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(),
              "\n--- WM Client->Monitor WM_A2DP_SET(1), item=(3,1)\nDevice:[Stereo Headset] "
              "Address:[00A0C61E2F3B] Service:[Stereo]");
}

// Indexes come from another process: whatever they are, the request reads nothing outside the
// document, and indexes outside it name nothing.
TEST_F(ClientRequests, SetRequestsWithAnyIndexesNameOnlyWhatIsInTheDocument) {
    RefreshContent();
    // Groups 0 to 9 and items 0 to 18 exist even when unused, so (9,18) is inside with an empty
    // name, while (10,0) and (0,19) are each one step too far. The group is the low 16 bits and
    // the item the next 16: -1 gives 0xFFFF for both, and 0x7FFFFFFF00030001 gives group 1, item
    // 3, its upper half being ignored.
    const struct {
        LPARAM lParam;
        int group, item;
        const char* device;
        bool outside;
    } cases[] = {
        {MakeServiceItemParam(0, 0), 0, 0, "text S01", false},
        {MakeServiceItemParam(9, 18), 9, 18, "", false},
        {MakeServiceItemParam(10, 0), 10, 0, "", true},
        {MakeServiceItemParam(0, 19), 0, 19, "", true},
        {MakeServiceItemParam(0xFFFF, 0xFFFF), 0xFFFF, 0xFFFF, "", true},
        {-1, 0xFFFF, 0xFFFF, "", true},
        {static_cast<LPARAM>(0x7FFFFFFF00030001), 1, 3, "text S05", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lParam);
        TakeLog();
        HandleSetRequest(false, 0, c.lParam);
        const std::vector<std::string> log = TakeLog();
        ASSERT_GE(log.size(), 2u);
        const std::string device = "Device:[" + std::string(c.device) + "]";
        EXPECT_NE(log[0].find("item=(" + std::to_string(c.group) + "," + std::to_string(c.item) +
                              ")\n" + device),
                  std::string::npos)
            << log[0];
        const std::string outside = "ERR: item (" + std::to_string(c.group) + "," +
                                    std::to_string(c.item) + ") is outside the menu.";
        EXPECT_EQ(log[1] == outside, c.outside) << log[1];
    }
}

}  // namespace
