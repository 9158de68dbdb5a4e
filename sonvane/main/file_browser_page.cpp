// The file browser page and its tree notifications.
#include "file_browser_page.h"

#include "debug_log.h"
#include "file_filter.h"
#include "main_state.h"
#include "page_frame.h"

#include <ce/controls.h>
#include <ce/format.h>
#include <ce/gdi.h>
#include <ce/resource.h>
#include <ce/shell.h>
#include <ce/system.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <cstring>

namespace {

// One page at a time: the state is process-wide.
struct FileBrowserState {
    // Set by Close for both OK and Cancel. It ends the page loop and afterwards tells
    // FileBrowserPage that the results may be handed out.
    bool done;
    bool accepted;  // the selection is a name that passes the filter
    // One character longer than the limit, which leaves room for the terminator.
    WCHAR filter[FILE_BROWSER_FILTER_CHARS + 1];
    WCHAR selectedPath[FILE_BROWSER_PATH_CHARS];
    WCHAR secondText[FILE_BROWSER_PATH_CHARS];
    bool returnPressed;  // a Return was pressed before, at lastReturn
    DWORD lastReturn;
    HINSTANCE instance;
    HWND owner;
    HWND page;
    HWND menuBar;
    HWND tree;
    HWND pathField;
    HWND textField;
    HFONT font;
    HBITMAP pictures;
    HIMAGELIST images;
};
// Shared by the window procedure, its handlers and FileBrowserPage, which resets it on entry and
// again on exit.
FileBrowserState g_Browser;

// The path field at the top, the tree in the middle, the second field at the bottom.
void LayOut(HWND page) {
    const PageRows rows = PageLayout(page);
    MovePageControl(g_Browser.pathField, rows.top);
    MovePageControl(g_Browser.tree, rows.middle);
    MovePageControl(g_Browser.textField, rows.bottom);
}

// Needs g_Browser.page and g_Browser.instance to be set, so it can only be used once the page
// window exists.
HWND MakeControl(const WCHAR* cls, const WCHAR* text, DWORD style, int id, const RECT& at) {
    return CreatePageControl(g_Browser.page, g_Browser.instance, cls, text, style, id, at);
}

// The flag is set before WM_CLOSE is sent, since the default handling destroys the page and
// WM_DESTROY then clears the control handles.
void Close(HWND page) {
    g_Browser.done = true;
    SendMessageW(page, WM_CLOSE, 0, 0);
}

// Does nothing while the selection is not accepted, so the page stays open. The lower field has to
// be read before Close, because the field is destroyed with the page.
void OnOk(HWND page) {
    if (!g_Browser.accepted) return;
    std::memset(g_Browser.secondText, 0, sizeof(g_Browser.secondText));
    if (g_Browser.textField) {
        GetWindowTextW(g_Browser.textField, g_Browser.secondText, FILE_BROWSER_PATH_CHARS);
        g_Browser.secondText[FILE_BROWSER_PATH_CHARS - 1] = 0;
    }
    Close(page);
}

// Both texts are emptied, so the copy at the end of FileBrowserPage leaves the caller's buffers
// empty.
void OnCancel(HWND page) {
    std::memset(g_Browser.selectedPath, 0, sizeof(g_Browser.selectedPath));
    std::memset(g_Browser.secondText, 0, sizeof(g_Browser.secondText));
    Close(page);
}

bool ReadImages(HTREEITEM item, TVITEMW* images) {
    *images = {};
    images->mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    images->hItem = item;
    return SendMessageW(g_Browser.tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(images)) != 0;
}

void SetImages(HTREEITEM item, int image) {
    TVITEMW change = {};
    change.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    change.hItem = item;
    change.iImage = image;
    change.iSelectedImage = image;
    SendMessageW(g_Browser.tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change));
}

