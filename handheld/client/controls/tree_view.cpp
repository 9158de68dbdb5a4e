// The tree view (class "SysTreeView32"): the TVM_ messages, expansion and selection by tap and
// by key, the WM_NOTIFY notifications to the parent in the platform's order, and painting of
// rows with an expander, the item's picture from the image list and its text.
//
// Notifications are sent with SendMessageW while no lock is held; the parent may delete items
// or destroy the tree from inside them, so every step after one looks the tree up again.
#include "controls/control_classes.h"
#include "controls/tree_model.h"

#include <ce/controls.h>
#include <ce/gdi.h>
#include <ce/system.h>
#include <ce/window.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace ce::controls {
namespace {

// The longest the platform lets pass between the taps of a double tap.
constexpr DWORD kDoubleTapMs = 500;

// The state of one tree window. The selection is kept here as a single handle rather than as a bit
// in each item, so FillItem and GetItem add TVIS_SELECTED when they report a state.
struct Tree {
    TreeModel model;
    uintptr_t selected = 0;
    HIMAGELIST images = nullptr;
    HFONT font = nullptr;
    UINT id = 0;
    int firstRow = 0;  // rows scrolled out at the top
    uintptr_t lastTapItem = 0;
    DWORD lastTapTime = 0;
    bool tapped = false;
};

// Trees are used only by the thread that owns their window; the map itself is shared.
std::mutex g_lock;
std::map<HWND, std::shared_ptr<Tree>> g_trees;

// Returns a shared owner, so a caller's Tree stays allocated even if a notification destroys the
// window and WM_DESTROY drops the map entry. A null result on a later lookup is how callers learn
// that the window is gone.
std::shared_ptr<Tree> TreeOf(HWND hwnd) {
    std::lock_guard lock(g_lock);
    auto it = g_trees.find(hwnd);
    return it == g_trees.end() ? nullptr : it->second;
}

HTREEITEM ToHandle(uintptr_t item) {
    return reinterpret_cast<HTREEITEM>(item);
}
uintptr_t FromHandle(HTREEITEM item) {
    return reinterpret_cast<uintptr_t>(item);
}

int Scale() {
    return ce::ScreenScale();
}

// The height all rows share: the taller of text and picture plus 2 pixels. A font with lfHeight
// -12 and pictures 16 high give 18. Painting, hit testing and scrolling all use it, so they agree
// on where a row lies.
int RowHeight(const Tree& tree) {
    int textHeight = 14 * Scale();
    if (tree.font != nullptr) {
        LOGFONTW font{};
        // A height of 0 asks for the default size and says nothing in pixels, so the scaled
        // fallback stays in use.
        if (GetObjectW(tree.font, sizeof(font), &font) == sizeof(font) && font.lfHeight != 0)
            textHeight = std::abs(static_cast<int>(font.lfHeight));
    }
    int cx = 0, cy = 0;
    if (tree.images != nullptr) ImageList_GetIconSize(tree.images, &cx, &cy);
    return std::max(textHeight, cy) + 2;
}

int Indent() {
    return 16 * Scale();
}

int ImageWidth(const Tree& tree) {
    int cx = 0, cy = 0;
    if (tree.images != nullptr && ImageList_GetIconSize(tree.images, &cx, &cy)) return cx;
    return 0;
}

// Where a row's parts begin: its expander column, its picture and its text.
struct RowLayout {
    int button;
    int image;
    int text;
};
RowLayout LayoutOf(HWND hwnd, const Tree& tree, uintptr_t item) {
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    // TVS_LINESATROOT shifts all rows one column right, which gives top-level items room for an
    // expander.
    int depth = tree.model.Depth(item) + ((style & TVS_LINESATROOT) ? 1 : 0);
    int image = depth * Indent();
    int width = ImageWidth(tree);
    // At scale 1 with pictures 16 wide and TVS_LINESATROOT set, an item at depth 1 gets button 16,
    // image 32 and text 51. Without the style a top-level item gets button -16, which lies outside
    // the window. With no pictures, text and image begin at the same place.
    return RowLayout{image - Indent(), image, image + (width > 0 ? width + 3 : 0)};
}

// Describes an item for a notification. Handle 0 or an unknown handle leaves the structure zeroed,
// which is how "no item" is reported when nothing was selected before or will be after.
void FillItem(const Tree& tree, uintptr_t handle, TVITEMW& out) {
    out = TVITEMW{};
    const TreeItem* item = tree.model.Find(handle);
    if (item == nullptr) return;
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    out.hItem = ToHandle(handle);
    out.state = item->state | (tree.selected == handle ? TVIS_SELECTED : 0);
    out.stateMask = 0xFFFF;
    out.lParam = item->param;
    out.iImage = item->image;
    out.iSelectedImage = item->selectedImage;
}

// Fills in the header and returns the parent's answer. `header` has to be the first member of the
// structure being sent, because the parent casts lParam to the full type. Without a parent the
// answer is 0, which callers read as no objection.
LRESULT Notify(HWND hwnd, UINT code, NMHDR& header) {
    auto tree = TreeOf(hwnd);
    header.hwndFrom = hwnd;
    header.idFrom = tree ? tree->id : 0;
    header.code = code;
    HWND parent = GetParent(hwnd);
    if (parent == nullptr) return 0;
    return SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(header.idFrom),
                        reinterpret_cast<LPARAM>(&header));
}

