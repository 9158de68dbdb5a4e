// The screen image the server owns: a memfd with a ScreenImageHeader and the pixels (see
// protocol/screen_image_layout.h), mapped writable here and handed read-only to whoever maps it.
#pragma once

#include "protocol/catalogue.h"
#include "protocol/screen_image_layout.h"
#include "server/compositor.h"

#include <cstddef>
#include <string>

namespace handheld {

class ScreenImage {
  public:
    ScreenImage() = default;
    ~ScreenImage();
    ScreenImage(const ScreenImage&) = delete;
    ScreenImage& operator=(const ScreenImage&) = delete;

    // Makes the memfd for a screen of this size; false with a message when it cannot.
    bool Create(int width, int height, std::string& error);
    bool ok() const { return header_ != nullptr; }

    int fd() const { return fd_; }
    size_t size() const { return size_; }
    int width() const { return static_cast<int>(header_->width); }
    int height() const { return static_cast<int>(header_->height); }
    int stride() const { return static_cast<int>(header_->stride); }

    PixelTarget Target() const;
    // A composite is complete: readers may take the new frame.
    void Publish();

  private:
    int fd_ = -1;
    size_t size_ = 0;
    void* address_ = nullptr;
    proto::ScreenImageHeader* header_ = nullptr;
};

}  // namespace handheld