// Runs before the tree opens or closes a folder. Closing only changes the picture, and the entries
// go later in OnExpanded. Opening reads the folder at that moment, so just the folders the user
// opens are listed.
void OnExpanding(const NMTREEVIEWW* view) {
    HTREEITEM item = view->itemNew.hItem;
    TVITEMW images;
    ReadImages(item, &images);
    if (view->action & TVE_COLLAPSE) {
        SetImages(item, IMAGE_CLOSED_FOLDER);
        return;
    }
    SetImages(item, IMAGE_OPEN_FOLDER);
    WCHAR pattern[FILE_BROWSER_PATH_CHARS];
    // Leaving here comes before the wait cursor is shown, so the cursor calls below stay paired.
    if (!ItemSearchPattern(g_Browser.tree, item, pattern)) return;
    SetCursor(LoadCursorW(g_Browser.instance, IDC_WAIT));
    // ShowCursor keeps a counter, so this call needs the matching ShowCursor(FALSE) after the
    // listing.
    ShowCursor(TRUE);
    BrowseFile(g_Browser.tree, pattern, item, g_Browser.filter);
    SetCursor(nullptr);
    ShowCursor(FALSE);
}

void OnExpanded(const NMTREEVIEWW* view) {
    // A collapsed folder forgets its entries, so it is read again when reopened.
    if (view->action & TVE_COLLAPSE) DeleteChildren(g_Browser.tree, view->itemNew.hItem);
}

// Follows each new selection and decides whether OK will work. If the path cannot be built, for
// instance because it is too long, both the path and the acceptance are reset, so a stale path
// cannot be returned.
void OnSelectionChanged(const NMTREEVIEWW* view) {
    DebugLog(u"BrowseFile SELCHANGED");
    WCHAR name[FILE_BROWSER_PATH_CHARS];
    if (!ItemText(g_Browser.tree, view->itemNew.hItem, name)) return;
    g_Browser.accepted = PassesFilter(name, g_Browser.filter);
    if (!ItemFullPath(g_Browser.tree, view->itemNew.hItem, g_Browser.selectedPath)) {
        g_Browser.selectedPath[0] = 0;
        g_Browser.accepted = false;
    }
    if (g_Browser.pathField) SetWindowTextW(g_Browser.pathField, g_Browser.selectedPath);
}

