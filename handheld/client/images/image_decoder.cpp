// Choosing the decoder by the picture's signature.
#include "images/image_decoder.h"

#include <cstring>

namespace ce::images {

// Chooses a decoder from the leading bytes alone, never from a file name. DecodeImage passes the
// whole buffer to the matching decoder; null, short or unrecognised data gives false and leaves
// out untouched.
ImageFormat DetectFormat(const uint8_t* data, size_t size) {
    if (data == nullptr) return ImageFormat::Unknown;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
        return ImageFormat::Gif;
    }
    // The size test comes first so that short buffers are never indexed past their end.
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

bool DecodeImage(const uint8_t* data, size_t size, ce::gdi::Bitmap& out) {
    switch (DetectFormat(data, size)) {
        case ImageFormat::Gif:
            return DecodeGif(data, size, out);
        case ImageFormat::Jpeg:
            return DecodeJpeg(data, size, out);
        case ImageFormat::Unknown:
            break;
    }
    return false;
}

}  // namespace ce::images
