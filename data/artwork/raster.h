// An anti-aliased raster for the artwork: a square canvas of premultiplied RGBA that shapes
// are composited onto, each pixel covered by a 4 × 4 grid of samples.
#pragma once

#include <vector>

#include "artwork_description.h"

namespace artwork {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // premultiplied by a
};

class Canvas {
  public:
    explicit Canvas(int size);

    int size() const { return size_; }
    const Rgba& at(int x, int y) const { return pixels_[y * size_ + x]; }

    // Draws a shape given in design units; scale = pixels per design unit.
    void Draw(const Shape& shape, const Paint& paint, float scale);

    // A soft round light behind everything drawn so far: opacity falls from `strength` at
    // the centre to 0 at radius (design units).
    void GlowBehind(Point centre, float radius, const Paint& colour, float scale, float strength);

  private:
    void Composite(int x, int y, const Paint& paint, float coverage);

    int size_;
    std::vector<Rgba> pixels_;
};

// Whether a point (design units) lies inside a shape. Exposed for the tests of the geometry.
bool ShapeContains(const Shape& shape, float x, float y);

}  // namespace artwork
