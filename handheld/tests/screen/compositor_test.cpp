// Pixel-exact composites of tiny scenes: window layers in z-order, the taskbar and the wait
// cursor, drawn into a screen whose rows are padded so that stride mistakes show.
#include "server/compositor.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace handheld {
namespace {

// Screen fills its whole buffer with this value, not just the padding, so a visible pixel that
// composition forgot to paint also stands out.
constexpr uint32_t kPadding = 0xdeadbeef;

// A BGRX picture whose every pixel differs: id in the top byte's place, then x and y, so a
// pixel taken from the wrong layer, column or row never matches.
struct Picture {
    int width, height;
    std::vector<uint32_t> pixels;
    // Each pixel holds id, x and y in a byte each, so its value tells where it came from: id 2 at
    // (3, 1) is 0x020301. This stays unique as long as x and y are below 256; a larger picture
    // would spill one field into the next.
    Picture(int w, int h, uint32_t id) : width(w), height(h), pixels(static_cast<size_t>(w * h)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[static_cast<size_t>(y * w + x)] = id << 16 | uint32_t(x) << 8 | uint32_t(y);
    }
    // The view points into the vector, so the Picture has to outlive every layer and scene made
    // from it. The last field is the row length in bytes, four per pixel.
    PixelView view() const {
        return {reinterpret_cast<const uint8_t*>(pixels.data()), width, height, width * 4};
    }
};

// The screen, with two pixels of padding after every row that composition must not touch.
struct Screen {
    int width, height, pitch;  // pitch in pixels
    std::vector<uint32_t> pixels;
    // Members are initialised in the order they are declared, so pitch has its value before pixels
    // uses it for the buffer size. A 10 by 8 screen gets 12 * 8 = 96 pixels.
    Screen(int w, int h) : width(w), height(h), pitch(w + 2), pixels(size_t(pitch * h), kPadding) {}
    PixelTarget target() {
        return {reinterpret_cast<uint8_t*>(pixels.data()), width, height, pitch * 4};
    }
    // Counts rows by pitch, not width. There is no bounds check, and x from width up to pitch
    // would read the padding.
    uint32_t at(int x, int y) const { return pixels[size_t(y * pitch + x)]; }
    bool paddingIntact() const {
        for (int y = 0; y < height; ++y)
            for (int x = width; x < pitch; ++x)
                if (pixels[size_t(y * pitch + x)] != kPadding) return false;
        return true;
    }
};

// A null surface leaves the layer's view at its default, which stands for a window that has no
// picture yet still covers its rectangle.
ScreenLayer Layer(int left, int top, int right, int bottom, const Picture* surface) {
    ScreenLayer layer;
    layer.left = left;
    layer.top = top;
    layer.right = right;
    layer.bottom = bottom;
    if (surface) layer.surface = surface->view();
    return layer;
}

// What one screen pixel must show: the front-most layer whose rectangle holds it, its surface
// pixel where the surface reaches, the desktop elsewhere.
uint32_t Expected(const std::vector<ScreenLayer>& layers, int x, int y) {
    uint32_t pixel = kDesktopPixel;
    // Layers are visited back to front and each one that holds the point overwrites the result, so
    // the last match is the front-most.
    for (const ScreenLayer& l : layers) {
        // Left and top belong to the rectangle, right and bottom do not. An empty or inverted
        // rectangle therefore holds no point and needs no case of its own.
        if (x < l.left || x >= l.right || y < l.top || y >= l.bottom) continue;
        // Subtracting INT_MIN from a screen coordinate does not fit in an int, so the difference
        // is taken in 64 bits. The check above has already made sure that neither result is
        // negative.
        int64_t sx = int64_t{x} - l.left, sy = int64_t{y} - l.top;
        const PixelView& s = l.surface;
        if (s.pixels && sx < s.width && sy < s.height) {
            // The stride counts bytes, so the row is found on the byte pointer before the cast,
            // and the column is then counted in whole pixels.
            pixel = reinterpret_cast<const uint32_t*>(s.pixels + sy * s.stride)[sx];
        } else {
            // A layer hides what is below it over its whole rectangle. Where its surface does not
            // reach, the desktop shows and not the layer underneath.
            pixel = kDesktopPixel;
        }
    }
    return pixel;
}

// Turns the bar off so that the whole screen can be compared with Expected, which knows about
// layers and the desktop but not the taskbar.
ScreenScene NoTaskbar(std::vector<ScreenLayer> layers) {
    ScreenScene scene;
    scene.layersBackToFront = std::move(layers);
    scene.taskbar.shown = false;
    return scene;
}

struct LayerCase {
    const char* name;
    std::vector<ScreenLayer> layers;
};

TEST(ComposeScreen, LayersInZOrderClippedAtEveryEdge) {
    const Picture a(6, 6, 0xa), b(5, 5, 0xb), small(3, 2, 0xc), large(20, 20, 0xd), c(4, 4, 0xe);
    // At (-2, -3) the first screen pixel shows the surface's (2, 3), so clipping has to shift the
    // source along with the rectangle. In the extreme case the rectangle is 4294967295 wide, too
    // much for an int, and its 3 by 2 surface lies far off the screen, so every visible pixel is
    // desktop.
    const std::vector<LayerCase> cases = {
        {"empty screen shows the desktop", {}},
        {"front layer wins where two overlap", {Layer(0, 0, 6, 6, &a), Layer(3, 3, 8, 8, &b)}},
        {"order decides, not position", {Layer(3, 3, 8, 8, &b), Layer(0, 0, 6, 6, &a)}},
        {"partly off the left and top", {Layer(-2, -3, 4, 3, &a)}},
        {"partly off the right and bottom", {Layer(7, 5, 12, 10, &b)}},
        {"wholly off screen", {Layer(-10, -10, -4, -4, &a), Layer(10, 8, 15, 13, &b)}},
        {"surface smaller than its rectangle", {Layer(1, 1, 7, 6, &small)}},
        {"smaller surface still hides the layer below",
         {Layer(0, 0, 10, 8, &large), Layer(2, 2, 8, 6, &small)}},
        {"surface larger than its rectangle", {Layer(2, 1, 5, 4, &large)}},
        {"no surface at all", {Layer(0, 0, 6, 6, &a), Layer(2, 2, 5, 5, nullptr)}},
        {"empty and inverted rectangles draw nothing",
         {Layer(0, 0, 10, 8, &large), Layer(3, 3, 3, 6, &a), Layer(6, 6, 2, 2, &b)}},
        {"three overlapping, middle partly visible",
         {Layer(0, 0, 6, 6, &a), Layer(2, 1, 7, 6, &b), Layer(4, 0, 8, 4, &c)}},
        {"extreme coordinates", {Layer(INT_MIN, INT_MIN, INT_MAX, INT_MAX, &small)}},
    };
    for (const LayerCase& test : cases) {
        SCOPED_TRACE(test.name);
        Screen screen(10, 8);
        ComposeScreen(NoTaskbar(test.layers), screen.target());
        // ASSERT ends the test at the first wrong pixel, which keeps one misplaced layer from
        // printing a failure for each of the 80 pixels.
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x)
                ASSERT_EQ(screen.at(x, y), Expected(test.layers, x, y)) << "at " << x << "," << y;
        EXPECT_TRUE(screen.paddingIntact());
    }
}

