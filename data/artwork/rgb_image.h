// A plain 8-bit RGB picture, the form in which the artwork is handed to the file writers.
#pragma once

#include <cstdint>
#include <vector>

namespace artwork {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom, three bytes a pixel

    RgbImage() = default;
    RgbImage(int w, int h, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0) : width(w), height(h) {
        rgb.reserve(static_cast<size_t>(w) * h * 3);
        for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {r, g, b});
    }
    uint8_t* at(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

}  // namespace artwork
