// The fixed 256-colour palette of the GIF strips: a 6 × 6 × 6 colour cube plus 40 further
// greys, so that masks keep 46 grey levels for their soft edges.
#pragma once

#include <array>
#include <cstdint>

namespace artwork {

struct PaletteColour {
    uint8_t r, g, b;
};

const std::array<PaletteColour, 256>& FixedPalette();

// Index of the nearest palette colour. A grey input (r = g = b) always maps to a grey entry,
// so a mask stays grey after quantisation.
uint8_t NearestPaletteIndex(uint8_t r, uint8_t g, uint8_t b);

}  // namespace artwork
