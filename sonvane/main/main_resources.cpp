// The resources of the program file: the menu bars of the pages (99) and of the grid library
// (5001 to 5003), the application icon (101) at 16, 32 and 64 pixels, and the "HI_RES_AWARE"
// mark that keeps the platform from scaling the program (all scaling goes through SFx, SFy).
#include <ce/resource.h>

#include <array>

namespace {

const CE_MENU_ITEM kOkCancel[] = {{u"OK", 17744}, {u"Cancel", 17745}};
const CE_MENU_ITEM kTopLevel[] = {{u"Today", 5004}, {u"Exit", 5005}};
const CE_MENU_ITEM kBackNext[] = {{u"Back", 5006}, {u"Next", 5007}};
const CE_MENU_ITEM kBack[] = {{u"Back", 5006}};

const CE_MENU_RESOURCE kMenus[] = {
    {99, kOkCancel, CE_COUNTOF(kOkCancel)},
    {5001, kTopLevel, CE_COUNTOF(kTopLevel)},
    {5002, kBackNext, CE_COUNTOF(kBackNext)},
    {5003, kBack, CE_COUNTOF(kBack)},
};

// The application icon: a blue disc with a white ring, drawn at each size so that no size is a
// blurred copy of another.
template <int N>
constexpr std::array<DWORD, N * N> DrawIcon() {
    std::array<DWORD, N * N> pixels{};
    const int centre2 = N;  // centre at N / 2, in half pixels
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            const int dx = 2 * x + 1 - centre2;
            const int dy = 2 * y + 1 - centre2;
            const int d2 = dx * dx + dy * dy;
            const int outer = N * N;             // radius N/2, squared, in half pixels
            const int ringOut = outer * 9 / 25;  // radius 0.6 of the disc
            const int ringIn = outer * 4 / 25;   // radius 0.4 of the disc
            DWORD colour = 0;                    // transparent
            if (d2 <= outer) colour = 0xFF1E5AA8;
            if (d2 <= ringOut && d2 >= ringIn) colour = 0xFFFFFFFF;
            pixels[y * N + x] = colour;
        }
    }
    return pixels;
}

constexpr auto kIcon16 = DrawIcon<16>();
constexpr auto kIcon32 = DrawIcon<32>();
constexpr auto kIcon64 = DrawIcon<64>();

const CE_ICON_IMAGE kIconImages[] = {
    {16, kIcon16.data()},
    {32, kIcon32.data()},
    {64, kIcon64.data()},
};
const CE_ICON_RESOURCE kIcons[] = {{101, kIconImages, CE_COUNTOF(kIconImages)}};

const WORD kHiResAware = 1;
const CE_DATA_RESOURCE kData[] = {{u"CEUX", u"HI_RES_AWARE", &kHiResAware, sizeof(kHiResAware)}};

const CE_RESOURCE_TABLE kResources = {
    kMenus, CE_COUNTOF(kMenus), kIcons, CE_COUNTOF(kIcons), nullptr, 0, kData, CE_COUNTOF(kData)};

}  // namespace

CE_RESOURCE_TABLE_REGISTER(kResources);
