// Drawing operations of the GDI raster over one bitmap.
#include "gdi/raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ce::gdi {
namespace {

// Rectangles are kept in 64-bit arithmetic until clipped, so that huge or negative sizes
// coming from callers cannot overflow.
struct Span {
    // Half-open: begin is included, end is not, and begin >= end means nothing is covered.
    int64_t begin;
    int64_t end;
};

// The result can have begin beyond end when the ranges do not meet, so callers test for that
// before using it.
Span ClipSpan(int64_t begin, int64_t end, int64_t lo, int64_t hi) {
    return {std::max(begin, lo), std::min(end, hi)};
}

void Record(const Canvas& canvas, const RECT& r) {
    if (canvas.damage != nullptr && !RectEmpty(r)) UnionInto(*canvas.damage, r);
}

// Shifts by the origin and then clips. With origin 10 and clip 8 to 25, logical -5 to 20 becomes 5
// to 30 and then 8 to 25. The casts lose nothing, because the results lie within the clip's own
// LONG bounds.
RECT ToBitmapClipped(const Canvas& canvas, const RECT& logical) {
    Span xs =
        ClipSpan(int64_t{logical.left} + canvas.originX, int64_t{logical.right} + canvas.originX,
                 canvas.clip.left, canvas.clip.right);
    Span ys =
        ClipSpan(int64_t{logical.top} + canvas.originY, int64_t{logical.bottom} + canvas.originY,
                 canvas.clip.top, canvas.clip.bottom);
    if (xs.begin >= xs.end || ys.begin >= ys.end) return RECT{0, 0, 0, 0};
    return RECT{static_cast<LONG>(xs.begin), static_cast<LONG>(ys.begin), static_cast<LONG>(xs.end),
                static_cast<LONG>(ys.end)};
}

// Where each destination pixel along one axis takes its source from: for destination offset
// i in [0, n) the source offset is i * sn / n (mirrored when flip), or -1 outside the clip.
struct AxisMap {
    int64_t destBegin = 0;    // first destination bitmap coordinate mapped
    std::vector<int> source;  // source bitmap coordinate per destination pixel, -1 = skip
};

// Both n and sn must be positive; StretchCopy returns early on zero sizes. Two source pixels over
// four destination ones give offsets 0, 0, 1, 1, or 1, 1, 0, 0 when flipped. Four over two give 0
// and 2.
AxisMap MapAxis(int64_t destStart, int64_t n, int64_t destLo, int64_t destHi, int64_t sourceStart,
                int64_t sn, int64_t sourceLo, int64_t sourceHi, bool flip) {
    AxisMap map;
    Span d = ClipSpan(destStart, destStart + n, destLo, destHi);
    if (d.begin >= d.end) return map;
    map.destBegin = d.begin;
    // Sized by the clipped range, so a huge requested size costs no more memory than the visible
    // part.
    map.source.resize(static_cast<size_t>(d.end - d.begin));
    for (int64_t dest = d.begin; dest < d.end; ++dest) {
        // Counted from the unclipped start, so clipping hides pixels without shifting which source
        // pixel the others sample.
        int64_t i = dest - destStart;
        int64_t j = i * sn / n;
        if (flip) j = sn - 1 - j;
        int64_t s = sourceStart + j;
        map.source[static_cast<size_t>(dest - d.begin)] =
            (s >= sourceLo && s < sourceHi) ? static_cast<int>(s) : -1;
    }
    return map;
}

// Pixel 0 gets exactly from and pixel n - 1 exactly to. From 0 to 0xFF00 over five pixels, the
// middle one gives 65280 * 2 / 4 = 32640, whose high byte is 127. A single pixel takes from, which
// also avoids dividing by zero.
uint8_t Channel(uint16_t from, uint16_t to, int64_t i, int64_t n) {
    if (n <= 1) return static_cast<uint8_t>(from >> 8);
    int64_t v = (int64_t{from} * (n - 1 - i) + int64_t{to} * i) / (n - 1);
    return static_cast<uint8_t>(v >> 8);
}

Pixel GradientPixel(Color16 from, Color16 to, int64_t i, int64_t n) {
    return (Pixel{Channel(from.red, to.red, i, n)} << 16) |
           (Pixel{Channel(from.green, to.green, i, n)} << 8) |
           Pixel{Channel(from.blue, to.blue, i, n)};
}

}  // namespace

// Row is called in this file after this test has passed, as it rules out a null or empty bitmap
// and an empty clip.
bool Canvas::Drawable() const {
    return bitmap != nullptr && !bitmap->Empty() && !RectEmpty(clip);
}

// A null or empty bitmap leaves the clip empty, so drawing on the result does nothing instead of
// failing.
Canvas WholeCanvas(const Bitmap* bitmap, RECT* damage) {
    Canvas c;
    c.bitmap = bitmap;
    if (bitmap != nullptr && !bitmap->Empty())
        c.clip = RECT{0, 0, bitmap->Width(), bitmap->Height()};
    c.damage = damage;
    return c;
}

