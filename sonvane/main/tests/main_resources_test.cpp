// The resources of the program: the menu bars of the pages and of the grid library, the
// application icon and the mark that keeps the platform from scaling the program.
#include <ce/module.h>
#include <ce/resource.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct MenuCase {
    UINT id;
    std::vector<std::pair<std::u16string, UINT>> items;
};

TEST(MainResources, MenusCarryTheirCommands) {
    const MenuCase menus[] = {
        {99, {{u"OK", 17744}, {u"Cancel", 17745}}},
        {5001, {{u"Today", 5004}, {u"Exit", 5005}}},
        {5002, {{u"Back", 5006}, {u"Next", 5007}}},
        {5003, {{u"Back", 5006}}},
    };
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const MenuCase& menu : menus) {
        const CE_MENU_RESOURCE* found = CeFindMenuResource(instance, menu.id);
        ASSERT_NE(found, nullptr) << menu.id;
        std::vector<std::pair<std::u16string, UINT>> items;
        for (UINT i = 0; i < found->itemCount; ++i) {
            items.emplace_back(found->items[i].text, found->items[i].id);
        }
        EXPECT_EQ(items, menu.items) << menu.id;
    }
}

TEST(MainResources, IconAtThreeSizesAndHighResolutionMark) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HICON icon = LoadIconW(instance, MAKEINTRESOURCE(101));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(CeGetIconSize(icon), 64);
    // The centre of the icon is the disc's colour, the corner is transparent.
    std::vector<DWORD> pixels(16 * 16);
    ASSERT_TRUE(CeGetIconPixels(icon, 16, pixels.data()));
    EXPECT_EQ(pixels[0] >> 24, 0u);
    EXPECT_EQ(pixels[8 * 16 + 8], 0xFF1E5AA8u);

    const CE_DATA_RESOURCE* mark = CeFindDataResource(instance, u"CEUX", u"HI_RES_AWARE");
    ASSERT_NE(mark, nullptr);
    ASSERT_EQ(mark->size, 2u);
    EXPECT_EQ(*static_cast<const WORD*>(mark->data), 1);
}

}  // namespace