// The notification carries no item, so the handler takes the screen position of the last message,
// converts it to the tree's coordinates and asks the tree what lies there.
void OnDoubleTap(HWND page) {
    DWORD position = GetMessagePos();
    TVHITTESTINFO hit = {};
    // The cast through short keeps the sign of negative screen coordinates: a word of 0xFFFF
    // becomes -1 instead of 65535.
    hit.pt.x = static_cast<short>(LOWORD(position));
    hit.pt.y = static_cast<short>(HIWORD(position));
    ScreenToClient(g_Browser.tree, &hit.pt);
    HTREEITEM item = reinterpret_cast<HTREEITEM>(
        SendMessageW(g_Browser.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (item == nullptr) return;
    WCHAR name[FILE_BROWSER_PATH_CHARS];
    TVITEMW images;
    if (!ItemText(g_Browser.tree, item, name) || !ReadImages(item, &images)) return;
    // The picture serves as the mark of a file. Folders carry one of the two folder pictures, so a
    // double tap on them chooses nothing.
    if (images.iImage != IMAGE_FILE) return;
    g_Browser.accepted = PassesFilter(name, g_Browser.filter);
    if (!ItemFullPath(g_Browser.tree, item, g_Browser.selectedPath, true)) {
        g_Browser.selectedPath[0] = 0;
        g_Browser.accepted = false;
    }
    // Takes the same way as the OK command, so OnOk still refuses a name that the filter did not
    // accept.
    SendMessageW(page, WM_COMMAND, PAGE_OK, 0);
}

void OnReturn(HWND page) {
    const DWORD now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // gives 512 ms, which counts as a second press. The flag keeps the very first Return from
    // counting, whatever lastReturn holds.
    const bool second =
        g_Browser.returnPressed && now - g_Browser.lastReturn < FILE_BROWSER_DOUBLE_RETURN_MS;
    g_Browser.returnPressed = true;
    g_Browser.lastReturn = now;
    if (second) SendMessageW(page, WM_COMMAND, PAGE_OK, 0);
}

// Handles only what the tree itself sends; the rest goes to the default procedure. While the tree
// is still being created its handle is not stored yet, so its early notifications go there too.
LRESULT OnNotify(HWND page, const NMHDR* header, WPARAM wParam, LPARAM lParam) {
    if (header == nullptr || g_Browser.tree == nullptr || header->hwndFrom != g_Browser.tree) {
        return DefWindowProcW(page, WM_NOTIFY, wParam, lParam);
    }
    // The wider type is only used for the three tree codes; the handlers for double tap and Return
    // do not receive it.
    const auto* view = reinterpret_cast<const NMTREEVIEWW*>(header);
    switch (header->code) {
        case TVN_ITEMEXPANDINGW:
            OnExpanding(view);
            return FALSE;  // expansion is always allowed
        case TVN_ITEMEXPANDEDW:
            OnExpanded(view);
            return 0;
        case TVN_SELCHANGEDW:
            OnSelectionChanged(view);
            return 0;
        case NM_DBLCLK:
            OnDoubleTap(page);
            return 0;
        case NM_RETURN:
            OnReturn(page);
            return 0;
        default:
            return DefWindowProcW(page, WM_NOTIFY, wParam, lParam);
    }
}

LRESULT CALLBACK FileBrowserProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            // This runs while OpenPageWindow is still creating the window, so g_Browser.page is
            // not set yet and the parameter is used instead.
            g_Browser.menuBar = CreatePageMenuBar(page, g_Browser.instance);
            return 0;
        case WM_DESTROY:
            if (g_Browser.menuBar) DestroyWindow(g_Browser.menuBar);
            g_Browser.menuBar = nullptr;
            g_Browser.tree = nullptr;
            g_Browser.pathField = nullptr;
            g_Browser.textField = nullptr;
            // Tells FileBrowserPage that the window is already gone and must not be destroyed
            // again.
            g_Browser.page = nullptr;
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // The pair marks the area as drawn; without it WM_PAINT would keep coming back.
            BeginPaint(page, &paint);
            EndPaint(page, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_SETTINGCHANGE:
            LayOut(page);
            return 0;
        case WM_NOTIFY:
            return OnNotify(page, reinterpret_cast<const NMHDR*>(lParam), wParam, lParam);
        case WM_COMMAND:
            if (LOWORD(wParam) == PAGE_OK) OnOk(page);
            if (LOWORD(wParam) == PAGE_CANCEL) OnCancel(page);
            return 0;
        default:
            return DefWindowProcW(page, msg, wParam, lParam);
    }
}

// The tree's pictures from the strip; false when there are fewer than three.
bool BuildImageList() {
    if (g_Browser.pictures == nullptr) return false;
    // The size follows the screen: with SFx = 2 a picture is 44 pixels wide, so the strip needs
    // 132 pixels for its three pictures. The list is freed at the end of FileBrowserPage, also
    // when this method fails.
    g_Browser.images = ImageList_Create(FILE_BROWSER_ICON_SIZE * g_Main.SFx,
                                        FILE_BROWSER_ICON_SIZE * g_Main.SFy, ILC_MASK, 3, 0);
    if (g_Browser.images == nullptr) return false;
    // Pure green in the strip becomes transparent. The strip is cut by picture width, so the count
    // below shows whether it was wide enough.
    ImageList_AddMasked(g_Browser.images, g_Browser.pictures, RGB(0, 255, 0));
    if (ImageList_GetImageCount(g_Browser.images) < 3) return false;
    SendMessageW(g_Browser.tree, TVM_SETIMAGELIST, TVSIL_NORMAL,
                 reinterpret_cast<LPARAM>(g_Browser.images));
    return true;
}

// Copies the full FILE_BROWSER_PATH_CHARS characters whatever the length of the text, so both
// buffers must have that size.
void CopyOut(WCHAR* out, const WCHAR* text) {
    if (out == nullptr || text[0] == 0) return;
    std::memcpy(out, text, FILE_BROWSER_PATH_CHARS * sizeof(WCHAR));
    out[FILE_BROWSER_PATH_CHARS - 1] = 0;
}

}  // namespace