// Inverted rectangles count as empty too, so callers need not put the edges in order first.
bool RectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT IntersectRects(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (RectEmpty(r)) return RECT{0, 0, 0, 0};
    return r;
}

void UnionInto(RECT& into, const RECT& r) {
    if (RectEmpty(r)) return;
    // An empty target is replaced, not widened. Otherwise a damage rectangle starting at 0, 0, 0,
    // 0 would stretch to the corner when 50, 50, 60, 60 is added.
    if (RectEmpty(into)) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

void Fill(const Canvas& canvas, const RECT& rect, Pixel pixel) {
    if (!canvas.Drawable()) return;
    RECT r = ToBitmapClipped(canvas, rect);
    if (RectEmpty(r)) return;
    for (int y = r.top; y < r.bottom; ++y) {
        Pixel* row = canvas.bitmap->Row(y);
        std::fill(row + r.left, row + r.right, pixel);
    }
    Record(canvas, r);
}

// Start 9 with size -10 covers 0 to 9 and is marked as mirrored. The + 1 is there because the
// start pixel itself belongs to the range.
BlitExtent ExtentOf(int64_t start, int64_t size) {
    if (size >= 0) return {start, size, false};
    return {start + size + 1, -size, true};
}

void StretchCopy(const Canvas& dest, int x, int y, int w, int h, const Canvas& source, int sx,
                 int sy, int sw, int sh) {
    if (!dest.Drawable() || !source.Drawable()) return;
    BlitExtent dx = ExtentOf(x, w), dy = ExtentOf(y, h);
    BlitExtent srcX = ExtentOf(sx, sw), srcY = ExtentOf(sy, sh);
    if (dx.size == 0 || dy.size == 0 || srcX.size == 0 || srcY.size == 0) return;
    // Mirroring on both sides cancels out, so an axis is flipped when exactly one side is
    // negative.
    bool flipX = dx.mirrored != srcX.mirrored, flipY = dy.mirrored != srcY.mirrored;

    AxisMap xs =
        MapAxis(dx.start + dest.originX, dx.size, dest.clip.left, dest.clip.right,
                srcX.start + source.originX, srcX.size, source.clip.left, source.clip.right, flipX);
    AxisMap ys =
        MapAxis(dy.start + dest.originY, dy.size, dest.clip.top, dest.clip.bottom,
                srcY.start + source.originY, srcY.size, source.clip.top, source.clip.bottom, flipY);
    if (xs.source.empty() || ys.source.empty()) return;

    // A copy within one picture reads from a snapshot of the rows it needs, so that
    // overlapping rectangles copy what was there before.
    const Bitmap* from = source.bitmap;
    Bitmap snapshot;
    int rowShift = 0;
    // Compares the pixel memory, not the Bitmap pointers, so two Bitmap objects over the same
    // pixels also get the snapshot.
    if (from->Memory() == dest.bitmap->Memory()) {
        // Starts as an inverted range, so if no destination row has a valid source row, lo stays
        // at or above hi and the copy ends below.
        int lo = source.clip.bottom, hi = source.clip.top;
        for (int s : ys.source) {
            if (s >= 0) lo = std::min(lo, s), hi = std::max(hi, s + 1);
        }
        // When the snapshot cannot be allocated, nothing is drawn and no damage is recorded.
        if (lo >= hi || !snapshot.Allocate(from->Width(), hi - lo)) return;
        for (int row = lo; row < hi; ++row) {
            std::memcpy(snapshot.Row(row - lo), from->Row(row), from->RowBytes());
        }
        from = &snapshot;
        // Row lo of the source is row 0 of the snapshot, so later row lookups subtract this.
        rowShift = lo;
    }

    // With equal sizes and no flip, i * sn / n is just i, so memcpy can replace the pixel loop.
    // Its ranges cannot overlap within one picture, because the snapshot is read instead.
    bool identityX = !flipX && srcX.size == dx.size;
    RECT changed{0, 0, 0, 0};
    for (size_t yi = 0; yi < ys.source.size(); ++yi) {
        int s = ys.source[yi];
        if (s < 0) continue;
        const Pixel* in = from->Row(s - rowShift);
        Pixel* out = dest.bitmap->Row(static_cast<int>(ys.destBegin + static_cast<int64_t>(yi)));
        int destY = static_cast<int>(ys.destBegin) + static_cast<int>(yi);
        if (identityX) {
            // The mapped source columns are consecutive: copy the valid run at once.
            size_t first = 0, n = xs.source.size();
            while (first < n && xs.source[first] < 0) ++first;
            size_t last = n;
            while (last > first && xs.source[last - 1] < 0) --last;
            if (first < last) {
                int destX = static_cast<int>(xs.destBegin) + static_cast<int>(first);
                std::memcpy(out + destX, in + xs.source[first], (last - first) * sizeof(Pixel));
                UnionInto(changed,
                          RECT{destX, destY, destX + static_cast<int>(last - first), destY + 1});
            }
            continue;
        }
        // Points at the first mapped column, so xi indexes the map and the output alike.
        Pixel* o = out + xs.destBegin;
        int lo = -1, hi = -1;
        for (size_t xi = 0; xi < xs.source.size(); ++xi) {
            int c = xs.source[xi];
            if (c < 0) continue;
            o[xi] = in[c];
            // Source positions run in one direction along the axis, so skipped pixels sit at the
            // ends and lo to hi holds no gaps.
            if (lo < 0) lo = static_cast<int>(xi);
            hi = static_cast<int>(xi) + 1;
        }
        if (lo >= 0) {
            int base = static_cast<int>(xs.destBegin);
            UnionInto(changed, RECT{base + lo, destY, base + hi, destY + 1});
        }
    }
    Record(dest, changed);
}

void Gradient(const Canvas& canvas, const RECT& rect, Color16 from, Color16 to, bool vertical) {
    if (!canvas.Drawable()) return;
    RECT r = ToBitmapClipped(canvas, rect);
    if (RectEmpty(r)) return;
    int64_t left = int64_t{rect.left} + canvas.originX;
    int64_t top = int64_t{rect.top} + canvas.originY;
    // The length comes from the unclipped rectangle, so repainting a small part gives the same
    // colours there as painting the whole.
    int64_t n = vertical ? int64_t{rect.bottom} - rect.top : int64_t{rect.right} - rect.left;
    if (vertical) {
        for (int y = r.top; y < r.bottom; ++y) {
            Pixel p = GradientPixel(from, to, y - top, n);
            Pixel* row = canvas.bitmap->Row(y);
            std::fill(row + r.left, row + r.right, p);
        }
    } else {
        // Each row of a horizontal gradient is the same, so one line is computed and copied to
        // them all.
        std::vector<Pixel> line(static_cast<size_t>(r.right - r.left));
        for (int x = r.left; x < r.right; ++x)
            line[x - r.left] = GradientPixel(from, to, x - left, n);
        for (int y = r.top; y < r.bottom; ++y) {
            std::memcpy(canvas.bitmap->Row(y) + r.left, line.data(), line.size() * sizeof(Pixel));
        }
    }
    Record(canvas, r);
}

void BlendCoverage(const Canvas& canvas, int x, int y, const uint8_t* coverage, int width,
                   int height, int pitch, Pixel color, const RECT& limit) {
    if (!canvas.Drawable() || coverage == nullptr || width <= 0 || height <= 0) return;
    // The limit is logical like x and y, so it is applied before the shift to bitmap coordinates.
    RECT area = IntersectRects(RECT{x, y, x + width, y + height}, limit);
    RECT r = ToBitmapClipped(canvas, area);
    if (RectEmpty(r)) return;
    uint32_t cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
    int bx = x + canvas.originX, by = y + canvas.originY;
    for (int row = r.top; row < r.bottom; ++row) {
        // Clipping may cut off the first rows or columns of the map, so the offsets count from the
        // unclipped corner bx, by.
        const uint8_t* cov = coverage + static_cast<ptrdiff_t>(row - by) * pitch;
        Pixel* out = canvas.bitmap->Row(row);
        for (int col = r.left; col < r.right; ++col) {
            uint32_t a = cov[col - bx];
            if (a == 0) continue;
            if (a == 255) {
                out[col] = color;
                continue;
            }
            Pixel d = out[col];
            uint32_t na = 255 - a;
            // Adding 127 rounds to the nearest value. Colour 201 over 100 at coverage 128 sums to
            // 38428; with 127 added and divided by 255 that is 151, where plain division would
            // give 150.
            uint32_t rr = (cr * a + ((d >> 16) & 0xFF) * na + 127) / 255;
            uint32_t gg = (cg * a + ((d >> 8) & 0xFF) * na + 127) / 255;
            uint32_t bb = (cb * a + (d & 0xFF) * na + 127) / 255;
            out[col] = (rr << 16) | (gg << 8) | bb;
        }
    }
    // Records the whole clipped area, including pixels whose coverage was zero.
    Record(canvas, r);
}

bool ReadPixel(const Canvas& canvas, int x, int y, Pixel& out) {
    if (!canvas.Drawable()) return false;
    int64_t bx = int64_t{x} + canvas.originX, by = int64_t{y} + canvas.originY;
    if (bx < canvas.clip.left || bx >= canvas.clip.right || by < canvas.clip.top ||
        by >= canvas.clip.bottom) {
        return false;
    }
    out = canvas.bitmap->Row(static_cast<int>(by))[bx] & 0x00FFFFFF;
    return true;
}

bool WritePixel(const Canvas& canvas, int x, int y, Pixel pixel) {
    Pixel old;
    // Serves as the bounds check; the value read is not used. Once it succeeds, the sums below are
    // known to lie inside the clip and so fit in an int.
    if (!ReadPixel(canvas, x, y, old)) return false;
    int bx = x + canvas.originX, by = y + canvas.originY;
    canvas.bitmap->Row(by)[bx] = pixel;
    Record(canvas, RECT{bx, by, bx + 1, by + 1});
    return true;
}

}  // namespace ce::gdi
