// The artwork as the repository describes it: simple vector shapes per picture, read from a
// text file (icons.txt). Nothing here draws; see icon_painter.h for that.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace artwork {

struct Point {
    float x;
    float y;
};

// Colour of the shapes that follow, straight (not premultiplied) RGBA in 0..1. A "clear"
// paint cuts the shape out of what was drawn before it.
struct Paint {
    float r = 0, g = 0, b = 0, a = 1;
    bool clear = false;
};

enum class ShapeKind {
    Circle,    // cx cy r
    Ring,      // cx cy r width
    Arc,       // cx cy r width startDegrees endDegrees (0 = east, 90 = south)
    Rect,      // x y w h [cornerRadius]
    Line,      // x1 y1 x2 y2 width, round ends
    Polyline,  // width, then points; round joins and ends
    Polygon,   // points, filled by the non-zero rule
};

// Which form of a picture a shape belongs to: pair 0 ("off" / normal), pair 1 ("on" /
// highlighted) or both.
enum class FormFilter { Both, OnlyOff, OnlyOn };

struct Shape {
    ShapeKind kind;
    std::vector<float> params;  // the numbers listed with each kind above
    std::vector<Point> points;  // Polyline and Polygon only
    Paint paint[2];             // colour in pair 0 and in pair 1 (usually the same)
    FormFilter form = FormFilter::Both;
};

// How the second form (pair 1) of a strip differs from the first.
enum class IconKind {
    Plain,   // both forms alike, apart from shapes marked on:/off:
    Group,   // pair 1 is the highlighted form: brighter, with a soft glow behind it
    Switch,  // pair 0 is the "off" form: muted to grey; pair 1 the "on" form in full colour
};

struct IconDescription {
    int number = -1;   // the strip's file number (NNN.gif); -1 for the named pictures
    std::string name;  // what the picture stands for; stored in the GIF as its comment
    IconKind kind = IconKind::Plain;
    float box = 48;  // the design coordinates span box × box
    std::vector<Shape> shapes;
};

struct ArtworkDescription {
    std::vector<IconDescription> strips;    // numbered strips, in the order of the file
    std::vector<IconDescription> pictures;  // named pictures: "product", "folder_open", ...
    std::vector<int> skipped;               // numbers that must not exist (see icons.txt)
};

// Parses the description text. On a malformed line returns nothing and sets error to
// "line N: reason".
std::optional<ArtworkDescription> ParseArtworkDescription(const std::string& text,
                                                          std::string& error);

// Finds a named picture, or null.
const IconDescription* FindPicture(const ArtworkDescription& art, const std::string& name);

}  // namespace artwork
