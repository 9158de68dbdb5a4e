// Makes small GIF and JPEG files for the picture tests with the same giflib and libjpeg that
// the client library decodes with. The test program is linked with the client library only,
// so the encoders are looked up in the already loaded libraries by name.
#pragma once

#include <dlfcn.h>
#include <gif_lib.h>

#include <jpeglib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace picturetest {

// F is a function type that callers take with decltype from the encoder header, so the header
// gives the signature while the address comes from dlsym at run time. A missing name throws and
// never yields null, which is why the callers below use the pointers unchecked.
template <class F>
F* Lookup(const char* name) {
    void* p = dlsym(RTLD_DEFAULT, name);
    if (p == nullptr) throw std::runtime_error(std::string("encoder function missing: ") + name);
    return reinterpret_cast<F*>(p);
}

// The screen size and the frame rectangle are separate, so a frame can be smaller than the screen
// or lie off its corner. WriteGif does not check that indexes holds width * height entries; the
// caller must see to it.
struct GifPicture {
    int screenWidth = 10, screenHeight = 10;
    int left = 0, top = 0, width = 10, height = 10;
    bool interlaced = false;
    // A negative value makes WriteGif leave out the graphics control extension.
    int transparentIndex = -1;
    int backgroundIndex = 0;
    std::vector<GifColorType> palette;  // 2, 4, 8 ... entries
    std::vector<uint8_t> indexes;       // width * height, top row first
};

// Writes the GIF to path; false when giflib refuses.
inline bool WriteGif(const std::string& path, const GifPicture& picture) {
    // All lookups come before the file is opened, so one that throws leaves no open file or colour
    // map behind.
    auto open = Lookup<decltype(EGifOpenFileName)>("EGifOpenFileName");
    auto makeMap = Lookup<decltype(GifMakeMapObject)>("GifMakeMapObject");
    auto freeMap = Lookup<decltype(GifFreeMapObject)>("GifFreeMapObject");
    auto setVersion = Lookup<decltype(EGifSetGifVersion)>("EGifSetGifVersion");
    auto screen = Lookup<decltype(EGifPutScreenDesc)>("EGifPutScreenDesc");
    auto extension = Lookup<decltype(EGifPutExtension)>("EGifPutExtension");
    auto image = Lookup<decltype(EGifPutImageDesc)>("EGifPutImageDesc");
    auto line = Lookup<decltype(EGifPutLine)>("EGifPutLine");
    auto close = Lookup<decltype(EGifCloseFile)>("EGifCloseFile");

    int error = 0;
    GifFileType* gif = open(path.c_str(), false, &error);
    if (gif == nullptr) return false;
    // giflib gives null for a colour count that is not a power of two. ok then starts false and
    // every write is skipped, but the file is still closed below.
    ColorMapObject* map = makeMap(static_cast<int>(picture.palette.size()), picture.palette.data());
    setVersion(gif, true);
    bool ok = map != nullptr && screen(gif, picture.screenWidth, picture.screenHeight, 8,
                                       picture.backgroundIndex, map) == GIF_OK;
    if (ok && picture.transparentIndex >= 0) {
        // The bytes are the flags with only the transparency bit set, a delay of zero in two
        // bytes, and the transparent index.
        GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(picture.transparentIndex)};
        ok = extension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    }
    ok = ok && image(gif, picture.left, picture.top, picture.width, picture.height,
                     picture.interlaced, nullptr) == GIF_OK;
    std::vector<int> order;
    if (picture.interlaced) {
        // giflib stores rows in the order they are handed over, so the caller must follow the four
        // GIF passes. A height of 10 gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = start[pass]; y < picture.height; y += step[pass]) order.push_back(y);
        }
    } else {
        for (int y = 0; y < picture.height; ++y) order.push_back(y);
    }
    for (int y : order) {
        if (!ok) break;
        // giflib wants a writable row, so each one is copied out of the const picture.
        std::vector<GifPixelType> row(picture.indexes.begin() + y * picture.width,
                                      picture.indexes.begin() + (y + 1) * picture.width);
        ok = line(gif, row.data(), picture.width) == GIF_OK;
    }
    close(gif, &error);
    if (map != nullptr) freeMap(map);
    return ok;
}

// Encodes an RGB (3 bytes a pixel) or grey (1 byte) picture as a JPEG of quality 100.
inline std::vector<uint8_t> EncodeJpeg(int width, int height, int components,
                                       const std::vector<uint8_t>& pixels) {
    auto stdError = Lookup<decltype(jpeg_std_error)>("jpeg_std_error");
    auto create = Lookup<decltype(jpeg_CreateCompress)>("jpeg_CreateCompress");
    auto memDest = Lookup<decltype(jpeg_mem_dest)>("jpeg_mem_dest");
    auto defaults = Lookup<decltype(jpeg_set_defaults)>("jpeg_set_defaults");
    auto quality = Lookup<decltype(jpeg_set_quality)>("jpeg_set_quality");
    auto start = Lookup<decltype(jpeg_start_compress)>("jpeg_start_compress");
    auto write = Lookup<decltype(jpeg_write_scanlines)>("jpeg_write_scanlines");
    auto finish = Lookup<decltype(jpeg_finish_compress)>("jpeg_finish_compress");
    auto destroy = Lookup<decltype(jpeg_destroy_compress)>("jpeg_destroy_compress");

    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager must be set before create, which already reports its errors through it.
    info.err = stdError(&errors);
    // The usual jpeg_create_compress is a macro that would refer to the library function directly,
    // so the function behind it is called with the version and struct size it checks.
    create(&info, JPEG_LIB_VERSION, sizeof(info));
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes libjpeg allocate the output itself. buffer and size are
    // valid only after finish, and destroy does not free the memory, hence the copy and the free
    // at the end.
    memDest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first, and they reset the quality, so
    // that is set afterwards.
    defaults(&info);
    quality(&info, 100, TRUE);
    start(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        // Rows are packed without padding: at width 4 with 3 components, row 2 starts at byte 24.
        JSAMPROW row = const_cast<JSAMPROW>(&pixels[static_cast<size_t>(y) * width * components]);
        write(&info, &row, 1);
    }
    finish(&info);
    destroy(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

}  // namespace picturetest
