// Construction of the fixed palette and nearest-colour search.
#include "fixed_palette.h"

#include <limits>

namespace artwork {
namespace {

constexpr int kCubeLevels = 6;
constexpr int kExtraGreys = 40;

std::array<PaletteColour, 256> MakePalette() {
    std::array<PaletteColour, 256> palette{};
    int i = 0;
    for (int r = 0; r < kCubeLevels; ++r)
        for (int g = 0; g < kCubeLevels; ++g)
            for (int b = 0; b < kCubeLevels; ++b)
                palette[i++] = {uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)};
    // Greys between the cube's six: five in each of the five gaps would be 25; spread 40
    // evenly over 0..255 instead and skip none (a few may lie close to cube greys).
    for (int k = 0; k < kExtraGreys; ++k) {
        const uint8_t v = static_cast<uint8_t>((k + 1) * 255 / (kExtraGreys + 1));
        palette[i++] = {v, v, v};
    }
    return palette;
}

bool IsGrey(const PaletteColour& c) {
    return c.r == c.g && c.g == c.b;
}

}  // namespace

const std::array<PaletteColour, 256>& FixedPalette() {
    static const std::array<PaletteColour, 256> palette = MakePalette();
    return palette;
}

uint8_t NearestPaletteIndex(uint8_t r, uint8_t g, uint8_t b) {
    const bool greyOnly = r == g && g == b;
    const auto& palette = FixedPalette();
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < 256; ++i) {
        if (greyOnly && !IsGrey(palette[i])) continue;
        const int dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace artwork
