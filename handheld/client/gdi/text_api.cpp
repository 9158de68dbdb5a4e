// Text on DCs: fonts from LOGFONTW, ExtTextOutW, DrawTextW, extents and metrics.
#include <ce/gdi.h>

#include "fonts/font_cache.h"
#include "gdi/device_context.h"
#include "gdi/text_layout.h"

#include <algorithm>
#include <climits>

using namespace ce::gdi;
using ce::fonts::FontInstance;
using ce::fonts::Glyph;

namespace ce::gdi {

// Several DCs may share one font object, so call_once makes the first user resolve it while others
// wait. The result can be null, and callers have to check for that.
std::shared_ptr<FontInstance> DcFont(DeviceContext& dc) {
    FontObject* font = dc.font.get();
    if (font == nullptr) return nullptr;
    std::call_once(font->resolveOnce,
                   [font] { font->instance = ce::fonts::FontFor(font->logFont); });
    return font->instance;
}

}  // namespace ce::gdi

namespace {

// Half of the int range stands for no limit. ExtTextOutW and DrawTextW hold their own coordinates
// to the same range.
constexpr RECT kNoLimit{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};

// Gives one advance per code point, or all zeros without a font. Tabs measure as spaces, and
// DrawRun makes the same substitution, so measured and drawn widths agree.
std::vector<int> Advances(FontInstance* font, const std::u32string& text) {
    std::vector<int> advances(text.size(), 0);
    if (font == nullptr) return advances;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i] == U'\t' ? U' ' : text[i];
        advances[i] = font->GlyphFor(c).advance;
    }
    return advances;
}

// Draws code points [from, from + n) with the top of the line at y; dx overrides advances.
void DrawRun(const Canvas& canvas, FontInstance& font, const std::u32string& text, size_t from,
             size_t n, int x, int y, Pixel color, const RECT& limit, const int* dx = nullptr) {
    // The caller's y is the top of the line, while glyphs are placed relative to the baseline:
    // each bitmap begins g.top rows above it.
    int baseline = y + font.Metrics().ascent;
    int pen = x;
    for (size_t i = 0; i < n; ++i) {
        char32_t c = text[from + i];
        if (c == U'\t') c = U' ';
        const Glyph& g = font.GlyphFor(c);
        // A glyph without pixels, such as a space may be, draws nothing but still moves the pen.
        if (!g.coverage.empty()) {
            BlendCoverage(canvas, pen + g.left, baseline - g.top, g.coverage.data(), g.width,
                          g.height, g.width, color, limit);
        }
        // dx is indexed from the start of the run, not from the start of the text.
        pen += dx != nullptr ? dx[i] : g.advance;
    }
}

// A negative count means the text is zero-terminated and gets measured here. A null text is
// accepted just with a count of 0.
bool CheckedCount(const WCHAR* text, int count, size_t& out) {
    if (count < 0) {
        if (text == nullptr) return false;
        size_t n = 0;
        while (text[n] != 0) ++n;
        out = n;
        return true;
    }
    if (count > 0 && text == nullptr) return false;
    out = static_cast<size_t>(count);
    return true;
}

}  // namespace

