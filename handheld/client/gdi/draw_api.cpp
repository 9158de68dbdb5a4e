// Drawing functions of DCs: blits, gradients, fills, rectangles and single pixels.
#include <ce/gdi.h>

#include "gdi/device_context.h"

#include <algorithm>

using namespace ce::gdi;

namespace {

// FillRect takes a brush handle or a system colour index + 1.
bool BrushColor(HBRUSH brush, COLORREF& color, bool& hollow) {
    uintptr_t value = reinterpret_cast<uintptr_t>(brush);
    // Small values are taken as colour indexes before any handle lookup. The added 1 keeps index 0
    // apart from a null brush: value 1 means colour 0.
    if (value > 0 && value <= static_cast<uintptr_t>(COLOR_GRADIENTINACTIVECAPTION) + 1) {
        color = SystemColor(static_cast<int>(value) - 1);
        hollow = false;
        return true;
    }
    auto b = Find<BrushObject>(brush, ObjectKind::Brush);
    if (!b) return false;
    color = b->color;
    hollow = b->hollow;
    return true;
}

// Serves the three operations that need no source. BLACKNESS and WHITENESS ignore the brush;
// PATCOPY uses the selected one, and with a hollow brush it succeeds without drawing.
BOOL FillWithRop(DeviceContext& dc, int x, int y, int w, int h, DWORD rop) {
    COLORREF color;
    if (rop == BLACKNESS) {
        color = RGB(0, 0, 0);
    } else if (rop == WHITENESS) {
        color = RGB(255, 255, 255);
    } else {
        if (!dc.brush || dc.brush->hollow) return TRUE;
        color = dc.brush->color;
    }
    // A negative size covers the pixels a mirrored copy of that size would.
    BlitExtent xs = ExtentOf(x, w), ys = ExtentOf(y, h);
    // The ends are added in 64 bits and then limited to the LONG range. A start of 2147483000 with
    // a size of 1000 ends at 2147483647 instead of wrapping to a negative edge.
    auto clamped = [](int64_t v) {
        return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    RECT r{clamped(xs.start), clamped(ys.start), clamped(xs.start + xs.size),
           clamped(ys.start + ys.size)};
    Fill(dc.GetCanvas(), r, PixelFromColor(color));
    return TRUE;
}

}  // namespace

extern "C" {

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
    auto d = FindDC(dest);
    if (!d) return FALSE;
    // These return before the source is looked up, so source may be null for them.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
        return FillWithRop(*d, x, y, width, height, rop);
    }
    // The operation is checked before the source, so an unsupported one reports
    // ERROR_NOT_SUPPORTED whatever source is.
    if (rop != SRCCOPY) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    auto s = FindDC(source);
    if (!s) return FALSE;
    StretchCopy(d->GetCanvas(), x, y, width, height, s->GetCanvas(), sourceX, sourceY, sourceWidth,
                sourceHeight);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    // Fills are taken out before the test for negative sizes because FillWithRop accepts those,
    // while a copy does not.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
        auto d = FindDC(dest);
        return d ? FillWithRop(*d, x, y, width, height, rop) : FALSE;
    }
    // A plain copy never mirrors: sizes below zero copy nothing.
    if (width < 0 || height < 0) return FindDC(dest) && FindDC(source) ? TRUE : FALSE;
    // The same size goes in for both sides, so the copy is one to one; StretchBlt also rejects the
    // unsupported operations.
    return StretchBlt(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

BOOL GradientFill(HDC hdc, PTRIVERTEX vertices, ULONG vertexCount, void* mesh, ULONG meshCount,
                  ULONG mode) {
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    if (vertices == nullptr || mesh == nullptr ||
        (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    // All indexes are checked before anything is drawn, so a bad one in the last rectangle does
    // not leave the earlier ones painted.
    for (ULONG i = 0; i < meshCount; ++i) {
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    Canvas canvas = dc->GetCanvas();
    bool vertical = mode == GRADIENT_FILL_RECT_V;
    for (ULONG i = 0; i < meshCount; ++i) {
        const TRIVERTEX* a = &vertices[rects[i].UpperLeft];
        const TRIVERTEX* b = &vertices[rects[i].LowerRight];
        // The colour follows its vertex: the one further left (or up) starts the gradient.
        bool swapped = vertical ? a->y > b->y : a->x > b->x;
        // In horizontal mode, a red vertex at x = 100 and a blue one at x = 20 are exchanged,
        // giving blue at 20 and red at 100. Only the pointers move; the caller's vertices are
        // untouched.
        if (swapped) std::swap(a, b);
        // The swap orders the gradient's axis only. The other axis may still run backwards, so
        // both are sorted here.
        RECT r{std::min(a->x, b->x), std::min(a->y, b->y), std::max(a->x, b->x),
               std::max(a->y, b->y)};
        Gradient(canvas, r, Color16{a->Red, a->Green, a->Blue}, Color16{b->Red, b->Green, b->Blue},
                 vertical);
    }
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    auto dc = FindDC(hdc);
    if (!dc) return 0;
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    COLORREF color;
    bool hollow;
    // color and hollow are set only when BrushColor succeeds, so they must not be read after a
    // failure.
    if (!BrushColor(brush, color, hollow)) return 0;
    // A hollow brush paints nothing but still counts as success.
    if (!hollow) Fill(dc->GetCanvas(), *rect, PixelFromColor(color));
    return 1;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    Canvas canvas = dc->GetCanvas();
    int penWidth = 0;
    if (dc->pen && dc->pen->style != PS_NULL) {
        // Limits the border to half the size, rounded up, so opposite edges meet without leaving
        // the rectangle. A pen of 4 on a 5 x 20 rectangle becomes min(4, 3, 10) = 3: the sides
        // cover columns 0 to 2 and 2 to 4. A zero width or height gives 0 and no border.
        penWidth = std::min({dc->pen->width, (right - left + 1) / 2, (bottom - top + 1) / 2});
    }
    if (dc->brush && !dc->brush->hollow) {
        // The inside is inset by the border; with a null pen penWidth is 0 and the brush fills the
        // whole rectangle.
        Fill(canvas, RECT{left + penWidth, top + penWidth, right - penWidth, bottom - penWidth},
             PixelFromColor(dc->brush->color));
    }
    if (penWidth > 0) {
        Pixel p = PixelFromColor(dc->pen->color);
        // The strips overlap at the corners, which does not show because all four have the same
        // solid colour.
        Fill(canvas, RECT{left, top, right, top + penWidth}, p);
        Fill(canvas, RECT{left, bottom - penWidth, right, bottom}, p);
        Fill(canvas, RECT{left, top, left + penWidth, bottom}, p);
        Fill(canvas, RECT{right - penWidth, top, right, bottom}, p);
    }
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    auto dc = FindDC(hdc);
    if (!dc) return CLR_INVALID;
    Pixel p;
    if (!ReadPixel(dc->GetCanvas(), x, y, p)) return CLR_INVALID;
    // The conversion leaves the high byte zero, so a real pixel never looks like CLR_INVALID.
    return ColorFromPixel(p);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    auto dc = FindDC(hdc);
    if (!dc) return static_cast<COLORREF>(-1);
    if (!WritePixel(dc->GetCanvas(), x, y, PixelFromColor(color))) {
        return static_cast<COLORREF>(-1);
    }
    // PixelFromColor drops the high byte as well, so this is the colour handed to WritePixel:
    // 0x020000FF is passed on as pixel 0x00FF0000 and returned as 0x000000FF.
    return color & 0x00FFFFFF;
}

}  // extern "C"
