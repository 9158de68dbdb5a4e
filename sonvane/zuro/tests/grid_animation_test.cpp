// The pulse values tick by tick, and the transition frames: their rectangles, what they draw,
// their pauses, and when snapshots are taken.
#include "zuro_fixture.h"

#include "grid_layout.h"
#include "grid_paint.h"
#include "grid_pulse.h"
#include "grid_theme.h"
#include "grid_transition.h"

#include <messages.h>

namespace zurotest {
namespace {

class Pulse : public ZuroTest {
  protected:
    void SetUp() override {
        ZuroTest::SetUp();
        g_Theme.animations = 1;
    }
    std::vector<int> Ticks(int count) {
        std::vector<int> values;
        for (int i = 0; i < count; ++i) {
            PulseTick();
            values.push_back(g_Pulse.fade);
        }
        return values;
    }
    // The grid window over `groups` groups, each with the picture 000.gif (its normal and its
    // highlighted form differ), and the document given to it.
    void CreateGridWithPictures(int groups = 9) {
        ASSERT_TRUE(WriteStripGif(ItemsFolder() + "/000.gif", 48,
                                  {[](int, int) -> COLORREF { return 0x000000FF; },
                                   [](int, int) -> COLORREF { return 0x00FF0000; },
                                   [](int, int) -> COLORREF { return 0x0000FF00; },
                                   [](int, int) -> COLORREF { return 0x00FF0000; }}));
        document_ = MakeDocument(groups, 0);
        for (ShellGroup& g : document_->groups) g.icon = 0;
        ASSERT_NE(CreateGrid(), nullptr);
        Zuro_CreateShell(document_.get());
    }
    // Lets the window's loop run for as long as its timer does, as GetMessageW would: each
    // period the clock moves on, a due WM_TIMER is dispatched and the window painted. The fade
    // after each tick; at most 20, so a timer that never stops shows as 20 values.
    std::vector<int> FadesWhileTheTimerRuns() {
        std::vector<int> values;
        MSG msg;
        while (values.size() < 20) {
            SetNow(Now() + PULSE_PERIOD_MS);
            if (!PeekMessageW(&msg, grid_, WM_TIMER, WM_TIMER, PM_REMOVE)) break;
            DispatchMessageW(&msg);
            UpdateWindow(grid_);
            values.push_back(g_Pulse.fade);
        }
        return values;
    }

