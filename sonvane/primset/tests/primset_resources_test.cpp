// The resources of Primset's program file, found through the program instance as the platform
// finds them: the high-resolution mark, strings, the "Help" menu and its drop-down, the menu
// bar record, the accelerators, the icon and the About dialogs.
#include <ce/module.h>
#include <ce/resource.h>
#include <ce/window.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A null name gives the running program, here the test itself, so the lookups search the resources
// linked into it.
HINSTANCE Self() {
    return GetModuleHandleW(nullptr);
}

// The buffer starts zeroed, so an id that is not found is expected to compare as an empty string.
std::u16string String(UINT id) {
    WCHAR text[64] = {};
    LoadStringW(Self(), id, text, 64);
    return text;
}

using Items = std::vector<std::pair<std::u16string, UINT>>;
// Copies the texts into strings so that items compare by content and not by pointer; each text
// must be a real string, not a resource number.
Items ItemsOf(const CE_MENU_ITEM* items, UINT count) {
    Items out;
    for (UINT i = 0; i < count; ++i) out.emplace_back(items[i].text, items[i].id);
    return out;
}

TEST(PrimsetResources, HighResolutionMarkIsOne) {
    const CE_DATA_RESOURCE* mark = CeFindDataResource(Self(), u"CEUX", u"HI_RES_AWARE");
    ASSERT_NE(mark, nullptr);
    // The size is checked before the read below, which takes two bytes as a WORD.
    ASSERT_EQ(mark->size, 2u);
    EXPECT_EQ(*static_cast<const WORD*>(mark->data), 1);
}

TEST(PrimsetResources, StringTable) {
    const std::pair<UINT, std::u16string> strings[] = {
        {1, u"Primset"}, {2, u"PRIMSET"}, {103, u"OK"}, {104, u"HELP"}};
    for (const auto& [id, text] : strings) EXPECT_EQ(String(id), text) << id;
}

TEST(PrimsetResources, HelpMenuDropsDownAbout) {
    const CE_MENU_RESOURCE* menu = CeFindMenuResource(Self(), 102);
    ASSERT_NE(menu, nullptr);
    // "Help" carries command 0 because it opens a popup. That popup is found by the menu's id and
    // the item's position, here 102 and 0.
    EXPECT_EQ(ItemsOf(menu->items, menu->itemCount), (Items{{u"Help", 0}}));
    const CE_POPUP_RESOURCE* popup = CeFindPopupResource(Self(), 102, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(ItemsOf(popup->items, popup->itemCount), (Items{{u"About", 40002}}));
    // The menu has a single item, so position 1 must have no popup.
    EXPECT_EQ(CeFindPopupResource(Self(), 102, 1), nullptr);
}

TEST(PrimsetResources, MenuBarRecordHasOkAndTheHelpDropDown) {
    const CE_MENUBAR_RESOURCE* bar = CeFindMenuBarResource(Self(), 102);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->menuId, 102u);
    ASSERT_EQ(bar->buttonCount, 2u);
    // The keys' texts come from the string table.
    EXPECT_EQ(bar->buttons[0].command, 40000u);
    EXPECT_EQ(String(bar->buttons[0].textId), u"OK");
    EXPECT_EQ(bar->buttons[0].popup, CE_NO_POPUP);
    EXPECT_EQ(bar->buttons[1].command, 40001u);
    EXPECT_EQ(String(bar->buttons[1].textId), u"HELP");
    ASSERT_EQ(bar->buttons[1].popup, 0);
    // Follows the record's own numbers, menu 102 and popup 0, to show that "HELP" leads to a popup
    // that exists.
    EXPECT_NE(CeFindPopupResource(Self(), bar->menuId, bar->buttons[1].popup), nullptr);
}

TEST(PrimsetResources, AcceleratorsAreCtrlAAndCtrlQ) {
    const CE_ACCELERATOR_TABLE* table = CeFindAcceleratorTable(Self(), 2);
    ASSERT_NE(table, nullptr);
    // Comparing the whole list also fixes the number and order of the entries. The commands are
    // those of "About" (40002) and the "OK" button (40000).
    std::vector<std::tuple<int, int, int>> keys;
    for (UINT i = 0; i < table->entryCount; ++i) {
        const CE_ACCELERATOR& key = table->entries[i];
        keys.emplace_back(key.flags, key.key, key.command);
    }
    const int ctrl = FVIRTKEY | FCONTROL;
    EXPECT_EQ(keys,
              (std::vector<std::tuple<int, int, int>>{{ctrl, 'A', 40002}, {ctrl, 'Q', 40000}}));
}

TEST(PrimsetResources, AboutDialogsInPortraitAndLandscape) {
    struct Case {
        UINT id;
        short cx, cy;
    } cases[] = {{105, 156, 129}, {106, 210, 129}};
    // Both dialogs name icon 101 in their first item, so it must be loadable.
    ASSERT_NE(LoadIconW(Self(), MAKEINTRESOURCE(101)), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const CE_DIALOG_RESOURCE* dialog = CeFindDialogResource(Self(), c.id);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(std::u16string(dialog->caption), u"About Primset");
        EXPECT_EQ(dialog->cx, c.cx);
        EXPECT_EQ(dialog->cy, c.cy);
        EXPECT_TRUE(dialog->style & DS_SETFONT);
        EXPECT_EQ(std::u16string(dialog->fontFace), u"MS Shell Dlg");
        EXPECT_EQ(dialog->pointSize, 8);
        // The icon 101, the version line and one more line of text.
        ASSERT_EQ(dialog->itemCount, 3u);
        EXPECT_EQ(dialog->items[0].style, static_cast<DWORD>(SS_ICON));
        // The text field holds the number 101 in place of a pointer, so it is compared as it
        // stands; reading it as a string would access address 101.
        EXPECT_EQ(dialog->items[0].text, MAKEINTRESOURCE(101));
        EXPECT_EQ(std::u16string(dialog->items[1].text), u"Primset Version 1.0");
        EXPECT_FALSE(std::u16string(dialog->items[2].text).empty());
        for (UINT i = 0; i < dialog->itemCount; ++i) {
            const CE_DIALOG_ITEM& item = dialog->items[i];
            // The widest reach is that of the text lines, 38 + 110 = 148, which fits the narrower
            // dialog's 156 units.
            EXPECT_LE(item.x + item.cx, dialog->cx) << i;  // inside the dialog
            EXPECT_LE(item.y + item.cy, dialog->cy) << i;
        }
    }
    EXPECT_EQ(CeFindDialogResource(Self(), 107), nullptr);
    // The error code belongs to the failed lookup just above; a platform call placed between the
    // two could overwrite it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

}  // namespace
