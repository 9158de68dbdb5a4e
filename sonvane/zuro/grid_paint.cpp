// The grid's paint. The background depends only on the theme and the client size, so it is
// drawn once into a cached bitmap and copied from there; the back buffer is kept from paint to
// paint. A paint redraws only the cells its update rectangle touches, which keeps a pulse step
// (one cell) cheap; what reaches the window is the same as a full redraw.
#include "grid_paint.h"

#include "artwork_list.h"
#include "drawing.h"
#include "grid_layout.h"
#include "grid_pulse.h"
#include "grid_theme.h"
#include "grid_transition.h"
#include "zuro_state.h"

#include <ce/gdi.h>
#include <ce/window.h>

#include <algorithm>

namespace {

// A 32-bit DIB section selected into its own memory DC, kept between paints.
struct Surface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    int width = 0;
    int height = 0;

    void Release() {
        if (dc && previous) SelectObject(dc, previous);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
        *this = Surface{};
    }

    // True when the surface is w x h (made afresh when the size changed).
    bool Ensure(int w, int h) {
        if (dc && width == w && height == h) return true;
        Release();
        dc = CreateCompatibleDC(nullptr);
        if (!dc) return false;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap) {
            Release();
            return false;
        }
        previous = SelectObject(dc, bitmap);
        width = w;
        height = h;
        return true;
    }
};

Surface g_backBuffer;
Surface g_background;
DWORD g_backgroundGeneration = 0;  // theme generation the cached background was drawn with

bool Intersects(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void Unite(RECT& into, const RECT& r) {
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

// The title field as text that surely ends: a document whose title fills all 26 places is cut.
void CopyTitle(const WCHAR (&title)[SHELL_TITLE_CHARS], WCHAR (&out)[SHELL_TITLE_CHARS + 1]) {
    for (int i = 0; i < SHELL_TITLE_CHARS; ++i) out[i] = title[i];
    out[SHELL_TITLE_CHARS] = 0;
}

void FillSelector(HDC dc, const RECT& cell) {
    const COLORREF previous = SetBkColor(dc, g_Theme.selectorColor);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &cell, u"", 0, nullptr);
    SetBkColor(dc, previous);
}

// Pair `pair` of the picture strip (frame 2 x pair and its mask 2 x pair + 1), P x P at (x, y).
void BlitPair(HDC dc, HDC pictureDC, int pair, int x, int y, int P) {
    MaskedBlit(dc, x, y, P, P, pictureDC, pictureDC, 2 * pair * P, 0, (2 * pair + 1) * P, 0, P, P);
}

// The picture of the cell at pos with its group (top level) or item (inside a group); null
// for a cell that draws none.
HBITMAP CellPicture(int pos, const ShellGroup*& group, const ShellItem*& item) {
    const GridWindowState& s = g_Zuro.state;
    group = nullptr;
    item = nullptr;
    if (!g_Zuro.document) return nullptr;
    if (s.level == GRID_LEVEL_TOP) {
        group = DocumentGroup(pos);
    } else {
        item = DocumentItem(s.openGroup, pos);
    }
    if (!group && !item) return nullptr;
    return ArtworkPicture(group ? group->icon : item->icon);
}

void DrawCellPicture(HDC dc, int cell, int pos) {
    const GridWindowState& s = g_Zuro.state;
    if (!g_Zuro.document) return;
    const int sfx = g_Zuro.SFx;
    const int sfy = g_Zuro.SFy;
    const int W = static_cast<int>(s.m_uItemWidth);
    const int H = static_cast<int>(s.m_uItemHeight);
    const int P = 48 * sfx;
    const RECT rect = CellRect(cell);
    const int x = rect.left;
    const int y = rect.top;

    const int u = W - 2 * (4 * sfx) - sfx;
    const int offX = u >= P ? (u - P) / 2 : 0;
    const int v = H - 2 * (4 * sfy) - sfx;
    const int offY = v >= P ? (v - P) / 2 : 0;

    const bool selected = pos == s.selection;
    if (selected) FillSelector(dc, rect);

    const ShellGroup* group = nullptr;
    const ShellItem* item = nullptr;
    HBITMAP picture = CellPicture(pos, group, item);
    if (!picture) return;

    HDC pictureDC = CreateCompatibleDC(dc);
    if (!pictureDC) return;
    HGDIOBJ previous = SelectObject(pictureDC, picture);
    if (group) {
        const int px = s.b_gPortrait ? x + 4 * sfx + offX : x + 4 * sfx + P / 16 + offX;
        const int py = s.b_gPortrait ? y + offY - 4 * sfy : y;
        if (selected) {
            const int fade = g_Pulse.fade;
            FadedMaskedBlit(100 - fade, dc, px, py, P, P, pictureDC, pictureDC, 0, 0, P, 0, P, P);
            FadedMaskedBlit(fade, dc, px, py, P, P, pictureDC, pictureDC, 2 * P, 0, 3 * P, 0, P, P);
        } else {
            BlitPair(dc, pictureDC, 0, px, py, P);
        }
    } else {
        BlitPair(dc, pictureDC, item->state ? 1 : 0, x + 4 * sfx + offX, y + offY - 4 * sfy, P);
    }
    if (g_Pulse.fade >= 100) g_Pulse.pulseRunning = 0;
    SelectObject(pictureDC, previous);
    DeleteDC(pictureDC);
}

void DrawCellLabel(HDC dc, int cell, int pos) {
    const GridWindowState& s = g_Zuro.state;
    const ShellGroup* group = nullptr;
    const ShellItem* item = nullptr;
    if (s.level == GRID_LEVEL_TOP) {
        group = DocumentGroup(pos);
    } else {
        item = DocumentItem(s.openGroup, pos);
    }
    if (!group && !item) return;
    WCHAR title[SHELL_TITLE_CHARS + 1];
    CopyTitle(group ? group->title : item->title, title);
    RECT rect = CellRect(cell);
    rect.top = rect.bottom - (s.b_gPortrait ? 28 : 16) * g_Zuro.SFy;
    DrawLabel(g_Theme.fontFace, g_Theme.fontHeight, g_Theme.fontWeight, dc, title, &rect,
              DT_CENTER | DT_WORDBREAK, g_Theme.textColor);
}

// The cached background, drawn again when the theme or the size changed.
bool EnsureBackground(int w, int h) {
    const bool fresh = g_background.dc && g_background.width == w && g_background.height == h;
    if (fresh && g_backgroundGeneration == g_Theme.generation) return true;
    if (!g_background.Ensure(w, h)) return false;
    DrawBackground(g_background.dc, w, h);
    g_backgroundGeneration = g_Theme.generation;
    return true;
}

}  // namespace

