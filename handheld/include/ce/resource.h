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
// Example, in one .cpp file of the program:
//
//     static const CE_MENU_ITEM kOkCancel[] = {{u"OK", 17744}, {u"Cancel", 17745}};
//     static const CE_MENU_RESOURCE kMenus[] = {{99, kOkCancel, CE_COUNTOF(kOkCancel)}};
//     static const CE_RESOURCE_TABLE kResources = {kMenus, CE_COUNTOF(kMenus), nullptr, 0,
//                                                  nullptr, 0, nullptr, 0};
//     CE_RESOURCE_TABLE_REGISTER(kResources);
//
// Sections: resource records, registration, loading.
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

// Everything a module carries. Any list may be empty (null pointer, count 0). Ids are unique
// within their list; the first entry wins when one is repeated.
struct CE_RESOURCE_TABLE {
    const CE_MENU_RESOURCE* menus;
    UINT menuCount;
    const CE_ICON_RESOURCE* icons;
    UINT iconCount;
    const CE_STRING_RESOURCE* strings;
    UINT stringCount;
    const CE_DATA_RESOURCE* data;
    UINT dataCount;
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
