// Drawing operations of the GDI raster over one bitmap: fills, nearest-pixel stretching
// copies, rectangle gradients and coverage blending for text. A Canvas says where logical
// (0, 0) lies in the bitmap and which part of the bitmap may be touched; every operation is
// clipped to it and records the rectangle it changed.
#pragma once

#include "gdi/bitmap.h"

namespace ce::gdi {

struct Canvas {
    const Bitmap* bitmap = nullptr;
    RECT clip{};             // in bitmap coordinates, never outside the bitmap
    int originX = 0;         // bitmap x of logical x 0
    int originY = 0;         // bitmap y of logical y 0
    RECT* damage = nullptr;  // grows by every changed rectangle (bitmap coordinates); optional

    bool Drawable() const;
};

// A canvas over the whole bitmap with the origin at its top left corner.
Canvas WholeCanvas(const Bitmap* bitmap, RECT* damage = nullptr);

bool RectEmpty(const RECT& r);
RECT IntersectRects(const RECT& a, const RECT& b);
void UnionInto(RECT& into, const RECT& r);

// Fills a logical rectangle.
void Fill(const Canvas& canvas, const RECT& rect, Pixel pixel);

// The pixels a blit's position and size cover along one axis. A negative size counts back from
// the given pixel itself (start + size + 1 .. start), as the platform's blits do, so that the
// mirroring call (x + w - 1, -w) covers x .. x + w - 1 exactly as (x, w) does.
struct BlitExtent {
    int64_t start;  // first pixel covered
    int64_t size;   // pixels covered, never negative
    bool mirrored;  // the size was negative
};
BlitExtent ExtentOf(int64_t start, int64_t size);

// Copies the logical source rectangle (sx, sy, sw, sh) of source onto the logical destination
// rectangle (x, y, w, h) of dest, sampling the nearest source pixel. A negative size on either
// side mirrors along that axis (see BlitExtent); negative on both sides does not.
// Destination pixels whose source falls outside the source canvas's clip stay unchanged.
void StretchCopy(const Canvas& dest, int x, int y, int w, int h, const Canvas& source, int sx,
                 int sy, int sw, int sh);

// Fills a logical rectangle with a gradient between two 16-bit-per-channel colours (colour in
// the high byte); `from` at the left (or top) pixel, `to` at the right (or bottom) one.
struct Color16 {
    uint16_t red, green, blue;
};
void Gradient(const Canvas& canvas, const RECT& rect, Color16 from, Color16 to, bool vertical);

// Blends an 8-bit coverage map (255 = solid) in colour at logical (x, y), clipped further to
// the logical rectangle limit.
void BlendCoverage(const Canvas& canvas, int x, int y, const uint8_t* coverage, int width,
                   int height, int pitch, Pixel color, const RECT& limit);

bool ReadPixel(const Canvas& canvas, int x, int y, Pixel& out);
bool WritePixel(const Canvas& canvas, int x, int y, Pixel pixel);

}  // namespace ce::gdi
