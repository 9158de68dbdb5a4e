// SurfaceMappings: checking and mapping the memfds clients attach.
#include "server/surface_mappings.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace handheld {

SurfaceMappings::~SurfaceMappings() {
    for (auto& [hwnd, mapping] : mappings_) munmap(mapping.address, mapping.length);
}

bool SurfaceMappings::Attach(uint32_t hwnd, int width, int height, int stride, int fd,
                             std::string& why) {
    size_t needed = static_cast<size_t>(stride) * static_cast<size_t>(height);
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "the surface is not a memory file";
        return false;
    }
    if (info.st_size < 0 || static_cast<size_t>(info.st_size) < needed) {
        why = "the surface is smaller than stride * height";
        return false;
    }
    // Without the seal the client could shrink the file later and the server's reads would
    // fault; a sealed file keeps at least the size checked here.
    int seals = fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & F_SEAL_SHRINK) == 0) {
        why = "the surface is not sealed against shrinking";
        return false;
    }
    void* address = mmap(nullptr, needed, PROT_READ, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        why = "the surface cannot be mapped";
        return false;
    }
    Remove(hwnd);
    Mapping mapping;
    mapping.address = address;
    mapping.length = needed;
    mapping.view = PixelView{static_cast<const uint8_t*>(address), width, height, stride};
    mappings_.emplace(hwnd, mapping);
    return true;
}

PixelView SurfaceMappings::Find(uint32_t hwnd) const {
    auto it = mappings_.find(hwnd);
    return it == mappings_.end() ? PixelView{} : it->second.view;
}

void SurfaceMappings::Remove(uint32_t hwnd) {
    auto it = mappings_.find(hwnd);
    if (it == mappings_.end()) return;
    munmap(it->second.address, it->second.length);
    mappings_.erase(it);
}

}  // namespace handheld
