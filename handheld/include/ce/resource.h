// Program resources: the menus, icons, strings and data blocks that a program or library carries.
//
// A handheld program file carries its resources inside it. Ours are plain tables compiled into
// the module: the module fills one CE_RESOURCE_TABLE and registers it once with
// CE_RESOURCE_TABLE_REGISTER(table) at file scope. The registration runs from a static
// initializer; libce finds the module that holds the table (the program or a loaded library)
// and keys the table by that module's instance handle, the value that GetModuleHandleW(NULL) or
// LoadLibraryW gives for it. SHCreateMenuBar (SHCMBF_HMENU), LoadIconW, LoadStringW and
// CeFindDataResource then find the resources through the instance a program passes around.
//
// Example, in one .cpp file of the program (the table names only the lists it has):
//
//     static const CE_MENU_ITEM kOkCancel[] = {{u"OK", 17744}, {u"Cancel", 17745}};
//     static const CE_MENU_RESOURCE kMenus[] = {{99, kOkCancel, CE_COUNTOF(kOkCancel)}};
//     static const CE_RESOURCE_TABLE kResources = {.menus = kMenus,
//                                                  .menuCount = CE_COUNTOF(kMenus)};
//     CE_RESOURCE_TABLE_REGISTER(kResources);
//
// The "CEUX"/"HI_RES_AWARE" data block: on the handheld a program without it on a
// high-resolution screen would be shown a scaled-down quarter-size screen and have its pixels
// doubled. This handheld has no such scaled mode: every program sees the physical screen and
// lays itself out with the screen's scale, exactly as a program that carries the mark does.
// The programs carry it all the same, since the real device needs it, and their tests check it.
//
// Sections: resource records, dialog templates, registration, loading.
#pragma once

#include <ce/types.h>

#define CE_COUNTOF(array) ((UINT)(sizeof(array) / sizeof((array)[0])))

