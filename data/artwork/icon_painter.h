// Renders the forms of a described picture: pair 0 and pair 1 of a strip, with the changes
// that the picture's kind implies (highlight glow for groups, muted grey for switches that
// are off).
#pragma once

#include "artwork_description.h"
#include "raster.h"

namespace artwork {

// form 0 = pair 0 (normal / off), form 1 = pair 1 (highlighted / on).
Canvas PaintForm(const IconDescription& icon, int form, int sizePx);

}  // namespace artwork