void DrawBackground(HDC dc, int w, int h) {
    if (!g_Theme.animations) {
        RECT all{0, 0, w, h};
        HBRUSH white = CreateSolidBrush(THEME_WHITE);
        FillRect(dc, &all, white);
        DeleteObject(white);
        return;
    }
    if (g_Theme.backImage) {
        BITMAP info{};
        GetObjectW(g_Theme.backImage, sizeof(info), &info);
        HDC pictureDC = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(pictureDC, g_Theme.backImage);
        StretchBlt(dc, 0, 0, w, h, pictureDC, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        SelectObject(pictureDC, previous);
        DeleteDC(pictureDC);
        return;
    }
    if (g_Theme.gradientHV) {
        // Any nonzero mode is the vertical one: the fill knows only the two rectangle modes.
        GradientBox(dc, g_Theme.mixColor, THEME_WHITE, 0, 0, w, h / 2, GRADIENT_FILL_RECT_V);
        GradientBox(dc, THEME_WHITE, g_Theme.mixColor, 0, h / 2, w, h, GRADIENT_FILL_RECT_V);
    } else {
        GradientBox(dc, g_Theme.mixColor, THEME_WHITE, 0, 0, w, h, GRADIENT_FILL_RECT_H);
    }
}

void RenderGrid(HDC dc, int w, int h, const RECT* area) {
    const GridWindowState& s = g_Zuro.state;
    RECT all{0, 0, w, h};
    RECT todo = area ? *area : all;

    if (EnsureBackground(w, h)) {
        BitBlt(dc, todo.left, todo.top, todo.right - todo.left, todo.bottom - todo.top,
               g_background.dc, todo.left, todo.top, SRCCOPY);
    } else {
        DrawBackground(dc, w, h);
    }

    // Column by column, as the cells are laid out on the handheld.
    static constexpr int kOrder[GRID_CELLS] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
    for (int cell : kOrder) {
        if (!Intersects(CellRect(cell), todo)) continue;
        const int pos = s.page * GRID_CELLS + cell;
        DrawCellPicture(dc, cell, pos);
        DrawCellLabel(dc, cell, pos);
    }

    if (s.transition == -1 || s.transition == 1) {
        SlideFrame(dc, w, h, -s.transition);
    } else {
        ZoomFrame(dc, w, h);
    }
}

void PaintGridWindow(HWND window) {
    RECT update{};
    if (!GetUpdateRect(window, &update, TRUE)) return;
    PAINTSTRUCT ps{};
    HDC target = BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;

    if (w > 0 && h > 0 && g_backBuffer.Ensure(w, h)) {
        // Every cell the update touches is drawn whole, so the area copied out is complete.
        RECT area = update;
        for (int cell = 0; cell < GRID_CELLS; ++cell) {
            const RECT r = CellRect(cell);
            if (Intersects(r, update)) Unite(area, r);
        }
        area.left = std::max(area.left, LONG{0});
        area.top = std::max(area.top, LONG{0});
        area.right = std::min(area.right, static_cast<LONG>(w));
        area.bottom = std::min(area.bottom, static_cast<LONG>(h));
        RenderGrid(g_backBuffer.dc, w, h, &area);
        if (target) {
            BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   g_backBuffer.dc, area.left, area.top, SRCCOPY);
        }
    }
    EndPaint(window, &ps);
}

bool CellShowsPicture(int pos) {
    const ShellGroup* group = nullptr;
    const ShellItem* item = nullptr;
    return CellPicture(pos, group, item) != nullptr;
}

void ReleasePaintBuffers() {
    g_backBuffer.Release();
    g_background.Release();
    g_backgroundGeneration = 0;
}
