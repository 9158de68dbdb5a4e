// The display window on SDL's dummy video driver: it opens, shows the mapped frame whenever the
// frame counter moves, forwards input in order and ends when asked or closed.
#include "screen_display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#ifdef HANDHELD_WITH_SDL2
#include <ce/window.h>

#include <SDL.h>
#endif

namespace handheld {
namespace {

#ifdef HANDHELD_WITH_SDL2

// Runs ScreenDisplay against a FakeScreen in memory instead of a device's mapped frame.
// DummyDisplay opens the window with a sink that records each input in received, calls onInput if
// set and answers with sinkAnswers; tests queue SDL events with Push and let Step or Run handle
// them. What the window shows is read back and compared with the screen's rows without their
// padding. The last test sets environment variables to see which video drivers would be offered,
// and a build without SDL2 checks just that no display is possible.
struct FakeScreen {
    int width = 8, height = 6, pitch = 10;  // pitch in pixels: rows are padded
    // The size uses pitch and height, so they must be declared before it. Paint leaves the two
    // padding pixels of each row at 0xdeadbeef, so a display that ignored the stride would show
    // them.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(pitch * height), 0xdeadbeef);
    std::atomic<uint64_t> frame{1};

    // Puts the seed, x * 16 and y * 32 in separate bytes, so every position has its own colour and
    // a new seed changes them all. Seed 2 at x 3, y 1 gives 0x023020.
    void Paint(uint32_t seed) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[size_t(y * pitch + x)] =
                    (seed << 16 | uint32_t(x * 16) << 8 | uint32_t(y * 32));
    }
    // The stride is in bytes, here 10 * 4 = 40. The result points into this object, which must
    // stay in place while a display uses it.
    ScreenSource source() const {
        return {reinterpret_cast<const uint8_t*>(pixels.data()), width, height, pitch * 4, &frame};
    }
    std::vector<uint32_t> Rows() const {  // unpadded, without the unused byte
        std::vector<uint32_t> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) out.push_back(pixels[size_t(y * pitch + x)] & 0xffffff);
        return out;
    }
};

// Clears the top byte, which carries no colour, so that pixels read from the window can be
// compared with Rows().
std::vector<uint32_t> WithoutX(std::vector<uint32_t> pixels) {
    for (uint32_t& p : pixels) p &= 0xffffff;
    return pixels;
}

class DummyDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL reads this variable when its video starts, so it has to be set before Open.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        bool found = false;
        // SDL can list its built-in drivers before it is initialised. Where the dummy one is
        // missing, the skip also keeps the test body from running.
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
            if (std::string(SDL_GetVideoDriver(i)) == "dummy") found = true;
        if (!found) GTEST_SKIP() << "this SDL2 has no dummy video driver";
        screen.Paint(1);
    }

    bool Open() {
        std::string error;
        bool opened = display.Open(
            "Device", screen.source(),
            [this](const DeviceInput& input) {
                // The input is recorded before onInput runs, so a hook that stops the display
                // still leaves its input in received.
                received.push_back(input);
                if (onInput) onInput();
                return sinkAnswers;
            },
            error);
        EXPECT_TRUE(opened) << error;
        return opened;
    }

    // Declared before display and so destroyed after it, because the display holds pointers into
    // the screen.
    FakeScreen screen;
    ScreenDisplay display;
    std::vector<DeviceInput> received;
    // The sink's answer to the display; false stands for a device that no longer takes input.
    bool sinkAnswers = true;
    std::function<void()> onInput;
};

