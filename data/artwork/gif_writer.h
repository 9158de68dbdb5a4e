// Writes an RGB picture as a GIF (giflib) with the fixed palette, and a comment naming what
// the picture shows.
#pragma once

#include <string>

#include "rgb_image.h"

namespace artwork {

// False, with a reason in error, when the file cannot be written.
bool WriteGif(const std::string& path, const RgbImage& image, const std::string& comment,
              std::string& error);

}  // namespace artwork
