// Writes an RGB picture as a JPEG (libjpeg), at full quality, in the RGB colour space and
// without subsampling, so that flat areas such as the transparent green of the file-browser
// pictures keep their exact colour.
#pragma once

#include <string>

#include "rgb_image.h"

namespace artwork {

bool WriteJpeg(const std::string& path, const RgbImage& image, std::string& error);

}  // namespace artwork
