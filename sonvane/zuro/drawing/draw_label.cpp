// Cell and button labels: a font made for the one call, transparent text in the given colour.
#include "drawing.h"

#include <ce/wstring.h>

// Draws one label with a temporary font, mode and colour selected into the caller's DC, then puts
// the earlier ones back; null text or rect draws nothing.
int DrawLabel(const WCHAR* face, int height, int weight, HDC hdc, const WCHAR* text, RECT* rect,
              UINT format, COLORREF color) {
    if (!text || !rect) return 1;
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    if (face) wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    HFONT made = CreateFontIndirectW(&font);
    // If no font could be made, the text uses the DC's current one.
    HGDIOBJ previousFont = made ? SelectObject(hdc, made) : nullptr;
    const int previousMode = SetBkMode(hdc, TRANSPARENT);
    const COLORREF previousColor = SetTextColor(hdc, color);
    DrawTextW(hdc, text, -1, rect, format);
    SetTextColor(hdc, previousColor);
    if (previousMode) SetBkMode(hdc, previousMode);
    // A font must leave the DC before DeleteObject can free it.
    if (previousFont) SelectObject(hdc, previousFont);
    if (made) DeleteObject(made);
    return 1;
}
