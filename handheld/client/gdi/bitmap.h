// Pixel storage of the GDI raster: a 32-bit BGRX picture with a row stride, owning its pixels
// or borrowing them (a window surface). It knows nothing about drawing.
#pragma once

#include <ce/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ce::gdi {

// One pixel as a little-endian 32-bit word: 0x00RRGGBB (bytes B, G, R, X in memory).
using Pixel = uint32_t;

inline Pixel PixelFromColor(COLORREF color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
inline COLORREF ColorFromPixel(Pixel pixel) {
    return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

// The largest picture the raster makes: keeps width * height * 4 far from overflow and a
// malformed size from exhausting memory.
constexpr int kMaxBitmapSide = 16384;
constexpr int64_t kMaxBitmapPixels = 64LL * 1024 * 1024;

class Bitmap {
  public:
    Bitmap() = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    Bitmap(Bitmap&&) = default;
    Bitmap& operator=(Bitmap&&) = default;

    // A zeroed (black) picture; bottomUp stores the bottom row first, as a DIB section with a
    // positive height does. False when the size is not positive or too large.
    bool Allocate(int width, int height, bool bottomUp = false);
    // Pixels owned by someone else, top row first; stride in bytes.
    void Borrow(uint8_t* pixels, int width, int height, ptrdiff_t stride);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0 || top_ == nullptr; }
    bool BottomUp() const { return bottomUp_; }
    // The first byte of the storage (the bottom row of a bottom-up picture).
    uint8_t* Memory() const { return memory_; }
    // Bytes between one row and the next row below it (negative when stored bottom-up).
    ptrdiff_t Stride() const { return stride_; }
    size_t RowBytes() const { return static_cast<size_t>(width_) * 4; }

    Pixel* Row(int y) const { return reinterpret_cast<Pixel*>(top_ + y * stride_); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  private:
    std::unique_ptr<uint8_t[]> owned_;
    uint8_t* memory_ = nullptr;
    uint8_t* top_ = nullptr;
    ptrdiff_t stride_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool bottomUp_ = false;
};

}  // namespace ce::gdi