extern "C" {

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (font == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<FontObject>();
    object->logFont = *font;
    // The caller's array may fill all its units without a terminator, so the last one is forced to
    // zero. The font itself is looked up later, in DcFont, on first use.
    object->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(InsertObject(object));
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size) {
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    // Negative counts are refused here, whereas DrawTextW takes them to mean zero-terminated text.
    if (size == nullptr || count < 0 || (count > 0 && text == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto font = DcFont(*dc);
    std::u32string s = PrepareText(text, static_cast<size_t>(count), DT_NOPREFIX | DT_SINGLELINE);
    int64_t width = 0;
    for (int a : Advances(font.get(), s)) width += a;
    // The sum is kept in 64 bits and capped, so very long text cannot wrap to a negative width.
    size->cx = static_cast<LONG>(std::min<int64_t>(width, INT_MAX));
    size->cy = font ? font->Metrics().height : 0;
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics) {
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    if (metrics == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto font = DcFont(*dc);
    *metrics = TEXTMETRICW{};
    // The structure has already been zeroed by now, so a failure leaves no old values in it.
    if (!font) return FALSE;
    const ce::fonts::FontMetrics& m = font->Metrics();
    metrics->tmHeight = m.height;
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmAveCharWidth = m.averageWidth;
    metrics->tmMaxCharWidth = m.maxWidth;
    // A requested weight of 0 means no preference, so it is reported as normal.
    metrics->tmWeight = dc->font->logFont.lfWeight == 0 ? FW_NORMAL : dc->font->logFont.lfWeight;
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = u' ';
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = u'?';
    metrics->tmBreakChar = u' ';
    metrics->tmItalic = dc->font->logFont.lfItalic;
    return TRUE;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx) {
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    if (count > 0 && text == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Canvas canvas = dc->GetCanvas();
    // Comes before the check for empty text, so a call with a count of 0 and ETO_OPAQUE works as a
    // plain rectangle fill.
    if ((options & ETO_OPAQUE) != 0 && rect != nullptr) {
        Fill(canvas, *rect, PixelFromColor(dc->backgroundColor));
    }
    if (count == 0) return TRUE;
    auto font = DcFont(*dc);
    // A missing font still counts as success, and the rectangle fill above has already been done.
    if (!font) return TRUE;
    std::u32string s = PrepareText(text, count, DT_NOPREFIX | DT_SINGLELINE);
    // Per-character advances apply to UTF-16 units; they are used only when no pair was joined.
    const int* widths = s.size() == count ? dx : nullptr;
    RECT limit = (options & ETO_CLIPPED) != 0 && rect != nullptr ? *rect : kNoLimit;
    if (dc->backgroundMode == OPAQUE) {
        // Adds up the same widths that DrawRun will step by, so the background box ends where the
        // pen does. It is filled first, or it would cover the glyphs.
        int64_t width = 0;
        std::vector<int> advances = Advances(font.get(), s);
        for (size_t i = 0; i < s.size(); ++i) width += widths ? widths[i] : advances[i];
        RECT box{x, y, static_cast<LONG>(std::min<int64_t>(x + width, INT_MAX / 2)),
                 y + font->Metrics().height};
        Fill(canvas, IntersectRects(box, limit), PixelFromColor(dc->backgroundColor));
    }
    DrawRun(canvas, *font, s, 0, s.size(), x, y, PixelFromColor(dc->textColor), limit, widths);
    return TRUE;
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    auto dc = FindDC(hdc);
    if (!dc) return 0;
    size_t n;
    if (rect == nullptr || !CheckedCount(text, count, n)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto font = DcFont(*dc);
    if (!font) return 0;
    std::u32string s = PrepareText(text, n, format);
    std::vector<int> advances = Advances(font.get(), s);
    int64_t rectWidth = int64_t{rect->right} - rect->left;
    // An inverted rectangle counts as width 0 for line breaking, instead of passing on a negative
    // width.
    int maxWidth = static_cast<int>(std::clamp<int64_t>(rectWidth, 0, INT_MAX));
    std::vector<TextLine> lines = BreakLines(s, advances, format, maxWidth);
    int lineHeight = font->Metrics().height;
    int height =
        static_cast<int>(std::min<int64_t>(int64_t{lineHeight} * lines.size(), INT_MAX / 4));

    // Measures without drawing: left and top stay as given, while right and bottom move to fit the
    // widest line and the total height.
    if ((format & DT_CALCRECT) != 0) {
        int widest = 0;
        for (const TextLine& l : lines) widest = std::max(widest, l.width);
        rect->right = static_cast<LONG>(std::min<int64_t>(int64_t{rect->left} + widest, INT_MAX));
        rect->bottom = static_cast<LONG>(std::min<int64_t>(int64_t{rect->top} + height, INT_MAX));
        return height;
    }

    int64_t top = rect->top;
    int64_t rectHeight = int64_t{rect->bottom} - rect->top;
    // DT_BOTTOM wins if both flags are set. For a rectangle from 10 to 50 and text 20 high, bottom
    // gives top 30 and centring gives 10 + (40 - 20) / 2 = 20. Taller text begins above the
    // rectangle.
    if ((format & DT_BOTTOM) != 0) {
        top = rect->bottom - int64_t{height};
    } else if ((format & DT_VCENTER) != 0) {
        top = rect->top + (rectHeight - height) / 2;
    }

    Canvas canvas = dc->GetCanvas();
    RECT limit = (format & DT_NOCLIP) != 0 ? kNoLimit : *rect;
    Pixel color = PixelFromColor(dc->textColor);
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        int64_t x = rect->left;
        // DT_CENTER wins over DT_RIGHT. The unclamped width is used, so a line wider than the
        // rectangle sticks out on both sides until the limit cuts it.
        if ((format & DT_CENTER) != 0) {
            x = rect->left + (rectWidth - line.width) / 2;
        } else if ((format & DT_RIGHT) != 0) {
            x = rect->right - int64_t{line.width};
        }
        int64_t y = top + int64_t{lineHeight} * static_cast<int64_t>(i);
        // Lines placed far outside the range are skipped, so the casts to int below keep their
        // values.
        if (y > INT_MAX / 2 || y < INT_MIN / 2 || x > INT_MAX / 2 || x < INT_MIN / 2) continue;
        // Each line gets a background box just as wide as itself, so the rest of the rectangle
        // keeps what was there.
        if (dc->backgroundMode == OPAQUE && line.width > 0) {
            RECT box{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + line.width),
                     static_cast<LONG>(y + lineHeight)};
            Fill(canvas, IntersectRects(box, limit), PixelFromColor(dc->backgroundColor));
        }
        DrawRun(canvas, *font, s, line.start, line.length, static_cast<int>(x), static_cast<int>(y),
                color, limit);
    }
    // With vertical alignment the result is the distance from the rectangle's top to the end of
    // the text. In the example of 10 to 50 with height 20, centring returns 30 and bottom
    // alignment 40.
    if ((format & (DT_BOTTOM | DT_VCENTER)) != 0) {
        return static_cast<int>(std::clamp<int64_t>(top - rect->top + height, INT_MIN, INT_MAX));
    }
    return height;
}

}  // extern "C"