// SDL copies the event into its queue, so the address of the parameter is enough. A failed
// assertion here leaves this helper but not the calling test.
void Push(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

SDL_Event Button(uint32_t type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event KeyDown(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

TEST_F(DummyDisplay, ShowsTheFrameAndRedrawsOnlyWhenTheCounterMoves) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(display.Step());
    EXPECT_EQ(display.framesShown(), 1u);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(display.ReadShownPixels(shown));
    EXPECT_EQ(WithoutX(shown), screen.Rows());

    // New pixels without a new frame number are a composite in progress: not shown yet.
    std::vector<uint32_t> first = screen.Rows();
    screen.Paint(2);
    ASSERT_TRUE(display.Step());
    EXPECT_EQ(display.framesShown(), 1u);
    ASSERT_TRUE(display.ReadShownPixels(shown));
    EXPECT_EQ(WithoutX(shown), first);

    // Raising the counter after painting is what publishes the new pixels.
    screen.frame.fetch_add(1);
    ASSERT_TRUE(display.Step());
    EXPECT_EQ(display.framesShown(), 2u);
    ASSERT_TRUE(display.ReadShownPixels(shown));
    EXPECT_EQ(WithoutX(shown), screen.Rows());
}

TEST_F(DummyDisplay, EndsWhenAskedAndWhenClosed) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(display.Step());
    display.RequestStop();
    EXPECT_FALSE(display.Step());
    // A requested stop and a closed window both make Step return false; closedByUser tells them
    // apart.
    EXPECT_FALSE(display.closedByUser());

    // The first display has already been stopped, so closing needs a fresh one. SDL's event queue
    // belongs to the process, and the quit event reaches whichever display steps next.
    ScreenDisplay second;
    std::string error;
    ASSERT_TRUE(second.Open(
        "Device", screen.source(), [](const DeviceInput&) { return true; }, error))
        << error;
    Push(SDL_Event{SDL_QUIT});
    EXPECT_FALSE(second.Step());
    EXPECT_TRUE(second.closedByUser());
}

TEST_F(DummyDisplay, ForwardsInputInOrder) {
    ASSERT_TRUE(Open());
    Push(Button(SDL_MOUSEBUTTONUP, 1, 1));  // the end of a press that began elsewhere
    Push(Button(SDL_MOUSEBUTTONDOWN, 3, 2));
    SDL_Event drag{};
    drag.type = SDL_MOUSEMOTION;
    // A motion event carries a mask of the buttons held, and without the left one it would not
    // count as a drag.
    drag.motion.state = SDL_BUTTON_LMASK;
    drag.motion.x = 5;
    drag.motion.y = 4;
    Push(drag);
    Push(Button(SDL_MOUSEBUTTONUP, 7, 5));
    Push(KeyDown(SDLK_F2));
    Push(KeyDown(SDLK_q));  // not a key of the device
    // One Step empties the queue: of the six events, the stray release and the letter are dropped
    // and four inputs remain, in the order they were pushed.
    ASSERT_TRUE(display.Step());
    std::vector<DeviceInput> expected = {
        {proto::kStylusDown, 3, 2, 0},
        {proto::kStylusMove, 5, 4, 0},
        {proto::kStylusUp, 7, 5, 0},
        {proto::kKeyDown, 0, 0, VK_F1 + 1},
    };
    EXPECT_EQ(received, expected);
}

TEST_F(DummyDisplay, EndsWhenTheDeviceStopsAnswering) {
    ASSERT_TRUE(Open());
    // The sink refuses the first key, and that must end the step before the second key is sent.
    sinkAnswers = false;
    Push(KeyDown(SDLK_RETURN));
    Push(KeyDown(SDLK_LEFT));
    EXPECT_FALSE(display.Step());
    EXPECT_EQ(received.size(), 1u);  // nothing more is sent to a device that is gone
    EXPECT_FALSE(display.closedByUser());
}

TEST_F(DummyDisplay, RunEndsWhenAStopIsAsked) {
    ASSERT_TRUE(Open());
    // The stop is asked from inside the sink, while the display is still handling events.
    onInput = [this] { display.RequestStop(); };
    Push(KeyDown(SDLK_UP));
    // The callback keeps answering true, so it is the requested stop that ends Run.
    display.Run([] { return true; });
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(display.framesShown(), 0u);  // it stopped on its first pass
}

TEST_F(DummyDisplay, RefusesAScreenImageItCannotRead) {
    ScreenSource noPixels = screen.source();
    noPixels.pixels = nullptr;
    ScreenSource shortRows = screen.source();
    // 8 * 4 - 4 is 28 bytes, one pixel short of a full row.
    shortRows.stride = screen.width * 4 - 4;
    ScreenSource noCounter = screen.source();
    noCounter.frame = nullptr;
    ScreenSource huge = screen.source();
    // The stride stays at 40 bytes, far too little for a row of 1048576 pixels.
    huge.width = 1 << 20;
    for (const ScreenSource& source : {noPixels, shortRows, noCounter, huge}) {
        ScreenDisplay refused;
        std::string error;
        EXPECT_FALSE(refused.Open(
            "Device", source, [](const DeviceInput&) { return true; }, error));
        EXPECT_FALSE(error.empty());
        // After a refused Open, Step must simply return false.
        EXPECT_FALSE(refused.Step());
    }
}

// Only drivers that show a window are offered to SDL, never its fallbacks that show nothing.
TEST(DisplayPossible, OffersOnlyDriversThatShowAWindow) {
    const std::vector<const char*> names = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                            "XDG_RUNTIME_DIR"};
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    // The cases change the environment of the whole process, so the present values are kept first.
    // The set flag tells an unset variable from an empty one.
    std::vector<Saved> saved;
    for (const char* name : names) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? v : "", v != nullptr});
    }
    struct Case {
        std::vector<std::pair<const char*, const char*>> environment;
        std::string drivers;  // empty: no window, with a reason
    };
    // With both displays usable, wayland comes before x11. An absolute WAYLAND_DISPLAY path works
    // without XDG_RUNTIME_DIR, whereas a bare name without it leaves x11 alone or nothing.
    const std::vector<Case> cases = {
        {{}, ""},
        {{{"DISPLAY", ""}}, ""},  // set but empty is no display
        {{{"DISPLAY", ":0"}}, "x11"},
        {{{"SDL_VIDEODRIVER", "dummy"}, {"DISPLAY", ":0"}}, "dummy"},  // chosen explicitly
        // A Wayland display named without a path is looked for in XDG_RUNTIME_DIR.
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, ""},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "x11"},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/run/user/1"}}, "wayland"},
        {{{"WAYLAND_DISPLAY", "/run/w"}, {"DISPLAY", ":0"}}, "wayland,x11"},
    };
    for (const Case& c : cases) {
        // Clearing all four names keeps the session's values and those of the previous case out of
        // this one.
        for (const char* name : names) unsetenv(name);
        std::string shown;
        for (const auto& [name, value] : c.environment) {
            setenv(name, value, 1);
            shown += std::string(name) + "=" + value + " ";
        }
        std::string reason;
        EXPECT_EQ(ShowingVideoDrivers(reason), c.drivers) << shown;
        EXPECT_EQ(DisplayPossible(reason), !c.drivers.empty()) << shown;
        if (c.drivers.empty()) {
            EXPECT_FALSE(reason.empty()) << shown;
        }
    }
    // The checks above are EXPECTs, which do not leave the test, so the environment is restored
    // even after a failed case.
    for (const Saved& s : saved) {
        if (s.set)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
}

#else

TEST(DisplayPossible, NeverWithoutSdl) {
    std::string reason;
    // Callers get a plain refusal with a reason to show, the same contract as in a build with
    // SDL2.
    EXPECT_FALSE(DisplayPossible(reason));
    EXPECT_FALSE(reason.empty());
}

#endif

}  // namespace
}  // namespace handheld
