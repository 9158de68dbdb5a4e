// Writes an RGB picture as a JPEG (libjpeg), at full quality and without colour subsampling
// so that flat areas such as the transparent green of the file-browser pictures stay flat.
#pragma once

#include <string>

#include "rgb_image.h"

namespace artwork {

bool WriteJpeg(const std::string& path, const RgbImage& image, std::string& error);

}  // namespace artwork
