// TreeModel: item storage and order of the tree view.
#include "controls/tree_model.h"

#include <ce/wstring.h>

#include <algorithm>

namespace ce::controls {
namespace {

// ChildrenOf hands this out by reference for an unknown handle, so it needs static lifetime.
const std::vector<uintptr_t> kNone;

// The order TVI_SORT keeps: text compared without case, then with case.
bool SortsBefore(const std::u16string& a, const std::u16string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The first pair that differs after folding decides, so "Beta" sorts before "alpha" only
        // if folding says so.
        WCHAR fa = ce::FoldCase(a[i]), fb = ce::FoldCase(b[i]);
        if (fa != fb) return fa < fb;
    }
    // A text that is a prefix of the other goes first: "Note" before "Notes".
    if (a.size() != b.size()) return a.size() < b.size();
    // Reached when the texts differ at most by case; the raw code units then give a fixed order.
    return a < b;
}

}  // namespace

// The pointer survives later inserts, since std::map does not move its nodes, but dangles once the
// item is removed.
TreeItem* TreeModel::Find(uintptr_t handle) {
    auto it = items_.find(handle);
    return it == items_.end() ? nullptr : &it->second;
}

const TreeItem* TreeModel::Find(uintptr_t handle) const {
    auto it = items_.find(handle);
    return it == items_.end() ? nullptr : &it->second;
}

// Throws std::out_of_range for an unknown parent, so callers check the parent first or take it
// from a stored item.
std::vector<uintptr_t>& TreeModel::SiblingsOf(uintptr_t parent) {
    return parent == 0 ? top_ : items_.at(parent).children;
}

const std::vector<uintptr_t>& TreeModel::ChildrenOf(uintptr_t parent) const {
    if (parent == 0) return top_;
    const TreeItem* item = Find(parent);
    return item != nullptr ? item->children : kNone;
}

uintptr_t TreeModel::Insert(uintptr_t parent, HTREEITEM after, TreeItem item) {
    if (parent != 0 && Find(parent) == nullptr) return 0;
    item.parent = parent;
    uintptr_t handle = next_;
    // Advances on success and is not reset by Clear, so a stale handle cannot match a newer item.
    next_ += 0x10;
    std::vector<uintptr_t>& siblings = SiblingsOf(parent);
    auto at = siblings.end();
    if (after == TVI_FIRST) {
        at = siblings.begin();
    } else if (after == TVI_SORT) {
        // Stops at the first sibling that sorts after the new text, so equal texts stay in
        // insertion order. This assumes the siblings are already sorted.
        at = std::find_if(siblings.begin(), siblings.end(), [&](uintptr_t other) {
            return SortsBefore(item.text, items_.at(other).text);
        });
    } else if (after != TVI_LAST && after != nullptr) {
        auto found =
            std::find(siblings.begin(), siblings.end(), reinterpret_cast<uintptr_t>(after));
        if (found != siblings.end()) at = found + 1;  // an unknown sibling means the end
    }
    siblings.insert(at, handle);
    items_.emplace(handle, std::move(item));
    return handle;
}

bool TreeModel::Remove(uintptr_t handle, std::vector<uintptr_t>& removed) {
    TreeItem* item = Find(handle);
    if (item == nullptr) return false;
    // A copy is needed because each recursive call erases its handle from item->children while
    // this loop runs.
    std::vector<uintptr_t> children = item->children;
    for (uintptr_t child : children) Remove(child, removed);
    std::vector<uintptr_t>& siblings = SiblingsOf(items_.at(handle).parent);
    std::erase(siblings, handle);
    items_.erase(handle);
    // Appended after the recursion, so handles below an item come before its own.
    removed.push_back(handle);
    return true;
}

bool TreeModel::HasChildren(uintptr_t handle) const {
    const TreeItem* item = Find(handle);
    if (item == nullptr) return false;
    // The flag counts only while no children are stored: 1 promises children still to be added.
    // Once real children exist they win, even over a flag of 0.
    if (item->childrenFlag >= 0 && item->children.empty()) return item->childrenFlag != 0;
    return !item->children.empty();
}

uintptr_t TreeModel::Next(uintptr_t handle) const {
    const TreeItem* item = Find(handle);
    if (item == nullptr) return 0;
    const std::vector<uintptr_t>& siblings = ChildrenOf(item->parent);
    auto it = std::find(siblings.begin(), siblings.end(), handle);
    return (it == siblings.end() || it + 1 == siblings.end()) ? 0 : *(it + 1);
}

uintptr_t TreeModel::Previous(uintptr_t handle) const {
    const TreeItem* item = Find(handle);
    if (item == nullptr) return 0;
    const std::vector<uintptr_t>& siblings = ChildrenOf(item->parent);
    auto it = std::find(siblings.begin(), siblings.end(), handle);
    return (it == siblings.end() || it == siblings.begin()) ? 0 : *(it - 1);
}

std::vector<uintptr_t> TreeModel::VisibleRows() const {
    std::vector<uintptr_t> rows;
    // Depth-first, children after their parent while the parent is expanded.
    std::vector<uintptr_t> pending(top_.rbegin(), top_.rend());
    // The stack is filled in reverse so that the first sibling is popped first: top items A and B,
    // with A expanded over C, give A, C, B.
    while (!pending.empty()) {
        uintptr_t handle = pending.back();
        pending.pop_back();
        rows.push_back(handle);
        const TreeItem& item = items_.at(handle);
        if (item.state & TVIS_EXPANDED)
            pending.insert(pending.end(), item.children.rbegin(), item.children.rend());
    }
    return rows;
}

// Counts the steps up to the top level, so a top-level item and an unknown handle both give 0.
int TreeModel::Depth(uintptr_t handle) const {
    int depth = 0;
    for (const TreeItem* item = Find(handle); item != nullptr && item->parent != 0;
         item = Find(item->parent)) {
        ++depth;
    }
    return depth;
}

// Climbs the parent links from `handle`. An item is not below itself, and an ancestor of 0 gives
// false because the climb ends at the top level.
bool TreeModel::IsBelow(uintptr_t handle, uintptr_t ancestor) const {
    for (const TreeItem* item = Find(handle); item != nullptr && item->parent != 0;
         item = Find(item->parent)) {
        if (item->parent == ancestor) return true;
    }
    return false;
}

}  // namespace ce::controls
