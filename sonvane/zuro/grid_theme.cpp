// Loading the theme: every value through the shared registry read, with the defaults and
// derived colours the grid uses when a value is missing, zero or of another type.
#include "grid_theme.h"

#include "zuro_state.h"

#include <debug_log.h>
#include <registry_values.h>

#include <ce/gdi.h>
#include <ce/registry.h>
#include <ce/shell.h>
#include <ce/wstring.h>

#include <algorithm>
#include <cstdint>

Theme g_Theme = {};

namespace {

constexpr WCHAR kDefaultFace[] = u"Tahoma";
constexpr LONG kDefaultWeight = 600;
constexpr LONG kDefaultHeight = 13;
constexpr COLORREF kDefaultGridLines = 0x00DFDFDF;
constexpr long long kMaxFontHeight = 1024;

// A 32-bit value; 0 when the read fails.
DWORD ReadDword(const WCHAR* name) {
    DWORD value = 0;
    if (!RegReadValue(HKEY_LOCAL_MACHINE, g_Zuro.registryPath, name, REG_DWORD, &value,
                      sizeof(value))) {
        return 0;
    }
    return value;
}

// The first byte of whatever the query gives, whatever the read's result (a REG_DWORD read with
// room for one byte reports failure but delivers its low byte).
BYTE ReadLowByte(const WCHAR* name) {
    BYTE value = 0;
    RegReadValue(HKEY_LOCAL_MACHINE, g_Zuro.registryPath, name, REG_DWORD, &value, sizeof(value));
    return value;
}

// A text value of up to THEME_TEXT_MAX characters into out (THEME_TEXT_CHARS); empty when the
// read fails. The read never fills the last place, so the text always ends, also when the
// value was stored without its zero.
void ReadText(const WCHAR* name, WCHAR* out) {
    for (int i = 0; i < THEME_TEXT_CHARS; ++i) out[i] = 0;
    if (!RegReadValue(HKEY_LOCAL_MACHINE, g_Zuro.registryPath, name, REG_SZ, out,
                      THEME_TEXT_MAX * sizeof(WCHAR))) {
        out[0] = 0;
    }
    out[THEME_TEXT_MAX] = 0;
}

BYTE Channel(COLORREF color, int shift) {
    return static_cast<BYTE>((color >> shift) & 0xFF);
}

COLORREF FromChannels(unsigned r, unsigned g, unsigned b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

}  // namespace

COLORREF MixColor(COLORREF base, BYTE divisor) {
    const unsigned m = divisor ? divisor : 2;
    auto mix = [m](unsigned c) { return (c + (255 - c) / m) % 256; };
    return FromChannels(mix(Channel(base, 0)), mix(Channel(base, 8)), mix(Channel(base, 16)));
}

COLORREF SelectorFromHighlight(COLORREF highlight) {
    auto derive = [](unsigned c) { return (c + 255) / 3; };
    return FromChannels(derive(Channel(highlight, 0)), derive(Channel(highlight, 8)),
                        derive(Channel(highlight, 16)));
}

void ReleaseTheme() {
    if (g_Theme.backImage) DeleteObject(g_Theme.backImage);
    g_Theme.backImage = nullptr;
}

void LoadTheme() {
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);

    const DWORD back = ReadDword(u"BackColor");
    g_Theme.backColor = back ? back : highlight;

    g_Theme.animations = ReadLowByte(u"Animations") == 1 ? 1 : 0;

    g_Theme.mixDivisor = ReadLowByte(u"BackGradientColorMix");
    if (g_Theme.mixDivisor == 0) g_Theme.mixDivisor = 2;
    g_Theme.mixColor = MixColor(g_Theme.backColor, g_Theme.mixDivisor);

    g_Theme.gradientHV = ReadLowByte(u"BackGradientHV");

    const DWORD selector = ReadDword(u"SelectorColor");
    g_Theme.selectorColor = selector ? selector : SelectorFromHighlight(highlight);

    ReleaseTheme();
    WCHAR imagePath[THEME_TEXT_CHARS];
    ReadText(u"BackImage", imagePath);
    if (imagePath[0]) g_Theme.backImage = SHLoadImageFile(imagePath);

    ReadText(u"FontFace", g_Theme.fontFace);
    if (!g_Theme.fontFace[0]) wcscpy(g_Theme.fontFace, kDefaultFace);

    const DWORD weight = ReadDword(u"FontWeight");
    g_Theme.fontWeight = weight ? static_cast<LONG>(weight) : kDefaultWeight;

    // The value is a signed LONG as the font takes it (negative: character height); its size is
    // bounded so that the multiplication by the scale factor stays in range.
    const DWORD height = ReadDword(u"FontHeight");
    const long long base = height ? static_cast<int32_t>(height) : kDefaultHeight;
    g_Theme.fontHeight =
        static_cast<LONG>(std::clamp(base, -kMaxFontHeight, kMaxFontHeight) * g_Zuro.SFy);

    g_Theme.textColor = ReadDword(u"TextColor");

    const DWORD gridLines = ReadDword(u"GridLinesColor");
    g_Theme.gridLinesColor = gridLines ? gridLines : kDefaultGridLines;

    ++g_Theme.generation;

    DebugLog(
        u"Registry parameters:\nBase Background:0x%X\nGradientHV:0x%X\nSelector:0x%X\n"
        u"BackImg:0x%X\nFont name:%s\nFont height:%d\nFont weight:%d\nText color:0x%X\n"
        u"Grid color:0x%X",
        g_Theme.backColor, g_Theme.gradientHV, g_Theme.selectorColor,
        static_cast<unsigned>(reinterpret_cast<uintptr_t>(g_Theme.backImage)), g_Theme.fontFace,
        g_Theme.fontHeight, g_Theme.fontWeight, g_Theme.textColor, g_Theme.gridLinesColor);
}
