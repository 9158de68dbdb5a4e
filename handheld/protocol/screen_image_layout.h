// The screen image the device server composites into: one memfd, shared read-only with whoever
// asks for it (MapScreen), holding this header at offset 0 and the pixels (32-bit BGRX, top
// row first, stride bytes per row) at kScreenPixelsOffset.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace proto {

constexpr uint32_t kScreenMagic = 0x4E524353;  // "SCRN" in memory order
constexpr size_t kScreenPixelsOffset = 4096;

struct ScreenImageHeader {
    uint32_t magic;
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    // Bumped (release) after every composite, so a reader that sees a new value (acquire) sees
    // the pixels of that frame or a later one.
    std::atomic<uint64_t> frame;
};

static_assert(std::atomic<uint64_t>::is_always_lock_free, "the frame counter is shared memory");
static_assert(sizeof(ScreenImageHeader) <= kScreenPixelsOffset);

constexpr size_t ScreenImageSize(uint32_t stride, uint32_t height) {
    return kScreenPixelsOffset + static_cast<size_t>(stride) * height;
}

}  // namespace proto