TEST(ComposeScreen, OverlapPixelsComeFromTheRightSurfacePixel) {
    // Spelled out once, independently of the reference above.
    const Picture back(4, 4, 1), front(4, 4, 2);
    Screen screen(6, 6);
    ComposeScreen(NoTaskbar({Layer(0, 0, 4, 4, &back), Layer(2, 2, 6, 6, &front)}),
                  screen.target());
    EXPECT_EQ(screen.at(1, 1), 0x010101u);  // back layer, its (1, 1)
    EXPECT_EQ(screen.at(3, 1), 0x010301u);  // back layer, its (3, 1)
    EXPECT_EQ(screen.at(2, 2), 0x020000u);  // front layer's corner over the back one
    // The front layer starts at (2, 2), so screen (5, 3) is its pixel (3, 1).
    EXPECT_EQ(screen.at(5, 3), 0x020301u);
    EXPECT_EQ(screen.at(0, 5), kDesktopPixel);
    EXPECT_EQ(screen.at(5, 0), kDesktopPixel);
}

TEST(ComposeScreen, SurfacesThatCannotBeReadShowTheDesktop) {
    Picture a(4, 4, 1);
    ScreenLayer badStride = Layer(0, 0, 4, 4, &a);
    // A row of 4 pixels needs 16 bytes. The first two pixels of each row would still lie within 8,
    // but the surface must be refused as a whole and show the desktop everywhere.
    badStride.surface.stride = 8;  // shorter than a row
    ScreenLayer zeroSize = Layer(0, 0, 4, 4, &a);
    zeroSize.surface.width = 0;
    for (const ScreenLayer& layer : {badStride, zeroSize}) {
        Screen screen(4, 4);
        ComposeScreen(NoTaskbar({layer}), screen.target());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(screen.at(x, y), kDesktopPixel);
    }
}

