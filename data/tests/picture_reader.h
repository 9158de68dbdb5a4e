// Test helpers that decode the generated pictures the way the handheld's loader reads them:
// GIF through giflib (with the picture's comment), JPEG through libjpeg.
#pragma once

#include <gif_lib.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace datatest {

// Decodes one image file into tightly packed RGB bytes, three per pixel, rows from the top down.
// ReadGif and ReadJpeg each open the file, fill a Picture and release their decoder before
// returning; an empty optional means that no picture was obtained. Only ReadGif fills the comment.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    std::string comment;

    // The caller keeps x and y inside the picture, as nothing is checked here. With width 10, x 3
    // and y 2 the pixel starts at byte (2 * 10 + 3) * 3 = 69.
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

inline std::optional<Picture> ReadGif(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return std::nullopt;
    std::optional<Picture> result;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1) {
        const SavedImage& image = gif->SavedImages[0];
        // A frame's own colour table takes precedence over the global one.
        const ColorMapObject* map =
            image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        if (map && image.ImageDesc.Left == 0 && image.ImageDesc.Top == 0) {
            Picture p;
            p.width = image.ImageDesc.Width;
            p.height = image.ImageDesc.Height;
            for (int i = 0; i < p.width * p.height; ++i) {
                // The modulo keeps an index beyond the table inside it: with 4 colours, index 6
                // reads entry 2.
                const GifColorType c = map->Colors[image.RasterBits[i] % map->ColorCount];
                p.rgb.insert(p.rgb.end(), {c.Red, c.Green, c.Blue});
            }
            for (int e = 0; e < image.ExtensionBlockCount; ++e)
                if (image.ExtensionBlocks[e].Function == COMMENT_EXT_FUNC_CODE)
                    p.comment.append(reinterpret_cast<const char*>(image.ExtensionBlocks[e].Bytes),
                                     image.ExtensionBlocks[e].ByteCount);
            result = p;
        }
    }
    DGifCloseFile(gif, &error);
    return result;
}

inline std::optional<Picture> ReadJpeg(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    Picture p;
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        // Must come after the header is read, which sets a default, and before decompression
        // starts; the buffer size below relies on three components per pixel.
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        p.width = static_cast<int>(cinfo.output_width);
        p.height = static_cast<int>(cinfo.output_height);
        p.rgb.resize(size_t(p.width) * p.height * 3);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = &p.rgb[size_t(cinfo.output_scanline) * p.width * 3];
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    // Width is still 0 when the header was not accepted.
    if (p.width == 0) return std::nullopt;
    return p;
}

}  // namespace datatest
