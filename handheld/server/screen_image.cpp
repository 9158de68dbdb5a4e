// ScreenImage: the memfd behind the device's screen.
#include "server/screen_image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace handheld {

// The header lives inside the mapping, so it is destroyed before munmap. An image whose Create
// failed or was not called still has its default members, and nothing is released.
ScreenImage::~ScreenImage() {
    if (header_ != nullptr) header_->~ScreenImageHeader();
    if (address_ != nullptr) munmap(address_, size_);
    if (fd_ >= 0) close(fd_);
}

bool ScreenImage::Create(int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || width > proto::kMaxSurfaceSide ||
        height > proto::kMaxSurfaceSide) {
        error = "the screen size is out of range";
        return false;
    }
    // Four bytes a pixel: a width of 240 gives a stride of 960. The range check comes first, so no
    // negative width reaches the cast.
    uint32_t stride = static_cast<uint32_t>(width) * 4;
    size_t size = proto::ScreenImageSize(stride, static_cast<uint32_t>(height));
    int fd = memfd_create("handheld-screen", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        error = std::string("cannot make the screen image: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    // Readers map it; nobody may change its size under them.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        error = std::string("cannot map the screen image: ") + std::strerror(errno);
        close(fd);
        return false;
    }
    // The members are set only after the last step that can fail, so a failed Create leaves ok()
    // false.
    fd_ = fd;
    size_ = size;
    address_ = address;
    header_ = new (address) proto::ScreenImageHeader{};
    header_->magic = proto::kScreenMagic;
    header_->width = static_cast<uint32_t>(width);
    header_->height = static_cast<uint32_t>(height);
    header_->stride = stride;
    header_->frame.store(0, std::memory_order_relaxed);
    return true;
}

// Needs a successful Create, because the size and stride are read from the mapped header.
PixelTarget ScreenImage::Target() const {
    return PixelTarget{static_cast<uint8_t*>(address_) + proto::kScreenPixelsOffset, width(),
                       height(), stride()};
}

void ScreenImage::Publish() {
    // Release order makes the pixels written before this visible to a reader that loads the new
    // number with acquire order.
    header_->frame.fetch_add(1, std::memory_order_release);
}

}  // namespace handheld
