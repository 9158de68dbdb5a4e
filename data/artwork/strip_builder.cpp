// Frame layout of the artwork files.
#include "strip_builder.h"

#include <algorithm>
#include <cmath>

#include "icon_painter.h"

namespace artwork {
namespace {

// Converts painted canvases into 8-bit images and arranges them in the layouts the writers save.
// The Build functions size the image, get a canvas from PaintForm and copy it in. Strips and the
// product icon keep soft edges by storing opacity in a separate mask; the pictures on green have
// no mask, so there each pixel is either picture or background.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

}  // namespace

// Dividing by alpha undoes the premultiplication: half-covered red (0.5, 0, 0, 0.5) is stored as
// 255, 0, 0, and PlaceMask records the softness as 128. The canvas must fit inside the image at
// (x, y), since nothing here checks.
void PlacePicture(const Canvas& canvas, RgbImage& image, int x, int y) {
    for (int cy = 0; cy < canvas.size(); ++cy) {
        for (int cx = 0; cx < canvas.size(); ++cx) {
            const Rgba& p = canvas.at(cx, cy);
            uint8_t* out = image.at(x + cx, y + cy);
            // Also keeps the divisions below from dividing by zero.
            if (p.a <= 0) {
                out[0] = out[1] = out[2] = 0;
                continue;
            }
            out[0] = ToByte(p.r / p.a);
            out[1] = ToByte(p.g / p.a);
            out[2] = ToByte(p.b / p.a);
        }
    }
}

void PlaceMask(const Canvas& canvas, RgbImage& image, int x, int y) {
    for (int cy = 0; cy < canvas.size(); ++cy) {
        for (int cx = 0; cx < canvas.size(); ++cx) {
            uint8_t* out = image.at(x + cx, y + cy);
            out[0] = out[1] = out[2] = ToByte(canvas.at(cx, cy).a);
        }
    }
}

RgbImage BuildStrip(const IconDescription& icon, int frame) {
    RgbImage strip(4 * frame, frame);
    for (int form = 0; form < 2; ++form) {
        const Canvas canvas = PaintForm(icon, form, frame);
        // With 48-pixel frames the pictures start at x = 0 and 96, and their masks at 48 and 144.
        PlacePicture(canvas, strip, 2 * form * frame, 0);
        PlaceMask(canvas, strip, (2 * form + 1) * frame, 0);
    }
    return strip;
}

// Paints form 0 only, so shapes marked for the "on" form do not appear.
RgbImage BuildPictureOverMask(const IconDescription& picture, int size) {
    RgbImage image(size, 2 * size);
    const Canvas canvas = PaintForm(picture, 0, size);
    PlacePicture(canvas, image, 0, 0);
    PlaceMask(canvas, image, 0, size);
    return image;
}

RgbImage BuildPicturesOnGreen(const std::vector<const IconDescription*>& pictures, int cell) {
    RgbImage image(static_cast<int>(pictures.size()) * cell, cell, 0, 255, 0);
    // Rounds up so that partial blocks at the edges count: 66 × 22 pixels need 9 × 3 blocks.
    const int blocksAcross = (image.width + kJpegBlock - 1) / kJpegBlock;
    const int blocksDown = (image.height + kJpegBlock - 1) / kJpegBlock;
    std::vector<bool> holdsPicture(static_cast<size_t>(blocksAcross) * blocksDown, false);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Canvas canvas = PaintForm(*pictures[i], 0, cell);
        for (int y = 0; y < cell; ++y) {
            for (int x = 0; x < cell; ++x) {
                const Rgba& p = canvas.at(x, y);
                if (p.a < 0.5f) continue;
                // Blocks are counted across the whole image, not per cell. With 22-pixel cells,
                // columns 16 to 23 form one block shared by the first two pictures.
                const int column = static_cast<int>(i) * cell + x;
                uint8_t* out = image.at(column, y);
                out[0] = ToByte(p.r / p.a);
                out[1] = ToByte(p.g / p.a);
                out[2] = ToByte(p.b / p.a);
                holdsPicture[static_cast<size_t>(y / kJpegBlock) * blocksAcross +
                             column / kJpegBlock] = true;
            }
        }
    }
    // The tree's white behind the pictures wherever a block holds some of them.
    for (int y = 0; y < image.height; ++y) {
        // Runs after all pictures are placed, because a later one may still mark a block that an
        // earlier one shares.
        for (int x = 0; x < image.width; ++x) {
            uint8_t* pixel = image.at(x, y);
            const bool green = pixel[0] == 0 && pixel[1] == 255 && pixel[2] == 0;
            if (green &&
                holdsPicture[static_cast<size_t>(y / kJpegBlock) * blocksAcross + x / kJpegBlock]) {
                pixel[0] = pixel[1] = pixel[2] = 255;
            }
        }
    }
    return image;
}

}  // namespace artwork
