// The screen compositor. Each screen row is built once, front to back: the front-most layer
// over a span claims it, so every screen pixel is written exactly once (a row copy, a desktop
// fill or a taskbar row), whatever the number of overlapping windows.
#include "server/compositor.h"

#include <ce/gdi.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace handheld {
namespace {

constexpr int kTaskbarRows = 26;  // times the scale
constexpr int kCursorSize = 32;   // times the scale
constexpr int kTextMargin = 4;    // times the scale, between the text and the bar's ends
constexpr int kTitleTimeGap = 8;  // times the scale, the least space before the time
constexpr int kFontHeight = 13;   // times the scale
constexpr COLORREF kTaskbarColor = RGB(0x1c, 0x2b, 0x4a);
constexpr COLORREF kTaskbarTextColor = RGB(0xff, 0xff, 0xff);

void FillPixels(uint8_t* row, int count, uint32_t pixel) {
    auto* out = reinterpret_cast<uint32_t*>(row);
    std::fill(out, out + count, pixel);
}

bool UsableView(const PixelView& v) {
    return v.pixels != nullptr && v.width > 0 && v.height > 0 &&
           v.stride >= v.width * kBytesPerScreenPixel;
}

// A half-open span of screen columns still free in the row being built.
struct Span {
    int begin;
    int end;
};

// Draws what one layer shows in row y over the free spans, and takes its columns out of them.
// Columns of the rectangle the surface does not reach show the desktop. Window rectangles come
// from programs, so their arithmetic is done in 64 bits and clipped to the row before use.
void DrawLayerRow(const ScreenLayer& layer, int y, uint8_t* row, std::vector<Span>& free,
                  std::vector<Span>& scratch) {
    const int64_t layerBegin = layer.left, layerEnd = layer.right;
    const PixelView& s = layer.surface;
    const int64_t sy = int64_t{y} - layer.top;
    const uint8_t* source = nullptr;
    int64_t surfaceEnd = layerBegin;  // the surface covers [layerBegin, surfaceEnd) of the row
    if (UsableView(s) && sy < s.height) {
        source = s.pixels + static_cast<size_t>(sy) * static_cast<size_t>(s.stride);
        surfaceEnd = layerBegin + std::min<int64_t>(s.width, layerEnd - layerBegin);
    }
    scratch.clear();
    for (const Span& span : free) {
        int begin = static_cast<int>(std::max<int64_t>(span.begin, layerBegin));
        int end = static_cast<int>(std::min<int64_t>(span.end, layerEnd));
        if (begin >= end) {
            scratch.push_back(span);
            continue;
        }
        int copyEnd = static_cast<int>(std::min<int64_t>(end, surfaceEnd));
        if (begin < copyEnd) {
            std::memcpy(row + static_cast<size_t>(begin) * kBytesPerScreenPixel,
                        source + static_cast<size_t>(begin - layerBegin) * kBytesPerScreenPixel,
                        static_cast<size_t>(copyEnd - begin) * kBytesPerScreenPixel);
        }
        int fillBegin = static_cast<int>(std::max<int64_t>(begin, surfaceEnd));
        if (fillBegin < end) {
            FillPixels(row + static_cast<size_t>(fillBegin) * kBytesPerScreenPixel, end - fillBegin,
                       kDesktopPixel);
        }
        if (span.begin < begin) scratch.push_back({span.begin, begin});
        if (end < span.end) scratch.push_back({end, span.end});
    }
    free.swap(scratch);
}

// The taskbar as drawn by the client library's own GDI, kept while its inputs stay the same:
// the title and the time change rarely, and recompositing must not lay out text again.
class TaskbarCache {
  public:
    // Copies the bar for these inputs into the top rows of the screen.
    void Draw(const TaskbarState& state, int scale, const PixelTarget& screen, int rows) {
        std::lock_guard<std::mutex> guard(lock_);
        if (!valid_ || width_ != screen.width || scale_ != scale || title_ != state.title ||
            hour_ != state.hour || minute_ != state.minute) {
            Render(state, scale, screen.width);
        }
        for (int y = 0; y < rows; ++y) {
            std::memcpy(screen.pixels + static_cast<size_t>(y) * static_cast<size_t>(screen.stride),
                        pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_),
                        static_cast<size_t>(width_) * kBytesPerScreenPixel);
        }
    }

