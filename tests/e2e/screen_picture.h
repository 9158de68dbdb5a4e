// A screenshot of the device read back from its PNG file, and the questions the scenarios ask
// of a rectangle of it: how much of it shows the desktop, and whether two areas look alike.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct Area {
    int left, top, right, bottom;  // screen pixels, right and bottom excluded
};

class ScreenPicture {
  public:
    // False with the picture empty when the file is not a readable PNG.
    bool Read(const std::string& path) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
        image.format = PNG_FORMAT_RGB;
        rgb_.assign(PNG_IMAGE_SIZE(image), 0);
        if (!png_image_finish_read(&image, nullptr, rgb_.data(), 0, nullptr)) {
            rgb_.clear();
            return false;
        }
        width_ = static_cast<int>(image.width);
        height_ = static_cast<int>(image.height);
        return true;
    }

    int width() const { return width_; }
    int height() const { return height_; }

    // 0xRRGGBB of a pixel inside the picture.
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }

    // The share of the area's pixels that have this colour (0 for an empty area).
    double ShareOf(const Area& area, uint32_t colour) const {
        long hits = 0, all = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x, ++all) hits += Pixel(x, y) == colour;
        }
        return all == 0 ? 0.0 : double(hits) / double(all);
    }

    // How many pixels of two equally sized areas differ.
    long Differences(const Area& a, const ScreenPicture& other, const Area& b) const {
        long differing = 0;
        for (int y = 0; y < a.bottom - a.top; ++y) {
            for (int x = 0; x < a.right - a.left; ++x)
                differing += Pixel(a.left + x, a.top + y) != other.Pixel(b.left + x, b.top + y);
        }
        return differing;
    }

    bool Contains(const Area& area) const {
        return area.left >= 0 && area.top >= 0 && area.right <= width_ && area.bottom <= height_ &&
               area.left < area.right && area.top < area.bottom;
    }

  private:
    std::vector<uint8_t> rgb_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace e2e
