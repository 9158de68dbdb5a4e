// The tree view: item storage and order, navigation, and the notifications that taps and keys
// send to the parent, compared with tables of the expected sequence.
#include "controls_fixture.h"

#include <cstring>
#include <string>

namespace controlstest {
namespace {

// Drives a tree view through window messages and checks item order, navigation, item fields, hit
// testing and the notices its parent receives. Each test starts with an empty tree created as a
// child of host_. Insertion returns the handle that the other helpers turn into text, a rectangle
// or a tap inside the item's row. Notices pass through the handler set with NotifyHandler(), whose
// result can refuse a change, and the tests compare what Notices() has recorded.
class TreeViewTest : public ControlTest {
  protected:
    void SetUp() override {
        // The base set-up runs first because the tree is created as a child of host_.
        ControlTest::SetUp();
        tree_ = CreateWindowExW(0, WC_TREEVIEW, u"TreeView", 0x50000007, 0, 20, 240, 260, host_,
                                reinterpret_cast<HMENU>(701), nullptr, nullptr);
        ASSERT_NE(tree_, nullptr);
    }

    // Returns the new item's handle, or null when the parent is not an item of the tree. With
    // children left at -1 the child count is not passed at all; 1 promises children, which gives
    // the item an expander before any child exists.
    HTREEITEM Insert(HTREEITEM parent, const char16_t* text, HTREEITEM after = TVI_SORT,
                     int children = -1) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        // The structure has a writable text pointer because the same item type also serves for
        // reading text back; the cast only removes const.
        insert.item.pszText = const_cast<LPWSTR>(text);
        insert.item.iImage = insert.item.iSelectedImage = 1;
        if (children >= 0) {
            insert.item.mask |= TVIF_CHILDREN;
            insert.item.cChildren = children;
        }
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // The item stays null for TVGN_ROOT and TVGN_CARET, which do not start from an item.
    HTREEITEM Next(UINT which, HTREEITEM item = nullptr) {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(tree_, TVM_GETNEXTITEM, which, reinterpret_cast<LPARAM>(item)));
    }
    // A handle the control refuses gives "?", so a wrong handle shows up as a text mismatch in the
    // comparing test.
    std::u16string TextOf(HTREEITEM item) {
        WCHAR buffer[64] = {};
        TVITEMW get{};
        get.mask = TVIF_TEXT | TVIF_HANDLE;
        get.hItem = item;
        get.pszText = buffer;
        get.cchTextMax = 64;
        if (!SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get))) return u"?";
        return buffer;
    }
    // A null parent means the top level. The walk takes the first item and then each next sibling
    // until null, so the result is in the control's own order.
    std::vector<std::u16string> ChildrenTexts(HTREEITEM parent) {
        std::vector<std::u16string> texts;
        HTREEITEM child = parent == nullptr ? Next(TVGN_ROOT) : Next(TVGN_CHILD, parent);
        for (; child != nullptr; child = Next(TVGN_NEXT, child)) texts.push_back(TextOf(child));
        return texts;
    }
    RECT RowOf(HTREEITEM item, bool textOnly) {
        RECT rect{};
        // TVM_GETITEMRECT expects the item's handle in the first bytes of the rectangle that it
        // then overwrites with the answer. Copying the bytes avoids writing a pointer through a
        // structure of another type.
        std::memcpy(&rect, &item, sizeof(item));
        EXPECT_TRUE(
            SendMessageW(tree_, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&rect)));
        return rect;
    }
    void TapLabel(HTREEITEM item) {
        // The rectangle is asked for at each tap, since rows move when folders open or close.
        // Press and release use the same point, just inside the label's corner.
        RECT row = RowOf(item, true);
        SendMessageW(tree_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.left + 4, row.top + 2));
        SendMessageW(tree_, WM_LBUTTONUP, 0, MAKELPARAM(row.left + 4, row.top + 2));
    }
    // Sends the press without a release: the tests expect the folder to open or close on the press
    // alone.
    void TapExpander(HTREEITEM item) {
        RECT label = RowOf(item, true);
        // The expander column lies one indent before the picture; the picture list is empty
        // here, so the label starts where the picture would.
        SendMessageW(tree_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(label.left - 8, label.top + 2));
    }

    HWND tree_ = nullptr;
};

