// The fonts of the process: one FontInstance per face file, size and weight, shared by every
// HFONT that asks for the same, so that a new font of a known kind starts with warm glyphs.
#pragma once

#include <ce/gdi.h>

#include "fonts/font_instance.h"

namespace ce::fonts {

// The default character height for lfHeight 0.
constexpr int kDefaultFontHeight = 12;

// Null only when no font can be loaded at all.
std::shared_ptr<FontInstance> FontFor(const LOGFONTW& font);

}  // namespace ce::fonts
