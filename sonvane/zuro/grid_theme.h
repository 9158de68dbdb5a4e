// The look of the grid from the registry: background colour, gradient and picture, selector
// colour, label font and colour, and the animation switch. Read from the key the host set with
// Zuro_SetRegistryPath at window creation, on every refresh and on every setting change.
#pragma once

#include <ce/types.h>

// The text values "BackImage" and "FontFace": up to 260 characters (the registry read's 520
// bytes), and room for the zero that ends them here.
inline constexpr int THEME_TEXT_MAX = 260;
inline constexpr int THEME_TEXT_CHARS = THEME_TEXT_MAX + 1;
inline constexpr COLORREF THEME_WHITE = 0x00FFFFFF;

struct Theme {
    COLORREF backColor;      // "BackColor", else the system highlight colour
    BYTE animations;         // 1 when the low byte of "Animations" is 1
    BYTE mixDivisor;         // low byte of "BackGradientColorMix", 0 taken as 2
    BYTE gradientHV;         // low byte of "BackGradientHV": 0 horizontal, else two vertical
    COLORREF selectorColor;  // "SelectorColor", else derived from the highlight colour
    HBITMAP backImage;       // picture of "BackImage", or null
    WCHAR fontFace[THEME_TEXT_CHARS];  // "FontFace", else "Tahoma"
    LONG fontWeight;                   // "FontWeight", else 600
    LONG fontHeight;                   // "FontHeight" x SFy, else 13 x SFy
    COLORREF textColor;                // "TextColor", 0 when missing
    COLORREF gridLinesColor;           // "GridLinesColor", else 0xDFDFDF; only logged
    COLORREF mixColor;                 // background gradient colour derived from backColor
    DWORD generation;                  // counts loads, so cached backgrounds know when to redraw
};

extern Theme g_Theme;

// Reads every value, derives the colours and logs the result.
void LoadTheme();
// Deletes the background picture.
void ReleaseTheme();

// Each channel c of base becomes (c + (255 - c) / divisor) mod 256; a divisor of 0 counts as 2.
COLORREF MixColor(COLORREF base, BYTE divisor);
// Each channel c of the highlight colour becomes (c + 255) / 3.
COLORREF SelectorFromHighlight(COLORREF highlight);