TEST_F(TreeViewTest, InsertionOrderFollowsTheInsertAfterRule) {
    Insert(TVI_ROOT, u"m", TVI_LAST);
    Insert(TVI_ROOT, u"z", TVI_LAST);
    Insert(TVI_ROOT, u"a", TVI_FIRST);
    Insert(TVI_ROOT, u"Q", TVI_SORT);  // sorted without case: between m and z
    Insert(TVI_ROOT, u"b", TVI_SORT);
    // Traced: m, then m z, a m z, a m Q z and finally a b m Q z. A comparison by character code
    // would put Q (0x51) before a (0x61).
    EXPECT_EQ(ChildrenTexts(nullptr), (std::vector<std::u16string>{u"a", u"b", u"m", u"Q", u"z"}));
    EXPECT_EQ(SendMessageW(tree_, TVM_GETCOUNT, 0, 0), 5);
}

TEST_F(TreeViewTest, NavigationWalksParentsChildrenAndSiblings) {
    HTREEITEM root = Insert(TVI_ROOT, u"\\");
    HTREEITEM windows = Insert(root, u"Windows");
    // Inserted after Windows but sorted before it, so the checks below see sibling order and not
    // insertion order.
    HTREEITEM apps = Insert(root, u"Apps");
    EXPECT_EQ(Next(TVGN_ROOT), root);
    EXPECT_EQ(Next(TVGN_CHILD, root), apps);
    EXPECT_EQ(Next(TVGN_NEXT, apps), windows);
    EXPECT_EQ(Next(TVGN_PREVIOUS, windows), apps);
    EXPECT_EQ(Next(TVGN_PARENT, windows), root);
    EXPECT_EQ(Next(TVGN_NEXT, windows), nullptr);
    EXPECT_EQ(Next(TVGN_CHILD, windows), nullptr);
    // Inserting items selects none of them.
    EXPECT_EQ(Next(TVGN_CARET), nullptr);
}

TEST_F(TreeViewTest, ItemFieldsRoundTripAndBadHandlesFail) {
    HTREEITEM item = Insert(TVI_ROOT, u"folder", TVI_LAST, 1);
    TVITEMW set{};
    // TVIF_CHILDREN is left out, so the child count given at insertion must survive this change.
    // The values set below differ from the 1 that Insert gave both images.
    set.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    set.hItem = item;
    set.iImage = 0;
    set.iSelectedImage = 2;
    set.lParam = 77;
    ASSERT_TRUE(SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set)));
    TVITEMW get{};
    get.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    get.hItem = item;
    ASSERT_TRUE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_EQ(get.iImage, 0);
    EXPECT_EQ(get.iSelectedImage, 2);
    EXPECT_EQ(get.lParam, 77);
    EXPECT_EQ(get.cChildren, 1);  // promised children before any exist

    // A short text buffer gets a cut, terminated text.
    WCHAR small[4];
    TVITEMW text{};
    text.mask = TVIF_HANDLE | TVIF_TEXT;
    text.hItem = item;
    text.pszText = small;
    // The size includes the terminator: four units hold three letters of "folder" and the zero.
    text.cchTextMax = 4;
    ASSERT_TRUE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&text)));
    EXPECT_EQ(std::u16string(small), u"fol");

    TVITEMW bad{};
    bad.mask = TVIF_HANDLE | TVIF_IMAGE;
    // No insertion returned this value, so the control has to check a handle against its own items
    // before using it.
    bad.hItem = reinterpret_cast<HTREEITEM>(0x1234);
    EXPECT_FALSE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&bad)));
    EXPECT_FALSE(SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&bad)));
    EXPECT_FALSE(SendMessageW(tree_, TVM_DELETEITEM, 0, 0x1234));
    EXPECT_EQ(Insert(reinterpret_cast<HTREEITEM>(0x1234), u"orphan"), nullptr);
}

