// Pixel storage of the GDI raster.
#include "gdi/bitmap.h"

#include <cstring>
#include <new>

namespace ce::gdi {

// Sets up pixel storage so that Row(y) counts from the top whichever way the rows lie in memory,
// through top_ and a signed stride_. Allocate changes no member until the new block exists, so a
// failure keeps the old picture, whereas Borrow drops owned pixels first and leaves an empty
// picture when its arguments are unusable.
bool Bitmap::Allocate(int width, int height, bool bottomUp) {
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        static_cast<int64_t>(width) * height > kMaxBitmapPixels) {
        return false;
    }
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[bytes]);
    if (!storage) return false;
    std::memset(storage.get(), 0, bytes);
    owned_ = std::move(storage);
    memory_ = owned_.get();
    width_ = width;
    height_ = height;
    bottomUp_ = bottomUp;
    ptrdiff_t rowBytes = static_cast<ptrdiff_t>(width) * 4;
    if (bottomUp) {
        // For 2 x 3 pixels rowBytes is 8, so top_ is memory_ + 16, stride_ is -8 and Row(2) is
        // memory_ itself.
        top_ = memory_ + rowBytes * (height - 1);
        stride_ = -rowBytes;
    } else {
        top_ = memory_;
        stride_ = rowBytes;
    }
    return true;
}

void Bitmap::Borrow(uint8_t* pixels, int width, int height, ptrdiff_t stride) {
    owned_.reset();
    bool usable = pixels != nullptr && width > 0 && height > 0 && stride >= width * 4;
    memory_ = usable ? pixels : nullptr;
    top_ = memory_;
    width_ = usable ? width : 0;
    height_ = usable ? height : 0;
    stride_ = usable ? stride : 0;
    bottomUp_ = false;
}

}  // namespace ce::gdi
