// Reading back the pictures of an image list (for tests and the tree view's painting checks).
#pragma once

#include <ce/controls.h>

namespace ce::controls {

// The colour of pixel (x, y) of picture `index` and whether it is opaque; false when out of range.
bool ImageListPixel(HIMAGELIST list, int index, int x, int y, COLORREF& colour, bool& opaque);

}  // namespace ce::controls