TEST_F(TreeViewTest, GesturesSendNotificationsInThePlatformOrder) {
    HTREEITEM root = Insert(TVI_ROOT, u"\\", TVI_LAST, 1);
    // The host fills a folder when it opens, as the file browser does.
    HTREEITEM child = nullptr;
    // The check for null makes the child once only; the later step that opens the folder again
    // sends the same notice and must not add a second Windows. Returning 0 lets every change go
    // ahead.
    NotifyHandler() = [&](const NMHDR& header) -> LRESULT {
        if (header.code == TVN_ITEMEXPANDINGW && child == nullptr) child = Insert(root, u"Windows");
        return 0;
    };
    // Opening the folder comes first: the steps after it name the child it makes.
    TapExpander(root);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(Notices(), (std::vector<Notice>{{TVN_ITEMEXPANDINGW, TVE_EXPAND, root},
                                              {TVN_ITEMEXPANDEDW, TVE_EXPAND, root}}));
    struct Step {
        const char* gesture;
        std::function<void()> act;
        std::vector<Notice> expected;
    };
    // The steps share one tree, and each starts from the state the one before left, so their order
    // matters. The selection goes to the child, up to root, and back to the child after root has
    // closed and reopened. The last step then closes root over the selected child, and the
    // selection notices must come between the expanding and expanded ones.
    const std::vector<Step> steps = {
        {"tap the child",
         [&] { TapLabel(child); },
         {{TVN_SELCHANGINGW, TVC_BYMOUSE, child}, {TVN_SELCHANGEDW, TVC_BYMOUSE, child}}},
        {"key up",
         [&] { SendMessageW(tree_, WM_KEYDOWN, VK_UP, 0); },
         {{TVN_SELCHANGINGW, TVC_BYKEYBOARD, root}, {TVN_SELCHANGEDW, TVC_BYKEYBOARD, root}}},
        {"key left collapses",
         [&] { SendMessageW(tree_, WM_KEYDOWN, VK_LEFT, 0); },
         {{TVN_ITEMEXPANDINGW, TVE_COLLAPSE, root}, {TVN_ITEMEXPANDEDW, TVE_COLLAPSE, root}}},
        {"key right expands",
         [&] { SendMessageW(tree_, WM_KEYDOWN, VK_RIGHT, 0); },
         {{TVN_ITEMEXPANDINGW, TVE_EXPAND, root}, {TVN_ITEMEXPANDEDW, TVE_EXPAND, root}}},
        {"key down",
         [&] { SendMessageW(tree_, WM_KEYDOWN, VK_DOWN, 0); },
         {{TVN_SELCHANGINGW, TVC_BYKEYBOARD, child}, {TVN_SELCHANGEDW, TVC_BYKEYBOARD, child}}},
        {"enter on a leaf",
         [&] { SendMessageW(tree_, WM_KEYDOWN, VK_RETURN, 0); },
         {{static_cast<UINT>(NM_RETURN), 0, nullptr}}},
        {"collapse with the child selected moves the selection up",
         [&] { TapExpander(root); },
         {{TVN_ITEMEXPANDINGW, TVE_COLLAPSE, root},
          {TVN_SELCHANGINGW, TVC_UNKNOWN, root},
          {TVN_SELCHANGEDW, TVC_UNKNOWN, root},
          {TVN_ITEMEXPANDEDW, TVE_COLLAPSE, root}}},
    };
    for (const Step& step : steps) {
        // Drops the notices of earlier steps, so each comparison covers one gesture.
        Notices().clear();
        step.act();
        EXPECT_EQ(Notices(), step.expected) << step.gesture;
    }
}

