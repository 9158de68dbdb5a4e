// Geometry of the shapes (inside tests) and their coverage-based compositing.
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace artwork {
namespace {

// Decides which points a shape covers and turns that into blended pixels. Draw takes the pixels to
// visit from Bounds, samples ShapeContains within each and passes the covered share to Composite.
// The order of calls matters: a shape covers or cuts what was drawn before it, and GlowBehind
// fills what is still transparent when it runs. The geometry works in design units and reads
// params by index without checking, so a shape must carry the numbers its kind requires.
constexpr int kSamplesPerAxis = 4;

// Projects the point onto the line through a and b and clamps the result to the segment, which is
// what makes line ends round. For (0,0)-(10,0) and the point (13,4), t = 1.3 becomes 1 and the
// distance is 5. A segment of zero length is treated as the point a.
float DistanceToSegment(float px, float py, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSq = dx * dx + dy * dy;
    float t = lengthSq > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / lengthSq : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Clamps the point to the rectangle shrunk by r and accepts it within r of the result, so only
// corners are cut. In a 10 × 10 rectangle at the origin with r = 2, (0.5,0.5) clamps to (2,2),
// about 2.12 away, and is outside.
bool InsideRoundedRect(const std::vector<float>& p, float x, float y) {
    const float left = p[0], top = p[1], right = p[0] + p[2], bottom = p[1] + p[3];
    if (x < left || x > right || y < top || y > bottom) return false;
    // Capping the radius at half the shorter side keeps the lower clamp bounds below from passing
    // the upper ones.
    const float r = p.size() > 4 ? std::min({p[4], p[2] / 2, p[3] / 2}) : 0;
    const float cx = std::clamp(x, left + r, right - r);
    const float cy = std::clamp(y, top + r, bottom - r);
    return std::hypot(x - cx, y - cy) <= r;
}

// The end angle must not be below the start, so an arc across east ends past 360. With 300 to 420,
// a point due east has angle 0, which becomes 360 and lies inside.
bool InsideArc(const std::vector<float>& p, float x, float y) {
    const float cx = p[0], cy = p[1], r = p[2], halfWidth = p[3] / 2;
    const float start = p[4], end = p[5];
    auto endPoint = [&](float degrees) {
        const float rad = degrees * std::numbers::pi_v<float> / 180;
        return Point{cx + r * std::cos(rad), cy + r * std::sin(rad)};
    };
    // Round ends.
    for (float deg : {start, end}) {
        // Tested first, because the angle test below would reject the part of a round end that
        // reaches past the arc.
        const Point e = endPoint(deg);
        if (std::hypot(x - e.x, y - e.y) <= halfWidth) return true;
    }
    if (std::abs(std::hypot(x - cx, y - cy) - r) > halfWidth) return false;
    float angle = std::atan2(y - cy, x - cx) * 180 / std::numbers::pi_v<float>;
    // Bring the angle into [start, start + 360).
    angle = start + std::fmod(std::fmod(angle - start, 360.0f) + 360.0f, 360.0f);
    return angle <= end;
}

// Counts the edges crossed by a ray towards larger x, adding 1 for those going down the picture
// and subtracting 1 for those going up. Overlaps wound the same way stay filled; a part wound the
// opposite way can cancel to 0 and become a hole.
bool InsidePolygon(const std::vector<Point>& pts, float x, float y) {
    int winding = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point a = pts[i], b = pts[(i + 1) % pts.size()];
        const float cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        // One end of each edge counts as on the ray's level and the other does not, so a vertex
        // exactly at y is not counted twice.
        if (a.y <= y) {
            if (b.y > y && cross > 0) ++winding;
        } else if (b.y <= y && cross < 0) {
            --winding;
        }
    }
    return winding != 0;
}

// Bounding box of a shape in design units (generous; used to limit the pixels visited).
void Bounds(const Shape& s, float& x0, float& y0, float& x1, float& y1) {
    const auto& p = s.params;
    switch (s.kind) {
        case ShapeKind::Circle:
            x0 = p[0] - p[2];
            y0 = p[1] - p[2];
            x1 = p[0] + p[2];
            y1 = p[1] + p[2];
            return;
        case ShapeKind::Ring:
        case ShapeKind::Arc: {
            const float r = p[2] + p[3] / 2;
            x0 = p[0] - r;
            y0 = p[1] - r;
            x1 = p[0] + r;
            y1 = p[1] + r;
            return;
        }
        case ShapeKind::Rect:
            x0 = p[0];
            y0 = p[1];
            x1 = p[0] + p[2];
            y1 = p[1] + p[3];
            return;
        case ShapeKind::Line: {
            const float w = p[4] / 2;
            x0 = std::min(p[0], p[2]) - w;
            y0 = std::min(p[1], p[3]) - w;
            x1 = std::max(p[0], p[2]) + w;
            y1 = std::max(p[1], p[3]) + w;
            return;
        }
        case ShapeKind::Polyline:
        case ShapeKind::Polygon: {
            const float w = s.kind == ShapeKind::Polyline ? p[0] / 2 : 0;
            // Starts inside out so that the first point replaces all four limits.
            x0 = y0 = 1e9f;
            x1 = y1 = -1e9f;
            for (Point q : s.points) {
                x0 = std::min(x0, q.x - w);
                y0 = std::min(y0, q.y - w);
                x1 = std::max(x1, q.x + w);
                y1 = std::max(y1, q.y + w);
            }
            return;
        }
    }
}

}  // namespace

bool ShapeContains(const Shape& s, float x, float y) {
    const auto& p = s.params;
    switch (s.kind) {
        case ShapeKind::Circle:
            return std::hypot(x - p[0], y - p[1]) <= p[2];
        case ShapeKind::Ring:
            return std::abs(std::hypot(x - p[0], y - p[1]) - p[2]) <= p[3] / 2;
        case ShapeKind::Arc:
            return InsideArc(p, x, y);
        case ShapeKind::Rect:
            return InsideRoundedRect(p, x, y);
        case ShapeKind::Line:
            return DistanceToSegment(x, y, {p[0], p[1]}, {p[2], p[3]}) <= p[4] / 2;
        case ShapeKind::Polyline:
            // The segments share their corner points, so their round ends form the joins. A single
            // point has no segment and draws nothing.
            for (size_t i = 0; i + 1 < s.points.size(); ++i)
                if (DistanceToSegment(x, y, s.points[i], s.points[i + 1]) <= p[0] / 2) return true;
            return false;
        case ShapeKind::Polygon:
            return InsidePolygon(s.points, x, y);
    }
    return false;
}

Canvas::Canvas(int size) : size_(size), pixels_(static_cast<size_t>(size) * size) {}

// Source-over blending on premultiplied values. Opaque red at coverage 0.5 over opaque blue gives
// r = 0.5, b = 0.5, a = 1. A clear paint instead scales all four channels down, ignoring its own
// colour and alpha.
void Canvas::Composite(int x, int y, const Paint& paint, float coverage) {
    Rgba& px = pixels_[y * size_ + x];
    if (paint.clear) {
        const float keep = 1 - coverage;
        px = {px.r * keep, px.g * keep, px.b * keep, px.a * keep};
        return;
    }
    const float a = paint.a * coverage;
    px.r = paint.r * a + px.r * (1 - a);
    px.g = paint.g * a + px.g * (1 - a);
    px.b = paint.b * a + px.b * (1 - a);
    px.a = a + px.a * (1 - a);
}

void Canvas::Draw(const Shape& shape, const Paint& paint, float scale) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Bounds(shape, x0, y0, x1, y1);
    // Limits the box to the canvas, so parts of a shape beyond the edge are dropped and Composite
    // gets valid indexes.
    const int px0 = std::max(0, static_cast<int>(std::floor(x0 * scale)));
    const int py0 = std::max(0, static_cast<int>(std::floor(y0 * scale)));
    const int px1 = std::min(size_ - 1, static_cast<int>(std::ceil(x1 * scale)));
    const int py1 = std::min(size_ - 1, static_cast<int>(std::ceil(y1 * scale)));
    for (int y = py0; y <= py1; ++y) {
        for (int x = px0; x <= px1; ++x) {
            int inside = 0;
            // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel on each axis; dividing by scale
            // takes them back to design units. With 8 of 16 inside, coverage is 0.5.
            for (int sy = 0; sy < kSamplesPerAxis; ++sy)
                for (int sx = 0; sx < kSamplesPerAxis; ++sx)
                    inside += ShapeContains(shape, (x + (sx + 0.5f) / kSamplesPerAxis) / scale,
                                            (y + (sy + 0.5f) / kSamplesPerAxis) / scale);
            if (inside) Composite(x, y, paint, inside / float(kSamplesPerAxis * kSamplesPerAxis));
        }
    }
}

// Call it after the last Draw: a clear shape drawn later would cut the glow away too.
void Canvas::GlowBehind(Point centre, float radius, const Paint& colour, float scale,
                        float strength) {
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            const float d =
                std::hypot((x + 0.5f) / scale - centre.x, (y + 0.5f) / scale - centre.y);
            if (d >= radius) continue;
            const float t = 1 - d / radius;
            // Squaring makes the light fade quickly: with strength 0.9, halfway out it is 0.9 ×
            // 0.25 = 0.225.
            const float a = strength * t * t;
            // "Behind": the glow only shows where the drawing leaves the pixel uncovered.
            Rgba& px = pixels_[y * size_ + x];
            const float under = a * (1 - px.a);
            px.r += colour.r * under;
            px.g += colour.g * under;
            px.b += colour.b * under;
            px.a += under;
        }
    }
}

}  // namespace artwork