TEST(ComposeScreen, UnusableTargetIsLeftAlone) {
    Picture a(4, 4, 1);
    ScreenScene scene = NoTaskbar({Layer(0, 0, 4, 4, &a)});
    ComposeScreen(scene, PixelTarget{});  // must not crash
    std::vector<uint32_t> pixels(16, kPadding);
    // The target claims 4 pixels per row but just 12 bytes, which is less than the 16 they take.
    // Drawing anyway would run each row into the next, so nothing may be written.
    ComposeScreen(scene, PixelTarget{reinterpret_cast<uint8_t*>(pixels.data()), 4, 4, 12});
    for (uint32_t p : pixels) EXPECT_EQ(p, kPadding);
}

// ---- the taskbar ----------------------------------------------------------------------------

Picture Filled(int w, int h, uint32_t pixel) {
    Picture p(w, h, 0);
    // Replaces the position pattern with one colour, so that a whole row can be checked against a
    // single value.
    std::fill(p.pixels.begin(), p.pixels.end(), pixel);
    return p;
}

// The scene keeps a view of full's pixels and no copy, so the caller must keep the picture alive
// until the scene has been composed.
ScreenScene WithTaskbar(const Picture& full, int w, int h, std::u16string title, int hour,
                        int minute, int scale) {
    ScreenScene scene;
    scene.layersBackToFront = {Layer(0, 0, w, h, &full)};
    scene.taskbar = TaskbarState{true, std::move(title), hour, minute};
    scene.scale = scale;
    return scene;
}

bool RowEquals(const Screen& s, int y, uint32_t pixel) {
    for (int x = 0; x < s.width; ++x)
        if (s.at(x, y) != pixel) return false;
    return true;
}

TEST(ComposeScreen, TaskbarCoversTheTopRowsOnlyWhenShown) {
    constexpr uint32_t kWindow = 0x00ffffff;
    // The bar is 26 rows at scale 1 and 52 at scale 2, and the screen grows with it, so a height
    // that ignored the scale would fail on one side of the border or the other.
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const int w = 120 * scale, h = 40 * scale, bar = 26 * scale;
        Picture full = Filled(w, h, kWindow);
        ScreenScene scene = WithTaskbar(full, w, h, u"Inbox", 9, 5, scale);
        Screen shown(w, h);
        ComposeScreen(scene, shown.target());
        // Looks at column 0 alone, where no text is expected, so one colour must run down the full
        // height of the bar.
        for (int y = 0; y < bar; ++y) {
            EXPECT_NE(shown.at(0, y), kWindow) << "row " << y;  // the bar's own colour at its edge
            EXPECT_EQ(shown.at(0, y), shown.at(0, 0)) << "row " << y;
        }
        for (int y = bar; y < h; ++y) EXPECT_TRUE(RowEquals(shown, y, kWindow)) << "row " << y;
        EXPECT_TRUE(shown.paddingIntact());

        // The same scene with just this flag changed: the window has to reach the top row again,
        // with nothing left of the bar.
        scene.taskbar.shown = false;
        Screen hidden(w, h);
        ComposeScreen(scene, hidden.target());
        for (int y = 0; y < h; ++y) EXPECT_TRUE(RowEquals(hidden, y, kWindow)) << "row " << y;
    }
}

TEST(ComposeScreen, TaskbarOnAScreenShorterThanTheBar) {
    // The bar would be 26 rows high but the screen has 10, so its lower part must be cut off
    // instead of being written past the last row.
    Picture full = Filled(60, 10, 0x00ffffff);
    Screen screen(60, 10);
    ComposeScreen(WithTaskbar(full, 60, 10, u"Short", 1, 2, 1), screen.target());
    for (int y = 0; y < 10; ++y) EXPECT_EQ(screen.at(0, y), screen.at(0, 0));
    EXPECT_TRUE(screen.paddingIntact());
}

