// Small helpers for the GDI tests: a memory DC holding a tiny 32-bit DIB section, and
// readable pixel comparisons.
#pragma once

#include <ce/gdi.h>

#include <string>
#include <vector>

namespace gditest {

// A memory DC with a width x height DIB section selected (top-down unless bottomUp).
struct DibCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    bool bottomUp = false;

    DibCanvas(int w, int h, bool bottomUpRows = false)
        : width(w), height(h), bottomUp(bottomUpRows) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = bottomUp ? h : -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        previous = SelectObject(dc, bitmap);
    }
    ~DibCanvas() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    void Clear(COLORREF color) {
        HBRUSH b = CreateSolidBrush(color);
        RECT r{0, 0, width, height};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }

    // One character per pixel through a legend, rows joined by '\n': compact pictures that a
    // failing assertion shows whole.
    std::string Picture(const std::vector<std::pair<COLORREF, char>>& legend) const {
        std::string out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                char c = '?';
                for (const auto& [color, ch] : legend) {
                    if (At(x, y) == color) c = ch;
                }
                out += c;
            }
            out += '\n';
        }
        return out;
    }

    // Rows and columns holding any pixel different from the background.
    bool RowHasInk(int y, COLORREF background) const {
        for (int x = 0; x < width; ++x) {
            if (At(x, y) != background) return true;
        }
        return false;
    }
    bool ColumnHasInk(int x, COLORREF background) const {
        for (int y = 0; y < height; ++y) {
            if (At(x, y) != background) return true;
        }
        return false;
    }
    struct Ink {
        int left = -1, top = -1, right = -1, bottom = -1;  // exclusive right/bottom; -1 = none
    };
    Ink InkBounds(COLORREF background) const {
        Ink ink;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (At(x, y) == background) continue;
                if (ink.left < 0 || x < ink.left) ink.left = x;
                if (ink.top < 0) ink.top = y;
                if (x + 1 > ink.right) ink.right = x + 1;
                ink.bottom = y + 1;
            }
        }
        return ink;
    }
};

inline TRIVERTEX Vertex(LONG x, LONG y, COLORREF c) {
    return TRIVERTEX{x,
                     y,
                     static_cast<COLOR16>(GetRValue(c) << 8),
                     static_cast<COLOR16>(GetGValue(c) << 8),
                     static_cast<COLOR16>(GetBValue(c) << 8),
                     0};
}

}  // namespace gditest
