// Folder listing into the file browser's tree.
#include "file_browser_tree.h"

#include "debug_log.h"
#include "file_filter.h"

#include <ce/controls.h>
#include <ce/files.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <cstring>
#include <string>

namespace {

// Fills the file browser's tree one folder at a time and turns a tree item back into a path.
// BrowseFile lists what a search pattern matches and passes each entry to InsertBrowserItem, which
// applies the filter. ItemSearchPattern makes such a pattern from the path that ItemFullPath
// collects by climbing from an item to the root. Nothing is stored outside the tree, so paths
// depend entirely on the item texts.
constexpr WCHAR kRoot[] = u"\\";

HTREEITEM ParentOf(HWND tree, HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
}

}  // namespace

HTREEITEM InsertBrowserItem(HWND tree, const WCHAR* name, HTREEITEM parent, bool folder,
                            const WCHAR* filter) {
    // The filter is applied to files only; folders stay in the tree so that the files below them
    // can be reached.
    if (!folder && !PassesFilter(name, filter)) return nullptr;
    if (wcscmp(name, u".") == 0 || wcscmp(name, u"..") == 0) return nullptr;
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent != nullptr ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // The cast is needed because the same structure also serves for reading text. The tree keeps
    // its own copy, so the caller may reuse the name buffer.
    insert.item.pszText = const_cast<WCHAR*>(name);
    insert.item.iImage = folder ? IMAGE_CLOSED_FOLDER : IMAGE_FILE;
    insert.item.iSelectedImage = insert.item.iImage;
    if (folder) {
        insert.item.mask |= TVIF_CHILDREN;
        // Shows an expander before the folder has been read, and keeps it after DeleteChildren has
        // removed the entries.
        insert.item.cChildren = 1;
    }
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The buffer must hold FILE_BROWSER_PATH_CHARS characters. It is cleared first and terminated at
// the end.
bool ItemText(HWND tree, HTREEITEM item, WCHAR* text) {
    std::memset(text, 0, FILE_BROWSER_PATH_CHARS * sizeof(WCHAR));
    TVITEMW query = {};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = FILE_BROWSER_PATH_CHARS;
    bool read = SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query)) != 0;
    text[FILE_BROWSER_PATH_CHARS - 1] = 0;
    return read;
}

// Puts each parent's text in front while climbing: "a.exe" becomes "Windows\a.exe" and then
// "\Windows\a.exe". The output is written only on success.
bool ItemFullPath(HWND tree, HTREEITEM item, WCHAR* path, bool logSteps) {
    WCHAR text[FILE_BROWSER_PATH_CHARS];
    if (item == nullptr || !ItemText(tree, item, text)) return false;
    std::u16string result = text;
    if (logSteps) DebugLog(u"BrowseFile [%s]", result);
    for (HTREEITEM up = ParentOf(tree, item); up != nullptr; up = ParentOf(tree, up)) {
        if (!ItemText(tree, up, text)) return false;
        // The root is "\" itself and gives the leading backslash.
        result = wcscmp(text, kRoot) == 0 ? text + result : std::u16string(text) + u"\\" + result;
        if (logSteps) DebugLog(u"BrowseFile [%s]", result);
    }
    // A length equal to the buffer size is refused too, since the terminator needs a place.
    if (result.size() >= FILE_BROWSER_PATH_CHARS) return false;
    std::memcpy(path, result.c_str(), (result.size() + 1) * sizeof(WCHAR));
    return true;
}

bool ItemSearchPattern(HWND tree, HTREEITEM item, WCHAR* pattern) {
    WCHAR path[FILE_BROWSER_PATH_CHARS];
    if (!ItemFullPath(tree, item, path)) return false;
    std::u16string result = path;
    // The root already ends in a backslash, so it gives "\*.*", while "\Windows" gives
    // "\Windows\*.*".
    result += wcscmp(path, kRoot) == 0 ? u"*.*" : u"\\*.*";
    if (result.size() >= FILE_BROWSER_PATH_CHARS) return false;
    std::memcpy(pattern, result.c_str(), (result.size() + 1) * sizeof(WCHAR));
    return true;
}

void BrowseFile(HWND tree, const WCHAR* pattern, HTREEITEM parent, const WCHAR* filter) {
    WIN32_FIND_DATAW found = {};
    HANDLE find = FindFirstFileW(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_NO_MORE_FILES) {
            // An empty folder: it shows no expander any more.
            TVITEMW change = {};
            change.mask = TVIF_CHILDREN;
            change.hItem = parent;
            change.cChildren = 0;
            if (!SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change))) {
                DebugLog(u"BrowseFile: setting item for no children.");
            }
        } else {
            DebugLog(u"BrowseFile: FindFirstFile returned invalid handle");
        }
        return;
    }
    do {
        found.cFileName[MAX_PATH - 1] = 0;
        InsertBrowserItem(tree, found.cFileName, parent,
                          (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, filter);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

void DeleteChildren(HWND tree, HTREEITEM item) {
    HTREEITEM child = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    while (child != nullptr) {
        // The next sibling is fetched before the deletion, because a deleted item can no longer be
        // asked for it. Deleting a child removes everything below it as well.
        HTREEITEM next = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)));
        SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child));
        child = next;
    }
}