  private:
    void Render(const TaskbarState& state, int scale, int width) {
        valid_ = false;
        width_ = width;
        scale_ = scale;
        title_ = state.title;
        hour_ = state.hour;
        minute_ = state.minute;
        const int height = kTaskbarRows * scale;
        pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);

        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{
            sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (dc == nullptr || bitmap == nullptr || bits == nullptr) {
            // Without a drawing surface the bar is still a bar, only without text.
            std::fill(pixels_.begin(), pixels_.end(), ToPixel(kTaskbarColor));
            if (bitmap) DeleteObject(bitmap);
            if (dc) DeleteDC(dc);
            valid_ = true;
            return;
        }
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        RECT bar{0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(kTaskbarColor);
        FillRect(dc, &bar, brush);
        DeleteObject(brush);

        LOGFONTW lf{};
        lf.lfHeight = kFontHeight * scale;
        lf.lfWeight = FW_BOLD;
        const char16_t face[] = u"Tahoma";
        std::copy(std::begin(face), std::end(face), lf.lfFaceName);
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kTaskbarTextColor);

        std::u16string time = TimeText(state.hour, state.minute);
        RECT timeRect{kTextMargin * scale, 0, width - kTextMargin * scale, height};
        DrawTextW(dc, time.c_str(), -1, &timeRect, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);

        // The title stops short of the time, so a long title never runs under it.
        SIZE timeSize{};
        GetTextExtentPoint32W(dc, time.c_str(), static_cast<int>(time.size()), &timeSize);
        RECT titleRect{kTextMargin * scale, 0,
                       width - kTextMargin * scale - timeSize.cx - kTitleTimeGap * scale, height};
        if (!state.title.empty() && titleRect.right > titleRect.left) {
            DrawTextW(dc, state.title.c_str(), -1, &titleRect,
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        }

        std::memcpy(pixels_.data(), bits, pixels_.size() * sizeof(uint32_t));
        if (font) {
            SelectObject(dc, oldFont);
            DeleteObject(font);
        }
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
        valid_ = true;
    }

    static uint32_t ToPixel(COLORREF c) {
        return static_cast<uint32_t>(GetRValue(c)) << 16 |
               static_cast<uint32_t>(GetGValue(c)) << 8 | static_cast<uint32_t>(GetBValue(c));
    }

    // "H:MM" of the device's clock; values out of range are brought into it.
    static std::u16string TimeText(int hour, int minute) {
        hour = ((hour % 24) + 24) % 24;
        minute = ((minute % 60) + 60) % 60;
        std::u16string text;
        if (hour >= 10) text += static_cast<char16_t>(u'0' + hour / 10);
        text += static_cast<char16_t>(u'0' + hour % 10);
        text += u':';
        text += static_cast<char16_t>(u'0' + minute / 10);
        text += static_cast<char16_t>(u'0' + minute % 10);
        return text;
    }

    std::mutex lock_;
    bool valid_ = false;
    int width_ = 0;
    int scale_ = 0;
    std::u16string title_;
    int hour_ = -1;
    int minute_ = -1;
    std::vector<uint32_t> pixels_;  // width_ x 26*scale_, top row first
};

TaskbarCache& SharedTaskbarCache() {
    static TaskbarCache cache;
    return cache;
}

// The wait cursor: a ring of eight segments shading from dark to light, like a turning wheel,
// over whatever is below it. Pixels between the segments are left alone.
void DrawWaitCursor(const PixelTarget& screen, int scale) {
    const int size = kCursorSize * scale;
    const int left = (screen.width - size) / 2;
    const int top = (screen.height - size) / 2;
    const double centre = size / 2.0;
    const double outer = size / 2.0 - scale;
    const double inner = outer * 0.55;
    constexpr int kSegments = 8;
    constexpr double kTwoPi = 6.283185307179586;
    for (int y = std::max(0, top); y < std::min(screen.height, top + size); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(
            screen.pixels + static_cast<size_t>(y) * static_cast<size_t>(screen.stride));
        for (int x = std::max(0, left); x < std::min(screen.width, left + size); ++x) {
            double dx = x - left + 0.5 - centre, dy = y - top + 0.5 - centre;
            double r = std::sqrt(dx * dx + dy * dy);
            if (r < inner || r > outer) continue;
            double turn = std::atan2(dy, dx) / kTwoPi;  // -0.5 .. 0.5
            if (turn < 0) turn += 1.0;
            double position = turn * kSegments;
            int segment = static_cast<int>(position) % kSegments;
            if (position - std::floor(position) > 0.7) continue;  // the gap after a segment
            uint32_t level = static_cast<uint32_t>(0x30 + segment * 0x18);
            row[x] = level << 16 | level << 8 | 0xff;  // blue, growing lighter around the ring
        }
    }
}

}  // namespace

void ComposeScreen(const ScreenScene& scene, const PixelTarget& screen) {
    if (screen.pixels == nullptr || screen.width <= 0 || screen.height <= 0 ||
        screen.stride < screen.width * kBytesPerScreenPixel) {
        return;
    }
    const int scale = std::max(1, scene.scale);
    const int barRows = scene.taskbar.shown ? std::min(screen.height, kTaskbarRows * scale) : 0;

    std::vector<Span> free, scratch;
    free.reserve(scene.layersBackToFront.size() * 2 + 1);
    scratch.reserve(free.capacity());
    for (int y = barRows; y < screen.height; ++y) {
        uint8_t* row = screen.pixels + static_cast<size_t>(y) * static_cast<size_t>(screen.stride);
        free.assign(1, Span{0, screen.width});
        for (auto it = scene.layersBackToFront.rbegin();
             it != scene.layersBackToFront.rend() && !free.empty(); ++it) {
            const ScreenLayer& layer = *it;
            if (y < layer.top || y >= layer.bottom || layer.left >= layer.right) continue;
            DrawLayerRow(layer, y, row, free, scratch);
        }
        for (const Span& span : free) {
            FillPixels(row + static_cast<size_t>(span.begin) * kBytesPerScreenPixel,
                       span.end - span.begin, kDesktopPixel);
        }
    }
    if (barRows > 0) SharedTaskbarCache().Draw(scene.taskbar, scale, screen, barRows);
    if (scene.waitCursor) DrawWaitCursor(screen, scale);
}

}  // namespace handheld