// Columns of the bar that hold text: any pixel different from the bar's own colour.
std::vector<bool> InkColumns(const Screen& s, int barRows) {
    // The top left pixel serves as the bar's own colour. This holds while no text touches that
    // corner; otherwise the meaning of ink and background would be swapped.
    uint32_t bar = s.at(0, 0);
    std::vector<bool> ink(size_t(s.width), false);
    for (int y = 0; y < barRows; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.at(x, y) != bar) ink[size_t(x)] = true;
    return ink;
}

// Covers the columns from "from" up to but not including "to", which must not exceed the number of
// columns. An empty range has no ink.
bool AnyInk(const std::vector<bool>& ink, int from, int to) {
    for (int x = from; x < to; ++x)
        if (ink[size_t(x)]) return true;
    return false;
}

int FirstInk(const std::vector<bool>& ink) {
    for (size_t x = 0; x < ink.size(); ++x)
        if (ink[x]) return int(x);
    return -1;
}

int LastInk(const std::vector<bool>& ink) {
    // The test comes before the decrement, so the body sees the last column down to 0 and the loop
    // ends properly although the index is unsigned.
    for (size_t x = ink.size(); x-- > 0;)
        if (ink[x]) return int(x);
    return -1;
}

// The picture ends with this function, but the returned Screen owns its pixels, so the result
// stays valid.
Screen ComposeBar(std::u16string title, int hour, int minute, int scale = 1) {
    const int w = 240 * scale, h = 40 * scale;
    Picture full = Filled(w, h, 0x00ffffff);
    Screen screen(w, h);
    ComposeScreen(WithTaskbar(full, w, h, std::move(title), hour, minute, scale), screen.target());
    return screen;
}

TEST(ComposeScreen, TitleAtTheLeftAndTimeAtTheRight) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const int w = 240 * scale, bar = 26 * scale;
        // Composing once with and once without a title separates the two texts: what both results
        // share on the right is the time, and what is added on the left is the title.
        std::vector<bool> both = InkColumns(ComposeBar(u"Mail", 9, 41, scale), bar);
        std::vector<bool> timeOnly = InkColumns(ComposeBar(u"", 9, 41, scale), bar);

        // The time sits at the right edge, the middle stays clear.
        EXPECT_FALSE(AnyInk(timeOnly, 0, w * 3 / 4));
        EXPECT_TRUE(AnyInk(timeOnly, w - 20 * scale, w));
        // At scale 1 the screen is 240 wide, so the last ink must lie beyond column 228. If there
        // were no ink at all, LastInk would give -1 and the distance of 241 would fail as well.
        EXPECT_LT(w - LastInk(timeOnly), 12 * scale);

        // The title starts near the left edge; with it, the right part is unchanged.
        int titleStart = FirstInk(both);
        EXPECT_GE(titleStart, 0);
        EXPECT_LT(titleStart, 12 * scale);
        EXPECT_FALSE(AnyInk(both, w / 2, w * 3 / 4));
        for (int x = w * 3 / 4; x < w; ++x) EXPECT_EQ(both[size_t(x)], timeOnly[size_t(x)]);

        // Text is vertically centred: ink neither in the first nor in the last rows.
        Screen screen = ComposeBar(u"Mail", 9, 41, scale);
        // At scale 1 these are rows 0, 1, 24 and 25 of the bar.
        for (int y : {0, 1, bar - 2, bar - 1}) EXPECT_TRUE(RowEquals(screen, y, screen.at(0, 0)));
    }
}

TEST(ComposeScreen, LongTitleStopsShortOfTheTime) {
    std::vector<bool> timeOnly = InkColumns(ComposeBar(u"", 12, 30), 26);
    std::vector<bool> longTitle =
        InkColumns(ComposeBar(u"A window title far longer than the taskbar is wide", 12, 30), 26);
    int timeStart = FirstInk(timeOnly);
    // Stops here if no time was drawn, since the -1 from FirstInk would make the column ranges
    // below meaningless.
    ASSERT_GT(timeStart, 120);
    EXPECT_TRUE(AnyInk(longTitle, 0, timeStart - 8));
    EXPECT_FALSE(AnyInk(longTitle, timeStart - 4, timeStart));  // a gap before the time
    // The time must look the same as it does without a title, so a long title may neither move it
    // nor draw over it.
    for (int x = timeStart; x < 240; ++x) EXPECT_EQ(longTitle[size_t(x)], timeOnly[size_t(x)]);
}

