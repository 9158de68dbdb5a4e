// WritePng: BGRX to packed RGB, then libpng's simplified writer.
#include "png_file.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace handheld {

// Turns the picture into tightly packed RGB in memory, then lets libpng write the file in one
// call.
bool WritePng(const std::string& path, const uint8_t* bgrx, int width, int height, int stride,
              std::string& error) {
    if (bgrx == nullptr || width <= 0 || height <= 0 || stride < width * 4) {
        error = "no picture to write";
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        // Rows are found by stride on the input side and by width on the output side, so padding
        // after the pixels is skipped. Each pixel then swaps blue and red and drops the fourth
        // byte.
        const uint8_t* in = bgrx + static_cast<size_t>(y) * static_cast<size_t>(stride);
        uint8_t* out = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Zero means failure. The row step of width * 3 counts 8-bit components; being positive, it
    // means the top row comes first.
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr) == 0) {
        error = image.message[0] != 0 ? image.message : "libpng could not write the file";
        png_image_free(&image);
        std::remove(path.c_str());  // never leave half a picture behind
        return false;
    }
    return true;
}

}  // namespace handheld
