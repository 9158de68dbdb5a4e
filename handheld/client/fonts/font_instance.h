// One face at one pixel size and weight, loaded with FreeType, with its rendered glyphs
// cached: anti-aliased coverage maps that the raster blends in the text colour.
#pragma once

#include "fonts/font_resolver.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ce::fonts {

struct Glyph {
    int left = 0;   // from the pen position to the coverage map's left edge
    int top = 0;    // from the baseline up to the coverage map's top edge
    int width = 0;  // coverage map size
    int height = 0;
    int advance = 0;                // pen movement in pixels
    std::vector<uint8_t> coverage;  // width * height bytes, top row first
};

struct FontMetrics {
    int ascent = 0;   // pixels above the baseline
    int descent = 0;  // pixels below it
    int height = 0;   // ascent + descent: one line
    int averageWidth = 0;
    int maxWidth = 0;
};

class FontInstance {
  public:
    ~FontInstance();
    FontInstance(const FontInstance&) = delete;
    FontInstance& operator=(const FontInstance&) = delete;

    // height < 0: character (em) height, > 0: cell height (ascent + descent), in pixels.
    // embolden thickens the outlines of a face that has no bold form of its own.
    static std::shared_ptr<FontInstance> Open(const FaceFile& face, int height, bool embolden);

    const FontMetrics& Metrics() const { return metrics_; }
    // The glyph of a code point, rendered on first use; the reference stays valid for the
    // instance's lifetime.
    const Glyph& GlyphFor(char32_t codePoint);

  private:
    FontInstance() = default;
    bool Render(char32_t codePoint, Glyph& out);

    struct FaceHandle;
    std::unique_ptr<FaceHandle> face_;
    FontMetrics metrics_;
    bool embolden_ = false;
    long emboldenStrength_ = 0;  // 26.6 fixed point
    std::mutex lock_;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace ce::fonts