extern "C" {

// ---- resource records -----------------------------------------------------------------------
// One item of a menu: its text and the command id that WM_COMMAND carries when it is chosen.
struct CE_MENU_ITEM {
    LPCWSTR text;  // shown on the soft key
    UINT id;       // command id (LOWORD of wParam in WM_COMMAND)
};

// A menu resource: the top-level items in order, left to right on a soft-key bar.
struct CE_MENU_RESOURCE {
    UINT id;                    // the menu id (nToolBarId of SHMENUBARINFO)
    const CE_MENU_ITEM* items;  // itemCount items
    UINT itemCount;
};

// One picture of an icon: size x size pixels, rows top-down, each 0xAARRGGBB (alpha 0 is
// transparent).
struct CE_ICON_IMAGE {
    int size;             // width and height in pixels
    const DWORD* pixels;  // size * size pixels
};

// An icon group: the same icon at several sizes; LoadIconW picks the one that fits best.
struct CE_ICON_RESOURCE {
    UINT id;
    const CE_ICON_IMAGE* images;  // imageCount pictures, any order
    UINT imageCount;
};

// A string of the string table (LoadStringW).
struct CE_STRING_RESOURCE {
    UINT id;
    LPCWSTR text;
};

// A block of bytes under a named type and name, e.g. type "CEUX", name "HI_RES_AWARE".
struct CE_DATA_RESOURCE {
    LPCWSTR type;
    LPCWSTR name;
    const void* data;
    DWORD size;  // bytes at data
};

// The drop-down list of one top-level item of a menu resource: the items shown when item
// `position` of menu `menuId` is chosen. A menu "Help" that drops down "About" is menu item 0
// {u"Help", 0} with one popup {menuId, 0, {{u"About", id}}}.
struct CE_POPUP_RESOURCE {
    UINT menuId;
    UINT position;              // the top-level item of the menu that opens it, from 0
    const CE_MENU_ITEM* items;  // itemCount items, top to bottom
    UINT itemCount;
};

// One soft key of a menu bar record.
#define CE_NO_POPUP (-1)
struct CE_MENUBAR_BUTTON {
    UINT command;  // WM_COMMAND id of the key
    UINT textId;   // the key's text: a string of the module's table
    int popup;     // position of the drop-down it opens in the record's menu, or CE_NO_POPUP
};

// A menu bar record (the handheld's tool bar resource): soft keys that take their texts from
// the string table and open drop-downs of the menu `menuId`.
struct CE_MENUBAR_RESOURCE {
    UINT id;
    UINT menuId;
    const CE_MENUBAR_BUTTON* buttons;  // buttonCount keys, left to right
    UINT buttonCount;
};

// Accelerator keys: ACCEL's flags, key and command.
#define FVIRTKEY 0x01
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
struct CE_ACCELERATOR {
    BYTE flags;    // FVIRTKEY (key is a virtual key) with FSHIFT, FCONTROL, FALT
    WORD key;      // virtual key, or character without FVIRTKEY
    WORD command;  // WM_COMMAND id it sends
};
struct CE_ACCELERATOR_TABLE {
    UINT id;
    const CE_ACCELERATOR* entries;  // entryCount entries
    UINT entryCount;
};

struct CE_DIALOG_RESOURCE;

// Everything a module carries. Any list may be empty (null pointer, count 0), which is what a
// list left out of the initializer is (designated initializers name the lists a module has). Ids are unique within their
// list; the first entry wins when one is repeated.
struct CE_RESOURCE_TABLE {
    const CE_MENU_RESOURCE* menus = nullptr;
    UINT menuCount = 0;
    const CE_ICON_RESOURCE* icons = nullptr;
    UINT iconCount = 0;
    const CE_STRING_RESOURCE* strings = nullptr;
    UINT stringCount = 0;
    const CE_DATA_RESOURCE* data = nullptr;
    UINT dataCount = 0;
    const CE_POPUP_RESOURCE* popups = nullptr;
    UINT popupCount = 0;
    const CE_MENUBAR_RESOURCE* menuBars = nullptr;
    UINT menuBarCount = 0;
    const CE_ACCELERATOR_TABLE* accelerators = nullptr;
    UINT acceleratorCount = 0;
    const CE_DIALOG_RESOURCE* dialogs = nullptr;
    UINT dialogCount = 0;
};

// ---- dialog templates -----------------------------------------------------------------------
// A dialog as its template describes it, sizes in dialog units. Nothing on the handheld shows
// dialogs yet; the templates are carried for the programs that declare them.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define SS_LEFT 0x0L
#define SS_ICON 0x3L
#define SS_NOPREFIX 0x80L
#define IDC_STATIC (-1)

struct CE_DIALOG_ITEM {
    LPCWSTR className;  // "static", "button", ...
    LPCWSTR text;       // its text; an icon control names its icon with MAKEINTRESOURCE(id)
    int id;             // control id, IDC_STATIC for none
    DWORD style;        // WS_CHILD | WS_VISIBLE are implied
    short x, y, cx, cy;
};

struct CE_DIALOG_RESOURCE {
    UINT id;
    LPCWSTR caption;
    DWORD style;
    short cx, cy;      // the dialog's size
    LPCWSTR fontFace;  // with DS_SETFONT
    WORD pointSize;
    const CE_DIALOG_ITEM* items;  // itemCount controls
    UINT itemCount;
};

// ---- registration ---------------------------------------------------------------------------
// Registers the table of the module that holds `table` (found from its address). The table must
// live as long as the module; it is forgotten by CeUnregisterResourceTable, which the
// registration macro calls when the module unloads. A module registers one table; a second
// registration of the same module replaces the first. FALSE for a null table or an address that
// is in no loaded module.
BOOL CeRegisterResourceTable(const CE_RESOURCE_TABLE* table);
void CeUnregisterResourceTable(const CE_RESOURCE_TABLE* table);

// ---- loading --------------------------------------------------------------------------------
// The resource table of a module: NULL gives the program's own. NULL when the module has none.
const CE_RESOURCE_TABLE* CeGetResourceTable(HINSTANCE instance);
// A menu resource of a module, or NULL with ERROR_RESOURCE_NAME_NOT_FOUND.
const CE_MENU_RESOURCE* CeFindMenuResource(HINSTANCE instance, UINT id);
// A data block of a module by type and name (text, or MAKEINTRESOURCE ids); NULL with
// ERROR_RESOURCE_TYPE_NOT_FOUND / ERROR_RESOURCE_NAME_NOT_FOUND when there is none.
const CE_DATA_RESOURCE* CeFindDataResource(HINSTANCE instance, LPCWSTR type, LPCWSTR name);
// The drop-down of item `position` of menu `menuId`, a menu bar record, an accelerator table or
// a dialog template of a module; NULL with ERROR_RESOURCE_NAME_NOT_FOUND when there is none.
const CE_POPUP_RESOURCE* CeFindPopupResource(HINSTANCE instance, UINT menuId, UINT position);
const CE_MENUBAR_RESOURCE* CeFindMenuBarResource(HINSTANCE instance, UINT id);
const CE_ACCELERATOR_TABLE* CeFindAcceleratorTable(HINSTANCE instance, UINT id);
const CE_DIALOG_RESOURCE* CeFindDialogResource(HINSTANCE instance, UINT id);

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// The icon `name` (MAKEINTRESOURCE(id)) of the module. With a NULL instance, the platform's own
// icons (IDI_APPLICATION). The handle stays valid for the life of the process (icons of a
// module's table are shared, as on the handheld); NULL with ERROR_RESOURCE_NAME_NOT_FOUND.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
// Size in pixels of the largest picture of an icon (its natural size), 0 for an unknown handle.
int CeGetIconSize(HICON icon);
// Copies the picture of `icon` that fits `size` best, scaled to size x size, into `pixels`
// (size * size values 0xAARRGGBB, rows top-down). FALSE for an unknown icon or a bad size.
BOOL CeGetIconPixels(HICON icon, int size, DWORD* pixels);

// Copies string `id` of the module into buffer (at most bufferMax - 1 characters and a zero) and
// returns its length in characters; 0 when there is no such string. With bufferMax 0, stores a
// pointer to the read-only string in *(LPCWSTR*)buffer and returns its length.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);

// The platform's cursors. The handheld has one cursor besides none: the wait cursor.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_WAIT MAKEINTRESOURCE(32514)
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);

}  // extern "C"

// Registers `table` for the module this line is compiled into, from a static initializer, and
// forgets it when the module unloads. Use once per module, at file scope.
#define CE_RESOURCE_TABLE_REGISTER(table)                                  \
    namespace {                                                            \
    struct CeResourceRegistration {                                        \
        CeResourceRegistration() { CeRegisterResourceTable(&(table)); }    \
        ~CeResourceRegistration() { CeUnregisterResourceTable(&(table)); } \
    };                                                                     \
    const CeResourceRegistration ce_resource_registration_instance;        \
    }                                                                      \
    static_assert(true, "")
