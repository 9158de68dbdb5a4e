// The resources of Primset's program file, none of which the program shows: the high-resolution
// mark that lets it read the real screen width, its title and class strings, the "Help" menu,
// the menu bar record, the accelerators, the application icon and the two About dialogs
// (portrait and landscape).
#include <ce/resource.h>
#include <ce/window.h>

#include <array>

namespace {

constexpr UINT kCommandOk = 40000;
constexpr UINT kCommandHelp = 40001;
constexpr UINT kCommandAbout = 40002;
constexpr UINT kMenuHelp = 102;
constexpr UINT kIcon = 101;

const CE_STRING_RESOURCE kStrings[] = {
    {1, u"Primset"},  // program title
    {2, u"PRIMSET"},  // window class name
    {103, u"OK"},
    {104, u"HELP"},
};

// Menu 102: the popup "Help" holding "About".
const CE_MENU_ITEM kHelpMenu[] = {{u"Help", 0}};
const CE_MENU_RESOURCE kMenus[] = {{kMenuHelp, kHelpMenu, CE_COUNTOF(kHelpMenu)}};
const CE_MENU_ITEM kHelpPopup[] = {{u"About", kCommandAbout}};
const CE_POPUP_RESOURCE kPopups[] = {{kMenuHelp, 0, kHelpPopup, CE_COUNTOF(kHelpPopup)}};

// Menu bar record 102: "OK", and "HELP" dropping down the popup of menu 102.
const CE_MENUBAR_BUTTON kBarButtons[] = {{kCommandOk, 103, CE_NO_POPUP}, {kCommandHelp, 104, 0}};
const CE_MENUBAR_RESOURCE kMenuBars[] = {{102, kMenuHelp, kBarButtons, CE_COUNTOF(kBarButtons)}};

// Accelerator table 2: Ctrl+A for About, Ctrl+Q for OK.
const CE_ACCELERATOR kKeys[] = {{FVIRTKEY | FCONTROL, 'A', kCommandAbout},
                                {FVIRTKEY | FCONTROL, 'Q', kCommandOk}};
const CE_ACCELERATOR_TABLE kAccelerators[] = {{2, kKeys, CE_COUNTOF(kKeys)}};

// The About dialogs: the icon, the version and one more line, in dialog units.
constexpr DWORD kAboutStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
const CE_DIALOG_ITEM kAboutItems[] = {
    {u"static", MAKEINTRESOURCE(kIcon), IDC_STATIC, SS_ICON, 11, 17, 20, 20},
    {u"static", u"Primset Version 1.0", IDC_STATIC, SS_LEFT | SS_NOPREFIX, 38, 10, 110, 8},
    {u"static", u"Copyright (C) Kavrel", IDC_STATIC, SS_LEFT, 38, 25, 110, 8},
};
const CE_DIALOG_RESOURCE kDialogs[] = {
    {105, u"About Primset", kAboutStyle, 156, 129, u"MS Shell Dlg", 8, kAboutItems,
     CE_COUNTOF(kAboutItems)},
    {106, u"About Primset", kAboutStyle, 210, 129, u"MS Shell Dlg", 8, kAboutItems,
     CE_COUNTOF(kAboutItems)},
};

// The application icon: a dark frame holding the two artwork sets as a small and a large
// square.
template <int N>
constexpr std::array<DWORD, N * N> DrawIcon() {
    std::array<DWORD, N * N> pixels{};
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            const bool frame = x == 0 || y == 0 || x == N - 1 || y == N - 1;
            const bool small = x >= N / 8 && x < N * 3 / 8 && y >= N / 8 && y < N * 3 / 8;
            const bool large = x >= N / 2 && x < N * 7 / 8 && y >= N * 3 / 8 && y < N * 7 / 8;
            pixels[y * N + x] = frame   ? 0xFF203040
                                : small ? 0xFF1E5AA8
                                : large ? 0xFFE0A020
                                        : 0xFFFFFFFF;
        }
    }
    return pixels;
}
constexpr auto kIcon16 = DrawIcon<16>();
constexpr auto kIcon32 = DrawIcon<32>();
const CE_ICON_IMAGE kIconImages[] = {{16, kIcon16.data()}, {32, kIcon32.data()}};
const CE_ICON_RESOURCE kIcons[] = {{kIcon, kIconImages, CE_COUNTOF(kIconImages)}};

// Without the mark a high-resolution device reports a scaled-down screen to the program, and
// the installer would always keep the low-resolution artwork (ce/resource.h says why the
// simulated handheld shows every program the real screen).
const WORD kHiResAware = 1;
const CE_DATA_RESOURCE kData[] = {{u"CEUX", u"HI_RES_AWARE", &kHiResAware, sizeof(kHiResAware)}};

const CE_RESOURCE_TABLE kResources = {.menus = kMenus,
                                      .menuCount = CE_COUNTOF(kMenus),
                                      .icons = kIcons,
                                      .iconCount = CE_COUNTOF(kIcons),
                                      .strings = kStrings,
                                      .stringCount = CE_COUNTOF(kStrings),
                                      .data = kData,
                                      .dataCount = CE_COUNTOF(kData),
                                      .popups = kPopups,
                                      .popupCount = CE_COUNTOF(kPopups),
                                      .menuBars = kMenuBars,
                                      .menuBarCount = CE_COUNTOF(kMenuBars),
                                      .accelerators = kAccelerators,
                                      .acceleratorCount = CE_COUNTOF(kAccelerators),
                                      .dialogs = kDialogs,
                                      .dialogCount = CE_COUNTOF(kDialogs)};

}  // namespace

CE_RESOURCE_TABLE_REGISTER(kResources);
