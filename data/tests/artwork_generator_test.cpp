// The artwork generator's pieces: reading the shape description, shape geometry, coverage
// (soft edges), the fixed palette and the strip layout.
#include <gtest/gtest.h>

#include "artwork_description.h"
#include "fixed_palette.h"
#include "icon_painter.h"
#include "raster.h"
#include "strip_builder.h"

namespace {

using namespace artwork;

// A parse failure is recorded with the parser's message but does not stop the test; the caller
// then gets an empty description and must assert on its size before indexing into it.
ArtworkDescription ParseOk(const std::string& text) {
    std::string error;
    const auto art = ParseArtworkDescription(text, error);
    EXPECT_TRUE(art) << error;
    return art.value_or(ArtworkDescription{});
}

TEST(ArtworkDescription, ReadsStripsPicturesSkipsAndForms) {
    const ArtworkDescription art = ParseOk(
        "# a comment line\n"
        "skip 006\n"
        "strip 013 power switch   # trailing comment\n"
        "  paint #ff0000\n"
        "  circle 24 24 10\n"
        "  on: paint #00ff0080\n"
        "  off: rect 1 2 3 4 1\n"
        "  polygon 1,1 5,1 3,4\n"
        "picture file 22\n"
        "  paint clear\n"
        "  polyline 2 0,0 10,10\n");
    ASSERT_EQ(art.strips.size(), 1u);
    const IconDescription& strip = art.strips[0];
    EXPECT_EQ(strip.number, 13);
    EXPECT_EQ(strip.name, "power");
    EXPECT_EQ(strip.kind, IconKind::Switch);
    // Only the circle, rect and polygon lines add shapes. The paint lines change the colour that
    // the shapes after them take, and the "off:" marker limits just the shape on its own line.
    ASSERT_EQ(strip.shapes.size(), 3u);
    EXPECT_EQ(strip.shapes[0].kind, ShapeKind::Circle);
    EXPECT_EQ(strip.shapes[1].form, FormFilter::OnlyOff);
    EXPECT_EQ(strip.shapes[1].params.size(), 5u);
    // "on: paint" changes the colour of pair 1 only.
    EXPECT_FLOAT_EQ(strip.shapes[2].paint[0].r, 1.0f);
    EXPECT_FLOAT_EQ(strip.shapes[2].paint[1].g, 1.0f);
    // The last two hex digits are the alpha: 0x80 is 128, about 0.502 of full opacity.
    EXPECT_NEAR(strip.shapes[2].paint[1].a, 128 / 255.0f, 1e-6);
    ASSERT_EQ(strip.shapes[2].points.size(), 3u);

    ASSERT_EQ(art.skipped, std::vector<int>{6});
    const IconDescription* file = FindPicture(art, "file");
    ASSERT_NE(file, nullptr);
    EXPECT_FLOAT_EQ(file->box, 22);
    EXPECT_TRUE(file->shapes[0].paint[0].clear);
    EXPECT_EQ(FindPicture(art, "absent"), nullptr);
}

TEST(ArtworkDescription, RejectsMalformedLinesWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"circle 1 2 3\n", "line 1: shape outside a strip or picture"},
        {"strip 50 a plain\n", "line 1: strip needs a number 000 to 049, a name and a kind"},
        {"strip 050 a plain\n", "line 1: strip needs a number 000 to 049, a name and a kind"},
        {"strip 001 a fancy\n", "line 1: unknown kind fancy"},
        {"strip 001 a plain\nskip 001\n", "line 2: number used twice"},
        {"picture p 0\n", "line 1: picture needs a name and a box size"},
        {"picture p 2\npicture p 2\n", "line 2: picture named twice"},
        {"strip 001 a plain\npaint red\n", "line 2: paint needs #RRGGBB, #RRGGBBAA or clear"},
        {"strip 001 a plain\npaint #12345g\n", "line 2: paint needs #RRGGBB, #RRGGBBAA or clear"},
        {"strip 001 a plain\n\n  star 1 2\n", "line 3: unknown statement star"},
        {"strip 001 a plain\ncircle 1 2\n", "line 2: wrong count of numbers for circle"},
        {"strip 001 a plain\ncircle 1 2 x\n", "line 2: bad number x"},
        {"strip 001 a plain\ncircle 1 2 nan\n", "line 2: bad number nan"},
        {"strip 001 a plain\ncircle 1 2 inf\n", "line 2: bad number inf"},
        {"strip 001 a plain\ncircle 1e30 2 3\n", "line 2: bad number 1e30"},
        {"strip 001 a plain\ncircle 1 2 -3\n", "line 2: size out of range for circle"},
        {"strip 001 a plain\narc 1 2 3 1 90 10\n", "line 2: size out of range for arc"},
        {"strip 001 a plain\npolygon 1,1 2,2\n", "line 2: wrong count of points for polygon"},
        {"strip 001 a plain\npolygon 1,1 2,2 3;3\n", "line 2: bad point 3;3"},
        {"strip 001 a plain\ncircle 1 2 3 4,4\n", "line 2: wrong count of points for circle"},
        {"strip 001 a plain\non:\n", "line 2: form marker without a statement"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseArtworkDescription(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Fills in geometry only; paint and form keep the defaults of Shape. The meaning of params depends
// on the kind, and polylines and polygons take their corners from points instead.
Shape MakeShape(ShapeKind kind, std::vector<float> params, std::vector<Point> points = {}) {
    Shape s;
    s.kind = kind;
    s.params = std::move(params);
    s.points = std::move(points);
    return s;
}

TEST(ShapeGeometry, InsideTests) {
    struct Case {
        const char* what;
        Shape shape;
        float x, y;
        bool inside;
    };
    const Shape circle = MakeShape(ShapeKind::Circle, {10, 10, 5});
    // The radius 5 runs along the middle of the band, and the width 2 spreads to both sides, from
    // 4 to 6. That is why x = 15.5, at distance 5.5 from the centre, counts as inside.
    const Shape ring = MakeShape(ShapeKind::Ring, {10, 10, 5, 2});
    // An arc over the top (180° to 360° with y pointing down) and one that wraps past 360°.
    const Shape top = MakeShape(ShapeKind::Arc, {10, 10, 5, 2, 180, 360});
    // 300 to 420 degrees passes through 360 and ends at 60. East (0 degrees) must be found as 360,
    // and the south-east point, offset by 5 times (0.5, 0.866), lies right at the 60 degree end.
    const Shape wrap = MakeShape(ShapeKind::Arc, {10, 10, 5, 2, 300, 420});
    // The corner radius is 4, so the corner circle is centred at (4, 4). The point (0.3, 0.3) is
    // about 5.2 away from it and falls outside, although it is within the plain 10 x 10 rectangle.
    const Shape rounded = MakeShape(ShapeKind::Rect, {0, 0, 10, 10, 4});
    // Width 2 reaches 1 to either side of the line and also past its ends: y = 0.9 and x = -0.9
    // are inside, y = 1.1 is not.
    const Shape line = MakeShape(ShapeKind::Line, {0, 0, 10, 0, 2});
    // The only parameter is the width. The outline is stroked and not filled, so (5, 5), which is
    // 5 away from both legs, stays outside.
    const Shape bent = MakeShape(ShapeKind::Polyline, {2}, {{0, 0}, {10, 0}, {10, 10}});
    // The long side is x + y = 10: (2, 2) sums to 4 and is inside, (6, 6) sums to 12 and is not.
    const Shape triangle = MakeShape(ShapeKind::Polygon, {}, {{0, 0}, {10, 0}, {0, 10}});
    const Case cases[] = {
        {"circle centre", circle, 10, 10, true},
        {"circle edge", circle, 14.9f, 10, true},
        {"circle outside", circle, 15.1f, 10, false},
        {"ring band", ring, 15.5f, 10, true},
        {"ring hole", ring, 10, 10, false},
        {"arc top", top, 10, 5, true},
        {"arc bottom", top, 10, 15, false},
        {"arc round end", top, 5, 11, true},
        {"wrapping arc east", wrap, 15, 10, true},
        {"wrapping arc south-east", wrap, 10 + 5 * 0.5f, 10 + 5 * 0.866f, true},
        {"wrapping arc west", wrap, 5, 10, false},
        {"rounded rect middle", rounded, 5, 5, true},
        {"rounded rect cut corner", rounded, 0.3f, 0.3f, false},
        {"rounded rect straight edge", rounded, 5, 0.1f, true},
        {"line body", line, 5, 0.9f, true},
        {"line round cap", line, -0.9f, 0, true},
        {"line beside", line, 5, 1.1f, false},
        {"polyline second leg", bent, 10.9f, 5, true},
        {"polyline inside the bend", bent, 5, 5, false},
        {"polygon inside", triangle, 2, 2, true},
        {"polygon across hypotenuse", triangle, 6, 6, false},
    };
    // "arc round end" tests (5, 11), which lies just beyond the 180 degree end at (5, 10). Its
    // distance of 1 equals half the band width, so only a round cap that includes its own edge
    // makes it a hit.
    for (const Case& c : cases) EXPECT_EQ(ShapeContains(c.shape, c.x, c.y), c.inside) << c.what;
}

TEST(Canvas, CoverageGivesSoftEdges) {
    Canvas canvas(8);
    Paint white{1, 1, 1, 1, false};
    // One shape unit is one pixel here. The right edge at 4.5 therefore cuts through pixel 4,
    // which spans 4 to 5, while pixels 0 to 3 are fully covered.
    canvas.Draw(MakeShape(ShapeKind::Rect, {0, 0, 4.5f, 8}), white, 1.0f);
    EXPECT_FLOAT_EQ(canvas.at(0, 3).a, 1.0f);
    EXPECT_FLOAT_EQ(canvas.at(4, 3).a, 0.5f);  // half the pixel is covered
    EXPECT_FLOAT_EQ(canvas.at(6, 3).a, 0.0f);

    // A clear paint cuts out what lies below it.
    Paint clear;
    clear.clear = true;
    // The cut is one pixel wide: column 0 loses its alpha, and column 1 must keep what the first
    // rectangle left there.
    canvas.Draw(MakeShape(ShapeKind::Rect, {0, 0, 1, 8}), clear, 1.0f);
    EXPECT_FLOAT_EQ(canvas.at(0, 3).a, 0.0f);
    EXPECT_FLOAT_EQ(canvas.at(1, 3).a, 1.0f);
}

TEST(FixedPalette, GreysStayGreyAndCubeColoursAreExact) {
    const auto& palette = FixedPalette();
    // Runs through every byte value because a grey input could also be matched by a slightly
    // tinted palette entry, and a mask frame has to stay grey throughout.
    for (int v = 0; v < 256; ++v) {
        const PaletteColour c = palette[NearestPaletteIndex(v, v, v)];
        EXPECT_TRUE(c.r == c.g && c.g == c.b) << v;
        EXPECT_LE(std::abs(c.r - v), 4) << v;  // 46 grey levels: soft mask edges survive
    }
    // The three channels are 0, 2 and 4 times 0x33, levels of a six-step colour cube, so the
    // nearest entry has to be the colour itself.
    const PaletteColour blue = palette[NearestPaletteIndex(0x00, 0x66, 0xCC)];
    EXPECT_EQ(blue.r, 0x00);
    EXPECT_EQ(blue.g, 0x66);
    EXPECT_EQ(blue.b, 0xCC);
}

// A 4 x 4 box with a red square over units 1 to 3 and a blue badge in the top left corner that
// belongs to the on form only. Both paints of each shape are equal, so a difference between the
// two forms comes from the kind or the form filter, not from the colours.
IconDescription SquareIcon(IconKind kind) {
    IconDescription icon;
    icon.number = 1;
    icon.name = "square";
    icon.kind = kind;
    icon.box = 4;
    Shape s = MakeShape(ShapeKind::Rect, {1, 1, 2, 2});
    s.paint[0] = s.paint[1] = Paint{1, 0, 0, 1, false};
    icon.shapes.push_back(s);
    Shape badge = MakeShape(ShapeKind::Rect, {0, 0, 1, 1});
    badge.paint[0] = badge.paint[1] = Paint{0, 0, 1, 1, false};
    badge.form = FormFilter::OnlyOn;
    icon.shapes.push_back(badge);
    return icon;
}

TEST(StripBuilder, LaysOutPicturesAndMasksInPairs) {
    // The frame size equals the box, so one unit is one pixel. Four frames of 4 pixels give a
    // width of 16: picture 0 at x = 0, mask 0 at 4, picture 1 at 8 and mask 1 at 12.
    const RgbImage strip = BuildStrip(SquareIcon(IconKind::Plain), 4);
    ASSERT_EQ(strip.width, 16);
    ASSERT_EQ(strip.height, 4);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = strip.at(x, y);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(1, 1), (std::vector<int>{255, 0, 0}));          // pair 0 picture: red square
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 0}));            // black where nothing is drawn
    EXPECT_EQ(pixel(4 + 1, 1), (std::vector<int>{255, 255, 255}));  // its mask: opaque
    EXPECT_EQ(pixel(4 + 0, 0), (std::vector<int>{0, 0, 0}));        // and clear around it
    EXPECT_EQ(pixel(8 + 0, 0), (std::vector<int>{0, 0, 255}));      // pair 1 adds the badge
    // The same corner is black in mask 0, so the badge has to reach the mask of its own pair as
    // well as the picture.
    EXPECT_EQ(pixel(12 + 0, 0), (std::vector<int>{255, 255, 255}));
}

