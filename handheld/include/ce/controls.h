// The controls the handheld provides to every program: edit fields, the tree view and its image
// lists, message boxes and the cursor.
//
// The control window classes ("edit", "SysTreeView32") exist in every process without being
// registered. Sections: notifications, edit fields, image lists, tree view, message boxes,
// cursor, handheld controls for tests.
#pragma once

#include <ce/types.h>
#include <ce/window.h>

#include <string>

extern "C" {

// ---- notifications --------------------------------------------------------------------------
// The header of every WM_NOTIFY (lParam points at it; wParam is the control id).
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

#define NM_FIRST (0U - 0U)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)

#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_GETDLGCODE 0x0087

// ---- edit fields ----------------------------------------------------------------------------
#define WC_EDIT u"edit"
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETLINECOUNT 0x00BA
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_SETREADONLY 0x00CF

// Notification codes that an edit field sends to its parent in WM_COMMAND (HIWORD of wParam).
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300

// ---- image lists ----------------------------------------------------------------------------
#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLOR32 0x0020
#define CLR_NONE 0xFFFFFFFFu
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001

// A list of pictures of one size. ImageList_AddMasked splits a bitmap into cx-wide pictures
// (the bitmap must be a whole number of pictures wide and exactly cy high, else -1), treating
// pixels of the mask colour as transparent; it returns the index of the first picture added.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

// ---- tree view ------------------------------------------------------------------------------
#define WC_TREEVIEW u"SysTreeView32"
#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_SHOWSELALWAYS 0x0020

#define TV_FIRST 0x1100
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)
#define TVM_INSERTITEM TVM_INSERTITEMW
#define TVM_GETITEM TVM_GETITEMW
#define TVM_SETITEM TVM_SETITEMW

#define TVSIL_NORMAL 0

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
#define TVE_TOGGLE 0x0003

#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_CARET 0x0009

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040

#define TVIS_SELECTED 0x0002
#define TVIS_EXPANDED 0x0020

#define TVI_ROOT ((HTREEITEM)(intptr_t)-0x10000)
#define TVI_FIRST ((HTREEITEM)(intptr_t)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(intptr_t)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(intptr_t)-0x0FFFD)

#define I_CHILDRENCALLBACK (-1)

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL)
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020

// Notification codes in WM_NOTIFY from a tree view.
#define TVN_FIRST (0U - 400U)
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define TVN_SELCHANGING TVN_SELCHANGINGW
#define TVN_SELCHANGED TVN_SELCHANGEDW
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGW
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDW

// Why a selection changed (NMTREEVIEWW.action of the selection notifications).
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

struct TVITEMW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;  // TVM_GETITEMW copies into it (at most cchTextMax - 1 characters)
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;  // 0 or 1 (has an expander before its children are read)
    LPARAM lParam;
};
typedef TVITEMW TVITEM;
typedef TVITEMW* LPTVITEMW;

struct TVINSERTSTRUCTW {
    HTREEITEM hParent;       // TVI_ROOT or an item
    HTREEITEM hInsertAfter;  // TVI_FIRST, TVI_LAST, TVI_SORT or a sibling
    TVITEMW item;
};
typedef TVINSERTSTRUCTW TVINSERTSTRUCT;
typedef TVINSERTSTRUCTW* LPTVINSERTSTRUCTW;

struct TVHITTESTINFO {
    POINT pt;  // client coordinates of the tree
    UINT flags;
    HTREEITEM hItem;
};
typedef TVHITTESTINFO* LPTVHITTESTINFO;

// The payload of the tree's selection and expansion notifications.
struct NMTREEVIEWW {
    NMHDR hdr;
    UINT action;  // TVE_EXPAND / TVE_COLLAPSE, or TVC_* for selection changes
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};
typedef NMTREEVIEWW NMTREEVIEW;
typedef NMTREEVIEWW* LPNMTREEVIEWW;
typedef NMTREEVIEWW* LPNMTREEVIEW;

// ---- message boxes --------------------------------------------------------------------------
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNO 0x00000004L
#define MB_ICONHAND 0x00000010L
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION 0x00000040L
#define MB_ICONASTERISK MB_ICONINFORMATION
#define MB_APPLMODAL 0x00000000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// The window class of an open message box; its title is the caption.
#define CE_MESSAGEBOX_CLASS u"ce.MessageBox"

// Shows a modal box owned by `owner` and returns the button chosen (IDOK, IDYES, IDNO). While
// it is open the calling thread keeps handling messages sent to its windows, and its posted
// messages are dispatched too. 0 with ERROR_INVALID_PARAMETER for an unsupported button set.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// ---- cursor ---------------------------------------------------------------------------------
// One cursor at a time: SetCursor chooses it (NULL: none), ShowCursor counts showings up and
// down (shown while the count is 0 or more). ce::GetCursorState tells what is drawn.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor(void);
int ShowCursor(BOOL show);

// Common controls initialisation: the classes always exist, so this only reports success.
#define ICC_TREEVIEW_CLASSES 0x00000002
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
void InitCommonControls(void);
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

}  // extern "C"

namespace ce {

// Handheld controls for tests and tools, not part of the platform API.

// Registers the control window classes in this process if they are missing (after
// ResetWindowClient, for instance). Every control entry point calls it too.
void RegisterControlClasses();

// The cursor as the compositor will draw it: which cursor is set and whether it is visible.
struct CursorState {
    bool visible;   // the display count is 0 or more and a cursor is set
    bool wait;      // the set cursor is the wait cursor
    int showCount;  // the ShowCursor display count
};
CursorState GetCursorState();

// An open message box of this process, as automation sees it.
struct MessageBoxInfo {
    HWND box;
    HWND owner;
    std::u16string caption;
    std::u16string text;
    UINT type;       // the MB_ flags it was opened with
    int buttons[2];  // IDOK / IDYES / IDNO, 0 for none
};
// The innermost open message box of this process; false when none is open.
bool FindOpenMessageBox(MessageBoxInfo& info);
// Answers the open message box `box` (of any process of the device) with IDOK, IDYES or IDNO,
// as a tap on that button would. False when there is no such box or it has no such button.
bool AnswerMessageBox(HWND box, int answer);

}  // namespace ce
