// The library file as the Today screen uses it: loaded from the device, its entry point found
// by ordinal 240 with its window class registered at attach, and gone again at unload.
#include "today_fixture.h"

#include "item_attach.h"
#include "messages.h"

#include <ce/module.h>
#include <ce/window.h>

namespace todaytest {
namespace {

class ItemLibrary : public TodayTest {};

TEST_F(ItemLibrary, LoadsByOrdinalMakesItsWindowAndUnregistersAtUnload) {
    // The test's own copy of the item holds the class; the library registers its own again.
    TodayDllMain(GetModuleHandleW(nullptr), DLL_PROCESS_DETACH);
    WriteDocument(*MakeDocument({{u"Head", GROUP_STEREO, 1, {}}}));
    std::filesystem::copy_file(TODAY_DLL, Host(std::u16string(INSTALL_FOLDER) + u"\\Sonvane.dll"));

    HMODULE library = LoadLibraryW(u"\\Program Files\\Sonvane\\Sonvane.dll");
    ASSERT_NE(library, nullptr) << GetLastError();
    WNDCLASSW registered{};
    EXPECT_TRUE(GetClassInfoW(library, TPLUGIN_WND_CLASS, &registered));
    auto initialize =
        reinterpret_cast<PFNCUSTOMINITIALIZEITEM>(GetProcAddressW(library, MAKEINTRESOURCE(240)));
    ASSERT_NE(initialize, nullptr);

    parent_ = CreateWindowExW(0, u"TodayTest.Screen", u"Desktop", WS_VISIBLE, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              nullptr, nullptr);
    TODAYLISTITEM item{};
    item.fEnabled = TRUE;
    HWND window = initialize(&item, parent_);
    ASSERT_NE(window, nullptr);
    WCHAR title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_EQ(std::u16string(title), TODAY_WINDOW_TITLE);
    EXPECT_EQ(
        SendMessageW(window, WM_TODAYCUSTOM_QUERYREFRESHCACHE, 0, reinterpret_cast<LPARAM>(&item)),
        1);
    EXPECT_EQ(item.cyp, 48u);
    // Disabled, the entry point makes nothing.
    item.fEnabled = FALSE;
    EXPECT_EQ(initialize(&item, parent_), nullptr);

    DestroyWindow(window);
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_FALSE(GetClassInfoW(library, TPLUGIN_WND_CLASS, &registered));
    std::vector<std::u16string> log = LogMessages();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), u"CStrings terminating. System Language ID: [0x9]");
    EXPECT_EQ(log[log.size() - 2], u"DLL_PROCESS_DETACH");
}

}  // namespace
}  // namespace todaytest
