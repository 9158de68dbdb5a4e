// Pictures drawn through their grey masks, plain or faded against the destination. The three
// pieces (picture, mask, background) are copied into 32-bit DIB sections of the target size so
// that the blend works on plain pixel memory with integer arithmetic only.
#include "drawing.h"

#include <algorithm>

namespace {

// One scratch 32-bit DIB section selected into its own memory DC.
struct ScratchBitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint8_t* pixels = nullptr;

    bool Make(HDC compatible, int width, int height) {
        dc = CreateCompatibleDC(compatible);
        if (!dc) return false;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap || !bits) return false;
        pixels = static_cast<uint8_t*>(bits);
        previous = SelectObject(dc, bitmap);
        return true;
    }

    ~ScratchBitmap() {
        if (dc && previous) SelectObject(dc, previous);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
};

// Shared body of both blits; percent < 0 means not faded.
BOOL BlitThroughMask(int percent, HDC dest, int dx, int dy, int width, int height, HDC picture,
                     HDC mask, int pictureX, int pictureY, int maskX, int maskY, int sourceWidth,
                     int sourceHeight) {
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return FALSE;
    ScratchBitmap a, c, b;  // picture, mask, background
    if (!a.Make(dest, width, height) || !c.Make(dest, width, height) ||
        !b.Make(dest, width, height)) {
        return FALSE;
    }
    StretchBlt(a.dc, 0, 0, width, height, picture, pictureX, pictureY, sourceWidth, sourceHeight,
               SRCCOPY);
    StretchBlt(c.dc, 0, 0, width, height, mask, maskX, maskY, sourceWidth, sourceHeight, SRCCOPY);
    BitBlt(b.dc, 0, 0, width, height, dest, dx, dy, SRCCOPY);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (percent < 0) {
        BlendMaskedPixels(a.pixels, a.pixels, c.pixels, b.pixels, pixels);
    } else {
        BlendFadedMaskedPixels(percent, a.pixels, a.pixels, c.pixels, b.pixels, pixels);
    }
    BitBlt(dest, dx, dy, width, height, a.dc, 0, 0, SRCCOPY);
    return TRUE;
}

}  // namespace

// Masks are mostly fully opaque or fully clear, so those two cases skip the arithmetic; they
// give exactly what the formula gives.
void BlendMaskedPixels(uint8_t* out, const uint8_t* picture, const uint8_t* mask,
                       const uint8_t* background, size_t pixels) {
    for (size_t i = pixels; i-- > 0;) {
        const size_t p = i * 4;
        const unsigned a = mask[p];
        if (a == 255) {
            out[p] = picture[p];
            out[p + 1] = picture[p + 1];
            out[p + 2] = picture[p + 2];
        } else if (a == 0) {
            out[p] = background[p];
            out[p + 1] = background[p + 1];
            out[p + 2] = background[p + 2];
        } else {
            for (size_t k = 0; k < 3; ++k) {
                out[p + k] = static_cast<uint8_t>(
                    (picture[p + k] * a + background[p + k] * (255 - a)) / 255);
            }
        }
        out[p + 3] = 0;
    }
}

void BlendFadedMaskedPixels(int percent, uint8_t* out, const uint8_t* picture, const uint8_t* mask,
                            const uint8_t* background, size_t pixels) {
    const unsigned f = static_cast<unsigned>(std::clamp(percent, 0, 100));
    if (f == 100) {
        BlendMaskedPixels(out, picture, mask, background, pixels);
        return;
    }
    for (size_t i = pixels; i-- > 0;) {
        const size_t p = i * 4;
        const unsigned a = mask[p];
        for (size_t k = 0; k < 3; ++k) {
            const unsigned back = background[p + k];
            const unsigned m =
                a == 255 ? picture[p + k] : (picture[p + k] * a + back * (255 - a)) / 255;
            out[p + k] = static_cast<uint8_t>((f * m + back * (100 - f)) / 100);
        }
        out[p + 3] = 0;
    }
}

BOOL MaskedBlit(HDC dest, int dx, int dy, int width, int height, HDC picture, HDC mask,
                int pictureX, int pictureY, int maskX, int maskY, int sourceWidth,
                int sourceHeight) {
    return BlitThroughMask(-1, dest, dx, dy, width, height, picture, mask, pictureX, pictureY,
                           maskX, maskY, sourceWidth, sourceHeight);
}

BOOL FadedMaskedBlit(int percent, HDC dest, int dx, int dy, int width, int height, HDC picture,
                     HDC mask, int pictureX, int pictureY, int maskX, int maskY, int sourceWidth,
                     int sourceHeight) {
    // At 0 per cent every colour byte comes out as the destination's own: nothing to draw. The
    // pulse draws one form at 0 and the other at 100 once it has settled.
    if (percent <= 0) {
        return width > 0 && height > 0 && sourceWidth > 0 && sourceHeight > 0 ? TRUE : FALSE;
    }
    return BlitThroughMask(std::clamp(percent, 0, 100), dest, dx, dy, width, height, picture, mask,
                           pictureX, pictureY, maskX, maskY, sourceWidth, sourceHeight);
}
