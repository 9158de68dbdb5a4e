// FreeType faces at a size, and their glyph cache.
#include "fonts/font_instance.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ce::fonts {
namespace {

// FreeType's library object is not thread-safe for opening and closing faces; each face is
// then used under its own instance's lock.
std::mutex g_libraryLock;

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

constexpr int kMaxPixelSize = 512;
// Glyph caches stop growing here; text beyond it is rendered each time it is drawn.
constexpr size_t kMaxCachedGlyphs = 4096;

}  // namespace

struct FontInstance::FaceHandle {
    FT_Face face = nullptr;
};

FontInstance::~FontInstance() {
    if (face_ && face_->face != nullptr) {
        std::lock_guard<std::mutex> guard(g_libraryLock);
        FT_Done_Face(face_->face);
    }
}

std::shared_ptr<FontInstance> FontInstance::Open(const FaceFile& file, int height, bool embolden) {
    std::shared_ptr<FontInstance> instance(new FontInstance);
    instance->face_ = std::make_unique<FaceHandle>();
    FT_Face face = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_libraryLock);
        if (Library() == nullptr ||
            FT_New_Face(Library(), file.path.c_str(), file.index, &face) != 0) {
            return nullptr;
        }
    }
    instance->face_->face = face;
    if (!FT_IS_SCALABLE(face)) return nullptr;

    int em;
    if (height < 0) {
        em = -height;
    } else {
        // A cell height covers the face's ascender and descender together.
        double cell = static_cast<double>(face->ascender) - face->descender;
        if (cell <= 0) cell = face->units_per_EM;
        em = static_cast<int>(std::lround(height * face->units_per_EM / cell));
    }
    em = std::clamp(em, 1, kMaxPixelSize);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) return nullptr;

    FontMetrics& m = instance->metrics_;
    m.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    m.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    m.height = m.ascent + m.descent;
    m.maxWidth = static_cast<int>((face->size->metrics.max_advance + 63) >> 6);
    instance->embolden_ = embolden;
    instance->emboldenStrength_ = std::max<long>(em * 64 / 24, 32);
    // The average width is that of a lower-case x, as the platform reports it.
    m.averageWidth = instance->GlyphFor(U'x').advance;
    return instance;
}

const Glyph& FontInstance::GlyphFor(char32_t codePoint) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = glyphs_.find(codePoint);
    if (it != glyphs_.end()) return it->second;
    if (glyphs_.size() >= kMaxCachedGlyphs) {
        // Keep the references handed out so far valid: rendering into a per-thread spare.
        thread_local Glyph spare;
        spare = Glyph{};
        Render(codePoint, spare);
        return spare;
    }
    Glyph& glyph = glyphs_[codePoint];
    Render(codePoint, glyph);
    return glyph;
}

bool FontInstance::Render(char32_t codePoint, Glyph& out) {
    FT_Face face = face_->face;
    if (FT_Load_Char(face, codePoint, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    long advance = slot->advance.x;
    if (embolden_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Embolden(&slot->outline, emboldenStrength_);
        advance += emboldenStrength_;
    }
    out.advance = static_cast<int>((advance + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& b = slot->bitmap;
    if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width == 0 || b.rows == 0) return true;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(b.width);
    out.height = static_cast<int>(b.rows);
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    for (int row = 0; row < out.height; ++row) {
        const unsigned char* src =
            b.pitch >= 0 ? b.buffer + static_cast<ptrdiff_t>(row) * b.pitch
                         : b.buffer + static_cast<ptrdiff_t>(out.height - 1 - row) * -b.pitch;
        std::memcpy(&out.coverage[static_cast<size_t>(row) * out.width], src,
                    static_cast<size_t>(out.width));
    }
    return true;
}

}  // namespace ce::fonts