void FileBrowserPage(HINSTANCE instance, HWND owner, const WCHAR* title, const WCHAR* filter,
                     WCHAR* chosenPath, WCHAR* secondText, const WCHAR* picturePath) {
    g_Browser = {};
    // Emptied before anything can fail, so the caller gets empty texts if the page cannot be
    // opened.
    if (chosenPath) chosenPath[0] = 0;
    if (secondText) secondText[0] = 0;
    if (filter) wcsncpy(g_Browser.filter, filter, FILE_BROWSER_FILTER_CHARS);
    g_Browser.filter[FILE_BROWSER_FILTER_CHARS] = 0;
    g_Browser.instance = instance;
    g_Browser.owner = owner;
    if (picturePath) g_Browser.pictures = SHLoadImageFile(picturePath);

    WCHAR className[64] = {};
    // The tick count and a random number go into the name to keep the window class of one opening
    // apart from that of another.
    swprintf(className, 64, u"%s:%X:%X", u"browsefile", GetTickCount(), PageRandom());
    g_Browser.page = OpenPageWindow(instance, className, title, FileBrowserProc);
    if (g_Browser.page != nullptr) {
        g_Browser.font = CreatePageFont();
        const PageRows rows = PageLayout(g_Browser.page);
        g_Browser.tree = MakeControl(u"SysTreeView32", u"TreeView", FILE_BROWSER_TREE_STYLE,
                                     FILE_BROWSER_TREE_ID, rows.middle);
        if (g_Browser.tree) {
            SendMessageW(g_Browser.tree, WM_SETFONT, reinterpret_cast<WPARAM>(g_Browser.font), 0);
            SetFocus(g_Browser.tree);
        }
        g_Browser.pathField = MakeControl(u"edit", u"", FILE_BROWSER_PATH_FIELD_STYLE,
                                          FILE_BROWSER_PATH_FIELD_ID, rows.top);
        g_Browser.textField = MakeControl(u"edit", u"", FILE_BROWSER_TEXT_FIELD_STYLE,
                                          FILE_BROWSER_TEXT_FIELD_ID, rows.bottom);
        if (g_Browser.tree && !BuildImageList()) {
            // Without its pictures there is no tree: the page only offers Cancel.
            DestroyWindow(g_Browser.tree);
            g_Browser.tree = nullptr;
        }
        // Only the root is inserted here; its entries are read when the user opens it.
        if (g_Browser.tree)
            InsertBrowserItem(g_Browser.tree, u"\\", nullptr, true, g_Browser.filter);
        RunPageLoop(&g_Browser.done);
        // After OK or Cancel the handle is already null; it is still set if the loop ended in
        // another way.
        if (g_Browser.page) DestroyWindow(g_Browser.page);
        // Only OK or Cancel hand results back; a quit of the program returns nothing.
        if (g_Browser.done) {
            CopyOut(secondText, g_Browser.secondText);
            CopyOut(chosenPath, g_Browser.selectedPath);
        }
    }
    ReturnToOwner(owner);
    // The pictures and the font are released only now, when the controls that used them no longer
    // exist.
    if (g_Browser.images) ImageList_Destroy(g_Browser.images);
    if (g_Browser.pictures) DeleteObject(g_Browser.pictures);
    if (g_Browser.font) DeleteObject(g_Browser.font);
    g_Browser = {};
}
