// Lays the painted forms out as the picture files expect them: strips of picture/mask frame
// pairs, the product icon with its mask below it, and the file-browser pictures on green.
#pragma once

#include "artwork_description.h"
#include "raster.h"
#include "rgb_image.h"

namespace artwork {

// Copies a canvas as a picture (colours, black where nothing is drawn) at (x, y).
void PlacePicture(const Canvas& canvas, RgbImage& image, int x, int y);

// Copies a canvas as a grey mask (R = G = B = opacity × 255) at (x, y).
void PlaceMask(const Canvas& canvas, RgbImage& image, int x, int y);

// Four frames of frame × frame pixels: picture 0, mask 0, picture 1, mask 1.
RgbImage BuildStrip(const IconDescription& icon, int frame);

// The picture above its mask: size wide, 2 × size high.
RgbImage BuildPictureOverMask(const IconDescription& picture, int size);

// The side of the square blocks in which a JPEG file codes its pixels.
inline constexpr int kJpegBlock = 8;

// Pictures side by side, cell × cell each, on pure green (0, 255, 0). The edges are not
// blended with the green: the tree view treats exactly that green as transparent. A JPEG
// block that holds any part of a picture is given no green at all (its background turns to
// the tree's white), since the coding of a block that mixes green with a picture spreads
// off-green specks over the whole block; a block of green alone comes back pure green.
RgbImage BuildPicturesOnGreen(const std::vector<const IconDescription*>& pictures, int cell);

}  // namespace artwork
