// Drawing helpers that the grid library and the Today item both compile in: pictures drawn
// through their grey masks (optionally faded against what is already there), the two-colour
// gradient box and the cell labels.
//
// A mask gives each pixel's opacity in its first colour byte (blue): 255 shows the picture,
// 0 keeps the destination, values between mix them.
#pragma once

#include <ce/gdi.h>
#include <ce/types.h>

// Draws the picture's source rectangle through the same rectangle of the mask, both stretched
// to width x height, onto dest at (dx, dy). FALSE (nothing drawn) for an empty size or when the
// scratch bitmaps cannot be made.
BOOL MaskedBlit(HDC dest, int dx, int dy, int width, int height, HDC picture, HDC mask,
                int pictureX, int pictureY, int maskX, int maskY, int sourceWidth,
                int sourceHeight);

// As MaskedBlit, then mixed with the destination at `percent` (0..100, clamped) overall
// opacity.
BOOL FadedMaskedBlit(int percent, HDC dest, int dx, int dy, int width, int height, HDC picture,
                     HDC mask, int pictureX, int pictureY, int maskX, int maskY, int sourceWidth,
                     int sourceHeight);

// The per-pixel arithmetic of the two blits, on 32-bit BGRX pixels: each colour byte becomes
// (picture * a + background * (255 - a)) / 255 with a = the mask's first byte, then, when
// faded, (percent * that + background * (100 - percent)) / 100; the fourth byte becomes 0.
// The result goes to `out` (which may be `picture`).
void BlendMaskedPixels(uint8_t* out, const uint8_t* picture, const uint8_t* mask,
                       const uint8_t* background, size_t pixels);
void BlendFadedMaskedPixels(int percent, uint8_t* out, const uint8_t* picture, const uint8_t* mask,
                            const uint8_t* background, size_t pixels);

// GradientFill of one rectangle: (x1, y1) takes colour b and (x2, y2) colour a; mode is
// GRADIENT_FILL_RECT_H or GRADIENT_FILL_RECT_V.
BOOL GradientBox(HDC hdc, COLORREF a, COLORREF b, int x1, int y1, int x2, int y2, ULONG mode);

// Draws the zero-terminated text in rect with a font made from face (at most 31 characters),
// height and weight, transparent background and the given colour; the font is deleted again.
// Returns 1.
int DrawLabel(const WCHAR* face, int height, int weight, HDC hdc, const WCHAR* text, RECT* rect,
              UINT format, COLORREF color);
