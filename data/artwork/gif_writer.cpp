// GIF encoding through giflib.
#include "gif_writer.h"

#include <gif_lib.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "fixed_palette.h"

namespace artwork {

// Maps each pixel to the fixed palette and writes the result as a single-image GIF. A failure
// stops the pixel loop, yet the file is still closed, and the first reason found is the one left
// in error.
bool WriteGif(const std::string& path, const RgbImage& image, const std::string& comment,
              std::string& error) {
    std::vector<GifColorType> colours;
    for (const PaletteColour& c : FixedPalette()) colours.push_back({c.r, c.g, c.b});
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
        GifMakeMapObject(256, colours.data()), GifFreeMapObject);

    int status = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &status);
    if (!gif || !map) {
        error = "cannot create " + path + ": " + GifErrorString(status);
        return false;
    }
    // True selects GIF89a, the version that defines comment extensions.
    EGifSetGifVersion(gif, true);
    // The calls follow the order of the stream: screen and global colours, comment, then image.
    // The first failure skips the rest, including the rows.
    bool ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map.get()) == GIF_OK &&
              EGifPutComment(gif, comment.c_str()) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;

    // Searching 256 palette entries per pixel is slow, so each distinct colour is looked up once.
    std::unordered_map<uint32_t, uint8_t> cache;
    std::vector<GifPixelType> row(image.width);
    for (int y = 0; ok && y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            const uint32_t key = p[0] << 16 | p[1] << 8 | p[2];
            auto it = cache.find(key);
            if (it == cache.end())
                it = cache.emplace(key, NearestPaletteIndex(p[0], p[1], p[2])).first;
            row[x] = it->second;
        }
        ok = EGifPutLine(gif, row.data(), image.width) == GIF_OK;
    }
    // Read gif->Error before closing, because EGifCloseFile frees gif.
    if (!ok) error = "cannot write " + path + ": " + GifErrorString(gif->Error);
    if (EGifCloseFile(gif, &status) != GIF_OK && ok) {
        error = "cannot finish " + path + ": " + GifErrorString(status);
        ok = false;
    }
    return ok;
}

}  // namespace artwork
