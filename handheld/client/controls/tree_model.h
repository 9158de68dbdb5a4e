// The items of one tree view: their fields, their order under each parent, and the walks the
// tree view needs (siblings, visible rows, depth). It sends nothing and draws nothing.
#pragma once

#include <ce/controls.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ce::controls {

struct TreeItem {
    uintptr_t parent = 0;  // 0 for a top-level item
    std::vector<uintptr_t> children;
    std::u16string text;
    int image = 0;
    int selectedImage = 0;
    int childrenFlag = -1;  // cChildren as set (0 or 1); -1 when never set: count the children
    LPARAM param = 0;
    UINT state = 0;  // TVIS_EXPANDED, TVIS_EXPANDEDONCE
};

#define CE_TVIS_EXPANDEDONCE 0x0040

class TreeModel {
  public:
    // Inserts under parent (0: top level) by TVI_FIRST / TVI_LAST / TVI_SORT or after a
    // sibling; 0 when parent is not an item.
    uintptr_t Insert(uintptr_t parent, HTREEITEM after, TreeItem item);
    // Removes the item and everything below it; the handles removed are appended to `removed`.
    bool Remove(uintptr_t handle, std::vector<uintptr_t>& removed);
    void Clear() {
        items_.clear();
        top_.clear();
    }

    TreeItem* Find(uintptr_t handle);
    const TreeItem* Find(uintptr_t handle) const;
    bool HasChildren(uintptr_t handle) const;
    const std::vector<uintptr_t>& ChildrenOf(uintptr_t parent) const;
    uintptr_t Next(uintptr_t handle) const;
    uintptr_t Previous(uintptr_t handle) const;
    uintptr_t First() const { return top_.empty() ? 0 : top_.front(); }
    // Items shown as rows (top-level items, and the children of expanded items), in order.
    std::vector<uintptr_t> VisibleRows() const;
    int Depth(uintptr_t handle) const;
    // Whether `handle` lies below `ancestor`.
    bool IsBelow(uintptr_t handle, uintptr_t ancestor) const;
    size_t Count() const { return items_.size(); }

  private:
    std::vector<uintptr_t>& SiblingsOf(uintptr_t parent);
    std::map<uintptr_t, TreeItem> items_;
    std::vector<uintptr_t> top_;
    uintptr_t next_ = 0x10000;  // handles look like pointers and are never reused in one tree
};

}  // namespace ce::controls