// TVN_SELCHANGINGW, the change, TVN_SELCHANGEDW. False when the parent refused.
bool Select(HWND hwnd, uintptr_t item, UINT action) {
    auto tree = TreeOf(hwnd);
    // Selecting the current item again succeeds without any notification.
    if (!tree || tree->selected == item) return tree != nullptr;
    if (item != 0 && tree->model.Find(item) == nullptr) return false;
    NMTREEVIEWW change{};
    change.action = action;
    FillItem(*tree, tree->selected, change.itemOld);
    FillItem(*tree, item, change.itemNew);
    // Any nonzero answer refuses the change, and the selection is still untouched at this point.
    if (Notify(hwnd, TVN_SELCHANGINGW, change.hdr) != 0) return false;
    // The parent may have destroyed the tree or deleted the new item while it handled the
    // notification.
    tree = TreeOf(hwnd);
    if (!tree || (item != 0 && tree->model.Find(item) == nullptr)) return false;
    // Read again because the handler may itself have moved the selection; both item descriptions
    // are rebuilt for the same reason.
    uintptr_t old = tree->selected;
    tree->selected = item;
    FillItem(*tree, old, change.itemOld);
    FillItem(*tree, item, change.itemNew);
    // Keep the selection in view.
    auto rows = tree->model.VisibleRows();
    // Item 0, used to clear the selection, is in no row, so the scroll position then stays as it
    // is.
    auto at = std::find(rows.begin(), rows.end(), item);
    if (at != rows.end()) {
        RECT client{};
        GetClientRect(hwnd, &client);
        // A row cut off at the bottom does not count as visible. The minimum of 1 keeps the
        // arithmetic below valid in a window lower than one row.
        int visible = std::max(1, static_cast<int>(client.bottom) / RowHeight(*tree));
        int row = static_cast<int>(at - rows.begin());
        if (row < tree->firstRow) tree->firstRow = row;
        // Scrolls just far enough to make the item the last full row: row 7 with 5 visible rows
        // sets firstRow to 3.
        if (row >= tree->firstRow + visible) tree->firstRow = row - visible + 1;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    // Comes last, after the state is stored, so the parent sees the new selection if it asks, and
    // nothing here touches the tree afterwards.
    Notify(hwnd, TVN_SELCHANGEDW, change.hdr);
    return true;
}

// Expands or collapses `item`. Gestures always notify; TVM_EXPAND notifies only until the item
// has been expanded once, as the platform does.
bool Expand(HWND hwnd, uintptr_t item, UINT action, bool byGesture) {
    auto tree = TreeOf(hwnd);
    if (!tree) return false;
    TreeItem* entry = tree->model.Find(item);
    if (entry == nullptr) return false;
    // TVE_TOGGLE is the two bits of TVE_COLLAPSE and TVE_EXPAND together, so this keeps the basic
    // action and drops other flags.
    action &= TVE_TOGGLE;
    bool expanded = (entry->state & TVIS_EXPANDED) != 0;
    if (action == TVE_TOGGLE) action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    // HasChildren also honours the children flag, so an item without stored children can expand,
    // and the parent can add them while it handles TVN_ITEMEXPANDINGW.
    if (action == TVE_EXPAND && (expanded || !tree->model.HasChildren(item))) return false;
    if (action == TVE_COLLAPSE && !expanded) return false;
    if (action != TVE_EXPAND && action != TVE_COLLAPSE) return false;
    // Decided before the state changes: the expansion below sets the expanded-once bit, yet its
    // closing notification must still be sent if the opening one was.
    bool notify = byGesture || !(entry->state & CE_TVIS_EXPANDEDONCE);

    NMTREEVIEWW change{};
    change.action = action;
    if (notify) {
        FillItem(*tree, item, change.itemNew);
        if (Notify(hwnd, TVN_ITEMEXPANDINGW, change.hdr) != 0) return false;
        tree = TreeOf(hwnd);
        // `entry` may dangle after the notification, so it is fetched again before its state is
        // written.
        if (!tree || (entry = tree->model.Find(item)) == nullptr) return false;
    }
    if (action == TVE_EXPAND) {
        entry->state |= TVIS_EXPANDED | CE_TVIS_EXPANDEDONCE;
    } else {
        // The expanded-once bit stays set, so a later TVM_EXPAND on this item is silent.
        entry->state &= ~static_cast<UINT>(TVIS_EXPANDED);
        // A selection hidden by the collapse moves up to the collapsed item.
        if (tree->model.IsBelow(tree->selected, item)) {
            // The parent can refuse this move; the collapse goes on either way.
            Select(hwnd, item, TVC_UNKNOWN);
            tree = TreeOf(hwnd);
            // Still true, because the item was already collapsed before the selection
            // notifications ran.
            if (!tree || tree->model.Find(item) == nullptr) return true;
        }
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    if (notify) {
        FillItem(*tree, item, change.itemNew);
        Notify(hwnd, TVN_ITEMEXPANDEDW, change.hdr);
    }
    return true;
}

// Maps a client point to an item and the part of the row that was hit; 0 with TVHT_NOWHERE when
// the point is outside the window or below the last row.
uintptr_t HitTest(HWND hwnd, const Tree& tree, POINT point, UINT& flags) {
    flags = TVHT_NOWHERE;
    RECT client{};
    GetClientRect(hwnd, &client);
    if (point.x < 0 || point.y < 0 || point.x >= client.right || point.y >= client.bottom) return 0;
    auto rows = tree.model.VisibleRows();
    // With rows 18 high and firstRow 3, y = 40 falls in the third row shown, index 5.
    int row = static_cast<int>(point.y) / RowHeight(tree) + tree.firstRow;
    if (row < 0 || row >= static_cast<int>(rows.size())) return 0;
    uintptr_t item = rows[static_cast<size_t>(row)];
    RowLayout layout = LayoutOf(hwnd, tree, item);
    if (point.x < layout.button) {
        flags = TVHT_ONITEMINDENT;
    } else if (point.x < layout.image) {
        // The expander column of an item without children counts as plain indent, so a tap there
        // selects instead of toggling.
        flags = tree.model.HasChildren(item) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    } else if (point.x < layout.text) {
        flags = TVHT_ONITEMICON;
    } else {
        // Everything from the start of the text to the right edge of the window counts as the
        // label.
        flags = TVHT_ONITEMLABEL;
    }
    return item;
}

void OnTap(HWND hwnd, POINT point) {
    // Moving the focus sends messages that can run other code, so the tree is looked up only
    // afterwards.
    SetFocus(hwnd);
    auto tree = TreeOf(hwnd);
    if (!tree) return;
    UINT flags = 0;
    uintptr_t item = HitTest(hwnd, *tree, point, flags);
    if (item == 0) return;
    if (flags == TVHT_ONITEMBUTTON) {
        // A tap on the expander breaks a pending pair, so the next tap on the row starts a new
        // one.
        tree->tapped = false;
        Expand(hwnd, item, TVE_TOGGLE, true);
        return;
    }
    DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    bool doubleTap =
        tree->tapped && tree->lastTapItem == item && now - tree->lastTapTime <= kDoubleTapMs;
    // A completed double tap clears the mark, so a quick third tap counts as a first one.
    tree->tapped = !doubleTap;
    tree->lastTapItem = item;
    tree->lastTapTime = now;
    // On the second tap the item is normally selected already, so Select returns true without
    // notifying and the double tap goes on.
    if (!Select(hwnd, item, TVC_BYMOUSE)) return;
    if (doubleTap) {
        NMHDR header{};
        // A double tap the parent does not handle opens or closes the item.
        if (Notify(hwnd, NM_DBLCLK, header) == 0 && TreeOf(hwnd))
            Expand(hwnd, item, TVE_TOGGLE, true);
    }
}

void OnKey(HWND hwnd, WPARAM key) {
    auto tree = TreeOf(hwnd);
    if (!tree) return;
    uintptr_t current = tree->selected;
    // A local copy, so the neighbour's handle can be read whatever the notifications later do to
    // the tree. Select checks that the handle still exists.
    auto rows = tree->model.VisibleRows();
    auto at = std::find(rows.begin(), rows.end(), current);
    switch (key) {
        case VK_DOWN:
            // With nothing selected, Down starts at the first row, while Up does nothing because
            // `at` is then the end.
            if (current == 0 && !rows.empty()) {
                Select(hwnd, rows.front(), TVC_BYKEYBOARD);
            } else if (at != rows.end() && at + 1 != rows.end()) {
                Select(hwnd, *(at + 1), TVC_BYKEYBOARD);
            }
            break;
        case VK_UP:
            if (at != rows.end() && at != rows.begin()) Select(hwnd, *(at - 1), TVC_BYKEYBOARD);
            break;
        // The first press opens a closed item and the next one steps to its first child. On an
        // item without children, Expand returns false and nothing changes.
        case VK_RIGHT: {
            const TreeItem* item = tree->model.Find(current);
            if (item == nullptr) break;
            if (!(item->state & TVIS_EXPANDED)) {
                Expand(hwnd, current, TVE_EXPAND, true);
            } else if (!item->children.empty()) {
                Select(hwnd, item->children.front(), TVC_BYKEYBOARD);
            }
            break;
        }
        // The mirror of Right: an open item closes, and a closed one passes the selection to its
        // parent. A closed top-level item stays as it is.
        case VK_LEFT: {
            const TreeItem* item = tree->model.Find(current);
            if (item == nullptr) break;
            if (item->state & TVIS_EXPANDED) {
                Expand(hwnd, current, TVE_COLLAPSE, true);
            } else if (item->parent != 0) {
                Select(hwnd, item->parent, TVC_BYKEYBOARD);
            }
            break;
        }
        // The parent gets NM_RETURN even when nothing is selected; only the toggle needs an item.
        case VK_RETURN: {
            NMHDR header{};
            // Enter that the parent leaves alone opens or closes the selected item.
            if (Notify(hwnd, NM_RETURN, header) == 0 && TreeOf(hwnd) && current != 0)
                Expand(hwnd, current, TVE_TOGGLE, true);
            break;
        }
        default:
            break;
    }
}

LRESULT InsertItem(Tree& tree, const TVINSERTSTRUCTW* insert) {
    if (insert == nullptr) return 0;
    // TVI_ROOT and null both mean the top level, which the model writes as 0.
    uintptr_t parent = (insert->hParent == TVI_ROOT || insert->hParent == nullptr)
                           ? 0
                           : FromHandle(insert->hParent);
    const TVITEMW& source = insert->item;
    TreeItem item;
    // Fields whose mask bit is clear keep the defaults of TreeItem, and the text is copied, so the
    // caller's buffer need not outlive the call.
    if ((source.mask & TVIF_TEXT) && source.pszText != nullptr) item.text = source.pszText;
    if (source.mask & TVIF_IMAGE) item.image = source.iImage;
    if (source.mask & TVIF_SELECTEDIMAGE) item.selectedImage = source.iSelectedImage;
    if (source.mask & TVIF_PARAM) item.param = source.lParam;
    // Reduced to 0 or 1, because -1 in childrenFlag is kept for "never set".
    if (source.mask & TVIF_CHILDREN) item.childrenFlag = source.cChildren != 0 ? 1 : 0;
    // TVIS_EXPANDED is the one state bit accepted here. The expanded-once bit stays clear, so a
    // first TVM_EXPAND that collapses such an item still notifies.
    if (source.mask & TVIF_STATE) item.state = source.state & source.stateMask & TVIS_EXPANDED;
    return static_cast<LRESULT>(tree.model.Insert(parent, insert->hInsertAfter, item));
}

BOOL GetItem(const Tree& tree, TVITEMW* out) {
    if (out == nullptr) return FALSE;
    const TreeItem* item = tree.model.Find(FromHandle(out->hItem));
    if (item == nullptr) return FALSE;
    if (out->mask & TVIF_TEXT) {
        if (out->pszText == nullptr || out->cchTextMax <= 0) return FALSE;
        // cchTextMax includes the terminator: with 8, a text of 12 units is cut to 7.
        size_t n = std::min(item->text.size(), static_cast<size_t>(out->cchTextMax - 1));
        item->text.copy(out->pszText, n);
        // u16string::copy writes no terminator, so it is added here.
        out->pszText[n] = 0;
    }
    if (out->mask & TVIF_IMAGE) out->iImage = item->image;
    if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = item->selectedImage;
    if (out->mask & TVIF_PARAM) out->lParam = item->param;
    if (out->mask & TVIF_CHILDREN)
        out->cChildren = tree.model.HasChildren(FromHandle(out->hItem)) ? 1 : 0;
    if (out->mask & TVIF_STATE) {
        // The selected bit comes from the tree, since items do not store it.
        UINT state = item->state | (tree.selected == FromHandle(out->hItem) ? TVIS_SELECTED : 0);
        out->state = state & out->stateMask;
    }
    return TRUE;
}

// Changes just the fields named in the mask and sends no notification. As on insertion, the
// expanded bit is the one state bit taken, so the selection cannot be moved this way.
BOOL SetItem(Tree& tree, const TVITEMW* in) {
    if (in == nullptr) return FALSE;
    TreeItem* item = tree.model.Find(FromHandle(in->hItem));
    if (item == nullptr) return FALSE;
    if ((in->mask & TVIF_TEXT) && in->pszText != nullptr) item->text = in->pszText;
    if (in->mask & TVIF_IMAGE) item->image = in->iImage;
    if (in->mask & TVIF_SELECTEDIMAGE) item->selectedImage = in->iSelectedImage;
    if (in->mask & TVIF_PARAM) item->param = in->lParam;
    if (in->mask & TVIF_CHILDREN) item->childrenFlag = in->cChildren != 0 ? 1 : 0;
    if ((in->mask & TVIF_STATE) && (in->stateMask & TVIS_EXPANDED))
        item->state =
            (item->state & ~static_cast<UINT>(TVIS_EXPANDED)) | (in->state & TVIS_EXPANDED);
    return TRUE;
}

// Answers TVM_GETNEXTITEM; 0 means there is no such item. `item` is ignored for the root, the
// selection and the first visible row.
uintptr_t NextItem(const Tree& tree, UINT which, uintptr_t item) {
    switch (which) {
        case TVGN_ROOT:
            return tree.model.First();
        case TVGN_CARET:
            return tree.selected;
        case TVGN_FIRSTVISIBLE: {
            auto rows = tree.model.VisibleRows();
            size_t first = static_cast<size_t>(tree.firstRow);
            // firstRow can lie past the end, as in an empty tree, so it is checked before use.
            return first < rows.size() ? rows[first] : 0;
        }
        case TVGN_NEXT:
            return tree.model.Next(item);
        case TVGN_PREVIOUS:
            return tree.model.Previous(item);
        case TVGN_PARENT: {
            const TreeItem* entry = tree.model.Find(item);
            return entry != nullptr ? entry->parent : 0;
        }
        case TVGN_CHILD: {
            // Item 0 is let through because ChildrenOf(0) is the top level, so the result is then
            // the first top-level item.
            if (item != 0 && tree.model.Find(item) == nullptr) return 0;
            const auto& children = tree.model.ChildrenOf(item);
            return children.empty() ? 0 : children.front();
        }
        default:
            return 0;
    }
}

BOOL DeleteItem(HWND hwnd, uintptr_t item) {
    auto tree = TreeOf(hwnd);
    if (!tree) return FALSE;
    // Emptying the whole tree resets selection and scrolling directly, with no selection
    // notifications.
    if (item == 0 || item == FromHandle(TVI_ROOT)) {
        tree->model.Clear();
        tree->selected = 0;
        tree->firstRow = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    const TreeItem* entry = tree->model.Find(item);
    if (entry == nullptr) return FALSE;
    // Copied now because the notifications sent by Select may delete items and leave `entry`
    // dangling.
    uintptr_t parent = entry->parent;
    // Removing an item takes everything below it along, so a selected descendant is lost as well.
    bool losesSelection = tree->selected == item || tree->model.IsBelow(tree->selected, item);
    if (losesSelection) {
        // The selection goes to the next sibling, else the previous one, else the parent.
        uintptr_t heir = tree->model.Next(item);
        if (heir == 0) heir = tree->model.Previous(item);
        if (heir == 0) heir = parent;
        // Done while the item still exists, so the parent can still query it as the old item. An
        // heir of 0, for a lone top-level item, clears the selection.
        Select(hwnd, heir, TVC_UNKNOWN);
        tree = TreeOf(hwnd);
        if (!tree) return FALSE;
        if (tree->selected == item || tree->model.IsBelow(tree->selected, item))
            tree->selected = 0;  // the parent refused: no selection is left
    }
    std::vector<uintptr_t> removed;
    tree->model.Remove(item, removed);
    if (tree->lastTapItem == item) tree->tapped = false;
    auto rows = tree->model.VisibleRows();
    // Keeps the first row inside the shortened list: firstRow 8 with 5 rows left becomes 4, and 0
    // when none are left.
    tree->firstRow = std::min(tree->firstRow, std::max(0, static_cast<int>(rows.size()) - 1));
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

void Paint(HWND hwnd) {
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint run even when there is nothing to draw; without them the region
    // stays invalid and WM_PAINT keeps coming.
    HDC dc = BeginPaint(hwnd, &paint);
    auto tree = TreeOf(hwnd);
    if (dc != nullptr && tree) {
        RECT client{};
        GetClientRect(hwnd, &client);
        // The whole background is drawn here because WM_ERASEBKGND leaves it alone.
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        HGDIOBJ oldFont = SelectObject(dc, tree->font ? tree->font : GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
        int height = RowHeight(*tree);
        auto rows = tree->model.VisibleRows();
        for (size_t i = static_cast<size_t>(tree->firstRow); i < rows.size(); ++i) {
            // Rows are placed relative to the first one shown: index 5 with firstRow 3 and height
            // 18 starts at y = 36.
            int top = static_cast<int>(i - static_cast<size_t>(tree->firstRow)) * height;
            if (top >= client.bottom) break;
            uintptr_t handle = rows[i];
            const TreeItem& item = *tree->model.Find(handle);
            RowLayout layout = LayoutOf(hwnd, *tree, handle);
            bool selected = tree->selected == handle;
            // A negative button position means a top-level row without TVS_LINESATROOT, which has
            // no expander column.
            if ((style & TVS_HASBUTTONS) && tree->model.HasChildren(handle) && layout.button >= 0) {
                // The box is centred in its column: at scale 1 it is 8 pixels wide and starts 4
                // pixels in.
                int size = 9 * Scale() - 1, left = layout.button + (Indent() - size) / 2;
                int boxTop = top + (height - size) / 2;
                SelectObject(dc, GetStockObject(WHITE_BRUSH));
                Rectangle(dc, left, boxTop, left + size, boxTop + size);
                RECT bar{left + 2, boxTop + size / 2, left + size - 2, boxTop + size / 2 + 1};
                FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
                // The horizontal bar alone reads as minus for an open item; the stem turns it into
                // a plus for a closed one.
                if (!(item.state & TVIS_EXPANDED)) {
                    RECT stem{left + size / 2, boxTop + 2, left + size / 2 + 1, boxTop + size - 2};
                    FillRect(dc, &stem, GetSysColorBrush(COLOR_WINDOWTEXT));
                }
            }
            if (tree->images != nullptr) {
                int cx = 0, cy = 0;
                ImageList_GetIconSize(tree->images, &cx, &cy);
                ImageList_Draw(tree->images, selected ? item.selectedImage : item.image, dc,
                               layout.image, top + (height - cy) / 2, ILD_TRANSPARENT);
            }
            SIZE extent{};
            GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()),
                                  &extent);
            // The highlight covers the measured text plus 2 pixels on each side, which is why the
            // text is drawn at layout.text + 2.
            RECT label{layout.text, top, layout.text + extent.cx + 4, top + height};
            if (selected) FillRect(dc, &label, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            ExtTextOutW(dc, layout.text + 2, top + (height - extent.cy) / 2, 0, nullptr,
                        item.text.c_str(), static_cast<UINT>(item.text.size()), nullptr);
        }
        // The tree's font must not stay selected in the device context when painting ends.
        SelectObject(dc, oldFont);
    }
    EndPaint(hwnd, &paint);
}

// Coordinates are signed 16-bit values: 0xFFFF has to become -1, not 65535, for points left of or
// above the window.
POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

}  // namespace

// The window procedure. WM_CREATE and WM_DESTROY manage the map entry; other messages work on the
// Tree found there. The local shared pointer keeps that Tree allocated until the message is done,
// even if a notification destroys the window.
LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        auto tree = std::make_shared<Tree>();
        // For a child window, hMenu carries the control id, which Notify later reports as idFrom.
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create != nullptr)
            tree->id = static_cast<UINT>(reinterpret_cast<uintptr_t>(create->hMenu));
        std::lock_guard lock(g_lock);
        g_trees[hwnd] = tree;
        return 0;
    }
    if (msg == WM_DESTROY) {
        // Held just for the map change. Calls further up the stack may still own the Tree, which
        // is freed when the last of them returns.
        std::lock_guard lock(g_lock);
        g_trees.erase(hwnd);
        return 0;
    }
    auto tree = TreeOf(hwnd);
    // Covers messages that arrive before WM_CREATE has stored a Tree or after WM_DESTROY has
    // removed it.
    if (!tree) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
        case TVM_INSERTITEMW: {
            LRESULT item = InsertItem(*tree, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam));
            if (item != 0) InvalidateRect(hwnd, nullptr, TRUE);
            return item;
        }
        case TVM_GETITEMW:
            return GetItem(*tree, reinterpret_cast<TVITEMW*>(lParam));
        case TVM_SETITEMW: {
            BOOL ok = SetItem(*tree, reinterpret_cast<const TVITEMW*>(lParam));
            if (ok) InvalidateRect(hwnd, nullptr, TRUE);
            return ok;
        }
        case TVM_GETNEXTITEM:
            return static_cast<LRESULT>(
                NextItem(*tree, static_cast<UINT>(wParam), static_cast<uintptr_t>(lParam)));
        case TVM_DELETEITEM:
            return DeleteItem(hwnd, static_cast<uintptr_t>(lParam));
        case TVM_EXPAND:
            // The false marks this as a message rather than a gesture, so Expand may stay silent.
            return Expand(hwnd, static_cast<uintptr_t>(lParam), static_cast<UINT>(wParam), false);
        case TVM_SELECTITEM:
            // Of the selection actions, just moving the caret is handled; others report failure.
            if (wParam != TVGN_CARET) return FALSE;
            if (lParam != 0 && tree->model.Find(static_cast<uintptr_t>(lParam)) == nullptr)
                return FALSE;
            return Select(hwnd, static_cast<uintptr_t>(lParam), TVC_UNKNOWN);
        case TVM_HITTEST: {
            auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
            if (info == nullptr) return 0;
            info->hItem = ToHandle(HitTest(hwnd, *tree, info->pt, info->flags));
            return reinterpret_cast<LRESULT>(info->hItem);
        }
        case TVM_SETIMAGELIST: {
            if (wParam != TVSIL_NORMAL) return 0;
            // The former list goes back to the caller. The tree merely borrows image lists and
            // fonts and destroys neither.
            HIMAGELIST old = std::exchange(tree->images, reinterpret_cast<HIMAGELIST>(lParam));
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case TVM_GETCOUNT:
            return static_cast<LRESULT>(tree->model.Count());
        case TVM_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (rect == nullptr) return FALSE;
            uintptr_t item = 0;
            // Has to happen before the result overwrites the same memory.
            std::memcpy(&item, rect, sizeof(item));  // the item comes in the rectangle
            auto rows = tree->model.VisibleRows();
            auto at = std::find(rows.begin(), rows.end(), item);
            // An item under a collapsed parent has no row and so no rectangle.
            if (at == rows.end()) return FALSE;
            // Negative for rows scrolled out above: row 2 with firstRow 5 and height 18 gives -54.
            int top = (static_cast<int>(at - rows.begin()) - tree->firstRow) * RowHeight(*tree);
            RECT client{};
            GetClientRect(hwnd, &client);
            // A nonzero wParam asks for the text part, so the left edge skips indent and picture;
            // the right edge is the window's in both cases.
            int left = wParam ? LayoutOf(hwnd, *tree, item).text : 0;
            *rect = RECT{left, top, client.right, top + RowHeight(*tree)};
            return TRUE;
        }
        case WM_SETFONT:
            tree->font = reinterpret_cast<HFONT>(wParam);
            // The low word of lParam tells whether the caller wants an immediate redraw.
            if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(tree->font);
        case WM_LBUTTONDOWN:
        // Both messages count as a plain tap, since OnTap times double taps itself.
        case WM_LBUTTONDBLCLK:
            OnTap(hwnd, PointOf(lParam));
            return 0;
        case WM_KEYDOWN:
            OnKey(hwnd, wParam);
            return 0;
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased, which avoids flicker, because Paint fills it.
            return 1;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace ce::controls