TEST(IconPainter, KindsChangeTheSecondForm) {
    // Switch: off (pair 0) is grey, on (pair 1) keeps the colour.
    const Canvas off = PaintForm(SquareIcon(IconKind::Switch), 0, 4);
    // Pixel (1, 1) lies in the red square, whose red and green differ in the description; equal
    // channels here can only come from the greying.
    const Rgba o = off.at(1, 1);
    EXPECT_FLOAT_EQ(o.r, o.g);
    EXPECT_FLOAT_EQ(o.g, o.b);
    const Canvas on = PaintForm(SquareIcon(IconKind::Switch), 1, 4);
    EXPECT_GT(on.at(1, 1).r, on.at(1, 1).g);

    // Group: the highlighted form is lighter and glows where the normal form is clear.
    const Canvas normal = PaintForm(SquareIcon(IconKind::Group), 0, 4);
    const Canvas lit = PaintForm(SquareIcon(IconKind::Group), 1, 4);
    // Pure red has no green, so a rise in green shows that the colour moved towards white.
    EXPECT_GT(lit.at(1, 1).g, normal.at(1, 1).g);
    // The square ends at x = 3, which makes pixel 3 the first one to its right, and the badge does
    // not reach it. Alpha there in the highlighted form can only be the glow.
    EXPECT_FLOAT_EQ(normal.at(3, 1).a, 0.0f);
    EXPECT_GT(lit.at(3, 1).a, 0.0f);
}

}  // namespace