TEST(ComposeScreen, TaskbarFollowsChangesOfTitleAndTime) {
    // The bar is cached between frames; every input it shows must still reach the screen.
    auto barPixels = [](const Screen& s) {
        // Takes the 26 rows of the bar at scale 1. Rows are counted by pitch, so the padding is
        // included, which does no harm because it is the same in each screen.
        return std::vector<uint32_t>(s.pixels.begin(), s.pixels.begin() + 26 * s.pitch);
    };
    auto first = barPixels(ComposeBar(u"Mail", 9, 41));
    EXPECT_EQ(barPixels(ComposeBar(u"Mail", 9, 41)), first);
    // Each of these changes one input against the first picture, and "Main" has the same length as
    // "Mail", so a cache that compared lengths or left out a field would return a stale bar. The
    // last line goes back to the first input, which must give the first picture again after all
    // the others.
    EXPECT_NE(barPixels(ComposeBar(u"Mail", 9, 42)), first);
    EXPECT_NE(barPixels(ComposeBar(u"Mail", 10, 41)), first);
    EXPECT_NE(barPixels(ComposeBar(u"Main", 9, 41)), first);
    EXPECT_EQ(barPixels(ComposeBar(u"Mail", 9, 41)), first);
}

TEST(ComposeScreen, HoursShowWithoutALeadingZero) {
    // "9:41" is narrower than "19:41"; the time is right aligned, so it starts further right.
    int single = FirstInk(InkColumns(ComposeBar(u"", 9, 41), 26));
    int twoDigits = FirstInk(InkColumns(ComposeBar(u"", 19, 41), 26));
    // The margin of 3 columns asks for about a digit's width of difference, so a leading zero or a
    // stray pixel would not pass.
    EXPECT_GT(single, twoDigits + 3);
}

// ---- the wait cursor ------------------------------------------------------------------------

TEST(ComposeScreen, WaitCursorInTheMiddleOnlyWhenAsked) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        // At scale 1 the cursor's box is 32 pixels wide and starts at ((100 - 32) / 2, (90 - 32) /
        // 2) = (34, 29), so it covers columns 34 to 65 and rows 29 to 60.
        const int w = 100 * scale, h = 90 * scale, size = 32 * scale;
        Picture full(w, h, 7);
        ScreenScene scene = NoTaskbar({Layer(0, 0, w, h, &full)});
        scene.scale = scale;
        Screen plain(w, h), waiting(w, h);
        ComposeScreen(scene, plain.target());
        scene.waitCursor = true;
        ComposeScreen(scene, waiting.target());

        // The bounds start inside out, so the first differing pixel sets all four, and maxX is
        // still -1 if the two screens are equal.
        int minX = w, maxX = -1, minY = h, maxY = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                EXPECT_EQ(plain.at(x, y), Expected(scene.layersBackToFront, x, y));
                // The cursor is found by comparing the two screens, so the test needs to know
                // neither its shape nor its colours.
                if (plain.at(x, y) == waiting.at(x, y)) continue;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        ASSERT_GE(maxX, 0) << "no cursor drawn";
        EXPECT_GE(minX, (w - size) / 2);
        EXPECT_LT(maxX, (w - size) / 2 + size);
        EXPECT_GE(minY, (h - size) / 2);
        EXPECT_LT(maxY, (h - size) / 2 + size);
        EXPECT_GE(maxX - minX, size * 3 / 4);  // a symbol of about the cursor's size
        // The middle of columns 34 to 65 is 49.5, half a pixel off the screen's 50. The tolerance
        // allows for that and for a symbol that is not quite symmetrical.
        EXPECT_NEAR((minX + maxX) / 2.0, w / 2.0, 1.5 * scale);
        EXPECT_NEAR((minY + maxY) / 2.0, h / 2.0, 1.5 * scale);
        EXPECT_EQ(waiting.at(w / 2, h / 2), plain.at(w / 2, h / 2));  // a ring: its hub is open
        EXPECT_TRUE(waiting.paddingIntact());
    }
}

TEST(ComposeScreen, WaitCursorOnAScreenSmallerThanItself) {
    // A 32 pixel cursor centred on 10 pixels would start at (10 - 32) / 2 = -11, so it has to be
    // clipped on every side. Intact padding shows that no row was drawn past its right end.
    Screen screen(10, 10);
    ScreenScene scene = NoTaskbar({});
    scene.waitCursor = true;
    ComposeScreen(scene, screen.target());
    EXPECT_TRUE(screen.paddingIntact());
}

}  // namespace
}  // namespace handheld