    std::unique_ptr<ShellDocument> document_;
};

TEST_F(Pulse, RisesAndFallsByFiftyTimesTheScale) {
    RestartPulse();
    EXPECT_EQ(Ticks(6), (std::vector<int>{50, 100, 50, 0, 50, 100}));
    Zuro_SetScaleFactor(2, 2);
    RestartPulse();
    EXPECT_EQ(Ticks(4), (std::vector<int>{100, 0, 100, 0}));
}

TEST_F(Pulse, AnimationsOffHoldTheHighlightedForm) {
    g_Theme.animations = 0;
    RestartPulse();
    EXPECT_EQ(Ticks(3), (std::vector<int>{100, 100, 100}));
}

TEST_F(Pulse, SelectionMovedWithoutRestartStaysHighlighted) {
    RestartPulse();
    Ticks(2);
    ASSERT_EQ(g_Pulse.fade, 100);
    g_Zuro.state.selection = 13;  // as Next leaves it
    EXPECT_EQ(Ticks(3), (std::vector<int>{100, 100, 100}));
}

TEST_F(Pulse, StopsOnceThePaintHasShownTheHighlightedPicture) {
    ASSERT_NO_FATAL_FAILURE(CreateGridWithPictures());
    g_Theme.animations = 1;
    TestBitmap b(240, 270);
    RestartPulse();
    std::vector<int> values;
    for (int i = 0; i < 5; ++i) {
        PulseTick();
        RenderGrid(b.dc, 240, 270, nullptr);
        values.push_back(g_Pulse.fade);
    }
    EXPECT_EQ(values, (std::vector<int>{50, 100, 100, 100, 100}));
}

TEST_F(Pulse, NewSelectionByInputRestartsIt) {
    auto doc = MakeDocument(9, 0);
    ASSERT_NE(CreateGrid(), nullptr);
    Zuro_CreateShell(doc.get());
    g_Theme.animations = 1;
    g_Pulse.fade = 100;
    g_Pulse.pulseRunning = 0;
    SetNow(Now() + 100);
    Send(WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(g_Pulse.fade, 0);
    EXPECT_EQ(g_Pulse.pulseRunning, 1);
    Send(WM_TIMER, PULSE_TIMER_ID);
    EXPECT_EQ(g_Pulse.fade, 50);
    EXPECT_EQ(g_Pulse.pulseSelection, 5);
}

// The timer runs while the pulse moves and stops once a tick would change nothing: a resting
// grid wakes its program no more. A new selection or the theme read again starts it. The fades
// the timer's ticks leave: at start, after a new selection, after a setting change.
struct TimerCase {
    std::vector<int> atStart, afterNewSelection, afterSettingChange;
};

class PulseTimer : public Pulse {
  protected:
    void Check(DWORD animations, int groups, const TimerCase& expected) {
        WriteRegistryDword(u"Animations", animations);
        ASSERT_NO_FATAL_FAILURE(CreateGridWithPictures(groups));
        EXPECT_EQ(FadesWhileTheTimerRuns(), expected.atStart);
        SetNow(Now() + 100);
        Send(WM_KEYDOWN, VK_RIGHT);
        EXPECT_EQ(FadesWhileTheTimerRuns(), expected.afterNewSelection);
        Send(WM_SETTINGCHANGE);
        EXPECT_EQ(FadesWhileTheTimerRuns(), expected.afterSettingChange);
    }
};

TEST_F(PulseTimer, StopsOnceThePaintHasShownTheHighlightedPicture) {
    // The fade rises in two ticks; the third finds the paint has shown it at 100.
    Check(1, 9, {{50, 100, 100}, {50, 100, 100}, {100}});
}

TEST_F(PulseTimer, StopsAfterOneTickWithAnimationsOff) {
    Check(0, 9, {{100}, {100}, {100}});
}

TEST_F(PulseTimer, StopsAfterOneTickOnACellWithoutAPicture) {
    // Four groups: the centre cell, and the one right of it, are empty. The fade moves a step
    // and rests there, since no paint will ever end the pulse.
    Check(1, 4, {{50}, {50}, {100}});
}

// A snapshot of w x h filled by a function of the column, as the frames would find it.
class Transition : public ZuroTest {
  protected:
    void MakeSnapshot(int w, int h, int sfx) {
        Zuro_SetScaleFactor(sfx, sfx);
        snapshot_ = std::make_unique<TestBitmap>(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) snapshot_->Set(x, y, RGB(x, 0, 200));
        }
        // Hand the picture over to the snapshot, as TakeSnapshot would make it.
        SelectObject(snapshot_->dc, snapshot_->previous);
        g_Snapshot.picture = snapshot_->bitmap;
        g_Snapshot.pixels = snapshot_->pixels;
        g_Snapshot.width = w;
        g_Snapshot.height = h;
        g_Snapshot.steps = (3 - sfx) * 7;
        g_Snapshot.step = 1;
        g_Snapshot.pause = TRANSITION_PAUSE_MS;
        snapshot_->bitmap = nullptr;
    }
    std::unique_ptr<TestBitmap> snapshot_;
};

std::vector<DWORD>& Pauses() {
    static std::vector<DWORD> pauses;
    return pauses;
}

struct FrameCase {
    const char* name;
    int sfx;
    int kind;  // 0 zoom, else the slide direction
    std::vector<RECT> frames;
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Transition, FrameRectanglesStepByEightUntilTheStepsRunOut) {
    // Client 140 x 70: w / 14 = 10, h / 14 = 5; w / 7 = 20.
    const FrameCase cases[] = {
        {"zoom at SFx 1", 1, 0, {{10, 5, 130, 65}, {80, 40, 60, 30}}},
        {"zoom at SFx 2", 2, 0, {{20, 10, 120, 60}}},
        {"slide for Back at SFx 1", 1, 1, {{10, 0, 140, 70}, {80, 0, 140, 70}}},
        {"slide for Next at SFx 1", 1, -1, {{0, 0, 130, 70}, {0, 0, 60, 70}}},
        {"slide for Next at SFx 2", 2, -1, {{0, 0, 120, 70}}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSnapshot(140, 70, c.sfx);
        std::vector<RECT> frames;
        RECT r;
        TestBitmap target(140, 70);
        while (c.kind == 0 ? ZoomFrameRect(140, 70, &r) : SlideFrameRect(140, 70, c.kind, &r)) {
            frames.push_back(r);
            if (c.kind == 0) {
                ZoomFrame(target.dc, 140, 70);
            } else {
                SlideFrame(target.dc, 140, 70, c.kind);
            }
            ASSERT_LE(frames.size(), 3u);
        }
        ASSERT_EQ(frames.size(), c.frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_TRUE(SameRect(frames[i], c.frames[i]))
                << i << ": " << frames[i].left << "," << frames[i].top << "," << frames[i].right
                << "," << frames[i].bottom;
        }
        ReleaseSnapshot();
    }
}

TEST_F(Transition, ZoomFrameShrinksTheOldPictureOverTheNewContent) {
    SetTransitionSleep([](DWORD ms) { Pauses().push_back(ms); });
    Pauses().clear();
    MakeSnapshot(140, 70, 1);
    TestBitmap target(140, 70, 0x00FFFFFF);
    ZoomFrame(target.dc, 140, 70);
    EXPECT_EQ(target.At(9, 35), 0x00FFFFFFu);  // outside (10, 5, 130, 65): new content
    EXPECT_EQ(target.At(70, 4), 0x00FFFFFFu);
    EXPECT_EQ(target.At(10, 5), RGB(0, 0, 200));  // the old picture's left edge, shrunk
    // Its right edge samples the last columns of the old picture (nearest pixel).
    EXPECT_GE(target.At(129, 64) & 0xFF, 137u);
    EXPECT_EQ(target.At(130, 64), 0x00FFFFFFu);
    EXPECT_EQ(g_Snapshot.step, 8);
    EXPECT_EQ(Pauses(), std::vector<DWORD>{10});
}

TEST_F(Transition, SlideForNextShiftsTheOldPageLeft) {
    MakeSnapshot(140, 70, 2);
    TestBitmap target(140, 70, 0x00FFFFFF);
    SlideFrame(target.dc, 140, 70, -1);
    // The old page from x = 20 on now starts at x = 0; the new page shows at the right.
    EXPECT_EQ(target.At(0, 10), RGB(20, 0, 200));
    EXPECT_EQ(target.At(119, 10), RGB(139, 0, 200));
    EXPECT_EQ(target.At(120, 10), 0x00FFFFFFu);
    // Steps ran out: later paints draw no frame.
    target.Fill(0x00FFFFFF);
    SlideFrame(target.dc, 140, 70, -1);
    EXPECT_EQ(target.At(0, 10), 0x00FFFFFFu);
}

TEST_F(Transition, SlideForBackShiftsTheOldPictureRight) {
    MakeSnapshot(140, 70, 1);
    TestBitmap target(140, 70, 0x00FFFFFF);
    SlideFrame(target.dc, 140, 70, 1);
    EXPECT_EQ(target.At(9, 10), 0x00FFFFFFu);
    EXPECT_EQ(target.At(10, 10), RGB(0, 0, 200));
    EXPECT_EQ(target.At(139, 10), RGB(129, 0, 200));
}

TEST_F(Transition, NoSnapshotNoFrame) {
    RECT r;
    EXPECT_FALSE(ZoomFrameRect(140, 70, &r));
    EXPECT_FALSE(SlideFrameRect(140, 70, -1, &r));
}

TEST_F(Transition, SnapshotsAreTakenOnlyWithAnimationsOn) {
    auto doc = MakeDocument(5, 12);
    ASSERT_NE(CreateGrid(), nullptr);
    Zuro_CreateShell(doc.get());
    g_Theme.animations = 0;
    Send(WM_KEYDOWN, VK_RETURN);
    ASSERT_EQ(g_Zuro.state.level, GRID_LEVEL_GROUP);
    EXPECT_EQ(g_Snapshot.picture, nullptr);

    g_Theme.animations = 1;
    Send(WM_COMMAND, ZURO_CMD_NEXT);
    ASSERT_NE(g_Snapshot.picture, nullptr);
    EXPECT_EQ(g_Zuro.state.transition, 1);
    EXPECT_EQ(g_Snapshot.steps, 14);
    EXPECT_EQ(g_Snapshot.step, 1);
    EXPECT_EQ(g_Snapshot.pause, 10u);
    RECT client{};
    GetClientRect(grid_, &client);
    EXPECT_EQ(g_Snapshot.width, client.right);
    EXPECT_EQ(g_Snapshot.height, client.bottom);

    Send(WM_COMMAND, ZURO_CMD_BACK);
    EXPECT_EQ(g_Zuro.state.transition, -1);
    EXPECT_EQ(g_Snapshot.step, 1);  // a new snapshot starts again
}

}  // namespace
}  // namespace zurotest