TEST_F(TreeViewTest, DoubleTapNeedsTwoTapsOnOneItemWithinTheDoubleTapTime) {
    HTREEITEM a = Insert(TVI_ROOT, u"a.exe", TVI_LAST);
    HTREEITEM b = Insert(TVI_ROOT, u"b.exe", TVI_LAST);
    auto countDoubleTaps = [] {
        int n = 0;
        // Each comparison adds 1 or 0, which counts the double tap notices since the test began.
        for (const Notice& notice : Notices()) n += notice.code == static_cast<UINT>(NM_DBLCLK);
        return n;
    };
    TapLabel(a);
    SetTicks(10000 + 600);  // too slow
    TapLabel(a);
    EXPECT_EQ(countDoubleTaps(), 0);
    SetTicks(10000 + 900);
    TapLabel(b);  // another item
    EXPECT_EQ(countDoubleTaps(), 0);
    // This tap comes 300 after the previous one on the same item and counts, while the pair 600
    // apart did not. The tap on b at 900 was also only 300 after the one on a, but the item
    // differed.
    SetTicks(10000 + 1200);
    TapLabel(b);
    EXPECT_EQ(countDoubleTaps(), 1);
    SetTicks(10000 + 1300);
    TapLabel(b);  // a third tap starts over
    EXPECT_EQ(countDoubleTaps(), 1);
}

TEST_F(TreeViewTest, HitTestReportsTheItemAndThePartUnderThePoint) {
    HTREEITEM root = Insert(TVI_ROOT, u"\\", TVI_LAST, 1);
    RECT label = RowOf(root, true);
    TVHITTESTINFO hit{};
    hit.pt = {label.left + 3, label.top + 1};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(
                  SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))),
              root);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMLABEL));
    // The same distance left of the label that TapExpander uses.
    hit.pt = {label.left - 8, label.top + 1};
    SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMBUTTON));
    // Below the only row but still within the control, so no item is returned. The structure is
    // reused, so each call has to overwrite the flags of the last.
    hit.pt = {5, label.bottom + 40};
    EXPECT_EQ(SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_NOWHERE));
}

TEST_F(TreeViewTest, DeletingChildrenDuringTheCollapsedNoticeLeavesAnEmptyFolder) {
    HTREEITEM root = Insert(TVI_ROOT, u"\\", TVI_LAST, 1);
    Insert(root, u"one");
    Insert(root, u"two");
    ASSERT_TRUE(SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root)));
    // Set only after the folder is open, because the handler looks at the notice code and not at
    // whether the folder opened or closed.
    NotifyHandler() = [&](const NMHDR& header) -> LRESULT {
        if (header.code != TVN_ITEMEXPANDEDW) return 0;
        HTREEITEM child;
        // Asks for the first child again after every deletion, since a deleted item's handle
        // cannot lead to its sibling.
        while ((child = Next(TVGN_CHILD, root)) != nullptr)
            SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child));
        return 0;
    };
    // The children vanish while the control is still handling this tap, so it must not rely on
    // them once the notice returns.
    TapExpander(root);
    EXPECT_TRUE(ChildrenTexts(root).empty());
    // The promised child still shows an expander until the folder is read again.
    TVITEMW get{};
    get.mask = TVIF_HANDLE | TVIF_CHILDREN;
    get.hItem = root;
    SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get));
    EXPECT_EQ(get.cChildren, 1);
}

TEST_F(TreeViewTest, ParentCanRefuseAnExpansionOrASelection) {
    HTREEITEM root = Insert(TVI_ROOT, u"\\", TVI_LAST, 1);
    // A nonzero result refuses the change. Only the two notices sent beforehand get one; the rest
    // get 0.
    NotifyHandler() = [](const NMHDR& header) -> LRESULT {
        return header.code == TVN_ITEMEXPANDINGW || header.code == TVN_SELCHANGINGW;
    };
    TapExpander(root);
    TapLabel(root);
    EXPECT_EQ(Next(TVGN_CARET), nullptr);
    TVITEMW get{};
    get.mask = TVIF_HANDLE | TVIF_STATE;
    get.hItem = root;
    // Asks for the expanded bit alone, so a state of 0 means the folder stayed closed.
    get.stateMask = TVIS_EXPANDED;
    SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get));
    EXPECT_EQ(get.state, 0u);
}

}  // namespace
}  // namespace controlstest
