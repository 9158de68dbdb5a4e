// Decoding pictures from bytes: GIF (first frame) and JPEG into a 32-bit top-down picture.
// Works on a byte buffer so that files, tests and the fuzzer share one entry; malformed input
// gives false, never a crash, an exit or a leak.
#pragma once

#include "../gdi/bitmap.h"

#include <cstddef>
#include <cstdint>

namespace ce::images {

// The largest picture decoded: a handheld screen is at most 800 pixels high.
constexpr int kMaxImageSide = 4096;
constexpr int64_t kMaxImagePixels = 4096LL * 4096;

enum class ImageFormat { Unknown, Gif, Jpeg };

ImageFormat DetectFormat(const uint8_t* data, size_t size);

// Decodes by the signature of the data.
bool DecodeImage(const uint8_t* data, size_t size, ce::gdi::Bitmap& out);
bool DecodeGif(const uint8_t* data, size_t size, ce::gdi::Bitmap& out);
bool DecodeJpeg(const uint8_t* data, size_t size, ce::gdi::Bitmap& out);

}  // namespace ce::images
