// The shared-memory surfaces of this process's top-level windows: made when a window is
// created, made again when its size changes, handed to the device server, lent to the GDI
// raster while a window DC is open (children draw into their top-level window's surface at
// their offset), and freed when the window goes.
#pragma once

#include <cstdint>

namespace ce::window {

// Gives hwnd (a top-level window of this process) a surface of width x height, unless it has
// one of that size already. A size of zero frees the surface.
void SizeSurface(uint32_t hwnd, int width, int height);
void DropSurface(uint32_t hwnd);
void DropAllSurfaces();

}  // namespace ce::window
