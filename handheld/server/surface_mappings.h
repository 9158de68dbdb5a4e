// The server's read-only mappings of the top-level windows' surfaces. A client attaches a
// memfd for one of its own windows; the server checks it (large enough for stride * height,
// sealed against shrinking so the mapping can never lose pages under a reader) and maps it.
// Mappings go when the window goes, or when a new surface replaces them.
#pragma once

#include "server/compositor.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace handheld {

class SurfaceMappings {
  public:
    SurfaceMappings() = default;
    ~SurfaceMappings();
    SurfaceMappings(const SurfaceMappings&) = delete;
    SurfaceMappings& operator=(const SurfaceMappings&) = delete;

    // Maps fd (which the caller keeps and closes) as hwnd's surface; false with the reason when
    // the descriptor is unusable. The size fields are assumed already range-checked.
    bool Attach(uint32_t hwnd, int width, int height, int stride, int fd, std::string& why);
    // The surface of hwnd, or an empty view.
    PixelView Find(uint32_t hwnd) const;
    void Remove(uint32_t hwnd);

  private:
    struct Mapping {
        void* address = nullptr;
        size_t length = 0;
        PixelView view;
    };
    std::map<uint32_t, Mapping> mappings_;
};

}  // namespace handheld
