// Speed of the drawing the grid does on every paint: a 96 x 96 picture frame copied with
// StretchBlt, and a 12-character label drawn with DrawTextW from a warm glyph cache.
#include <benchmark/benchmark.h>

#include <ce/gdi.h>

namespace {

struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Surface(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{40, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

void BM_StretchBlt96(benchmark::State& state) {
    Surface source(96 * 4, 96), dest(96, 96);
    for (int x = 0; x < 96 * 4; x += 7) SetPixel(source.dc, x, x % 96, RGB(x, 0, 0));
    for (auto _ : state) {
        StretchBlt(dest.dc, 0, 0, 96, 96, source.dc, 96, 0, 96, 96, SRCCOPY);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StretchBlt96);

// The same copy scaled, as a 48-pixel strip drawn on a 96-pixel cell would be.
void BM_StretchBlt48To96(benchmark::State& state) {
    Surface source(48 * 4, 48), dest(96, 96);
    for (auto _ : state) {
        StretchBlt(dest.dc, 0, 0, 96, 96, source.dc, 48, 0, 48, 48, SRCCOPY);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StretchBlt48To96);

void BM_DrawTextLabel26(benchmark::State& state) {
    Surface cell(160, 60);
    LOGFONTW lf{};
    lf.lfHeight = 26;
    lf.lfWeight = 600;
    const char16_t face[] = u"Tahoma";
    for (size_t i = 0; i < sizeof(face) / sizeof(face[0]); ++i) lf.lfFaceName[i] = face[i];
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(cell.dc, font);
    SetBkMode(cell.dc, TRANSPARENT);
    RECT r{0, 0, 160, 60};
    DrawTextW(cell.dc, u"Headset BT-4", -1, &r, DT_CENTER | DT_WORDBREAK);  // warms the cache
    for (auto _ : state) {
        RECT rect = r;
        benchmark::DoNotOptimize(
            DrawTextW(cell.dc, u"Headset BT-4", -1, &rect, DT_CENTER | DT_WORDBREAK));
    }
    SelectObject(cell.dc, old);
    DeleteObject(font);
}
BENCHMARK(BM_DrawTextLabel26);

}  // namespace

BENCHMARK_MAIN();
