// GIF pictures through giflib: the first frame on the logical screen, interlaced rows put in
// place; a transparent index shows its palette colour, as the handheld's loader does.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "images/image_decoder.h"

namespace ce::images {
namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

int ReadFromBuffer(GifFileType* gif, GifByteType* into, int wanted) {
    auto* r = static_cast<Reader*>(gif->UserData);
    if (wanted <= 0) return 0;
    size_t n = std::min(static_cast<size_t>(wanted), r->size - r->offset);
    std::memcpy(into, r->data + r->offset, n);
    r->offset += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Skips extension blocks up to the first image; false at the end of the file or on error.
bool SeekFirstImage(GifFileType* gif) {
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) return true;
        if (type == TERMINATE_RECORD_TYPE) return false;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
            }
        }
    }
}

}  // namespace

bool DecodeGif(const uint8_t* data, size_t size, ce::gdi::Bitmap& out) {
    if (data == nullptr || size < 6) return false;
    Reader reader{data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadFromBuffer, &error));
    if (!gif || !SeekFirstImage(gif.get()) || DGifGetImageDesc(gif.get()) != GIF_OK) return false;

    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr || map->ColorCount <= 0) return false;
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0 ||
        frame.Width > kMaxImageSide || frame.Height > kMaxImageSide) {
        return false;
    }
    // The picture is the logical screen; a screen smaller than the frame grows to hold it.
    int width = std::max(gif->SWidth, frame.Left + frame.Width);
    int height = std::max(gif->SHeight, frame.Top + frame.Height);
    if (width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<int64_t>(width) * height > kMaxImagePixels) {
        return false;
    }
    ce::gdi::Bitmap picture;
    if (!picture.Allocate(width, height)) return false;

    auto colorOf = [map](int index) -> ce::gdi::Pixel {
        if (index < 0 || index >= map->ColorCount) return 0;
        const GifColorType& c = map->Colors[index];
        return (ce::gdi::Pixel{c.Red} << 16) | (ce::gdi::Pixel{c.Green} << 8) | c.Blue;
    };
    if (gif->SColorMap != nullptr) {
        ce::gdi::Pixel background = 0;
        if (gif->SBackGroundColor < gif->SColorMap->ColorCount) {
            const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
            background = (ce::gdi::Pixel{c.Red} << 16) | (ce::gdi::Pixel{c.Green} << 8) | c.Blue;
        }
        for (int y = 0; y < height; ++y) {
            std::fill(picture.Row(y), picture.Row(y) + width, background);
        }
    }

    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    // Interlaced frames store every 8th row from 0, every 8th from 4, every 4th from 2, then
    // every 2nd from 1.
    static const int kStart[] = {0, 4, 2, 1};
    static const int kStep[] = {8, 8, 4, 2};
    int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        int start = frame.Interlace ? kStart[pass] : 0;
        int step = frame.Interlace ? kStep[pass] : 1;
        for (int y = start; y < frame.Height; y += step) {
            if (DGifGetLine(gif.get(), line.data(), frame.Width) != GIF_OK) return false;
            ce::gdi::Pixel* row = picture.Row(frame.Top + y) + frame.Left;
            for (int x = 0; x < frame.Width; ++x) row[x] = colorOf(line[x]);
        }
    }
    out = std::move(picture);
    return true;
}

}  // namespace ce::images
