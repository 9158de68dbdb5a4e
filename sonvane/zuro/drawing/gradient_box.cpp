// The two-colour gradient rectangle of the grid background (and the Today item's code).
#include "drawing.h"

namespace {

TRIVERTEX Vertex(int x, int y, COLORREF color) {
    TRIVERTEX v{};
    v.x = x;
    v.y = y;
    v.Red = static_cast<COLOR16>((color & 0xFF) << 8);
    v.Green = static_cast<COLOR16>(((color >> 8) & 0xFF) << 8);
    v.Blue = static_cast<COLOR16>(((color >> 16) & 0xFF) << 8);
    v.Alpha = 0;
    return v;
}

}  // namespace

BOOL GradientBox(HDC hdc, COLORREF a, COLORREF b, int x1, int y1, int x2, int y2, ULONG mode) {
    TRIVERTEX vertices[2] = {Vertex(x1, y1, b), Vertex(x2, y2, a)};
    GRADIENT_RECT rect{0, 1};
    return GradientFill(hdc, vertices, 2, &rect, 1, mode);
}
