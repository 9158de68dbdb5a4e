// Writing a screen image as a PNG file (8-bit RGB) with libpng.
#pragma once

#include <cstdint>
#include <string>

namespace handheld {

// Writes width x height pixels of 32-bit BGRX (stride bytes per row, top row first) to path as
// an RGB PNG; false with a message when the file cannot be written.
bool WritePng(const std::string& path, const uint8_t* bgrx, int width, int height, int stride,
              std::string& error);

}  // namespace handheld
