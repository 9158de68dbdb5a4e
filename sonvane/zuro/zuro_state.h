// The grid library's state, one instance per process in static storage: what the host handed
// over (document, callback, registry key, scale factors, module), the grid window's navigation
// state, and the helpers every part of the library uses to ask the host and to read the
// document within its bounds.
#pragma once

#include "zuro.h"

#include <shell_document.h>

#include <ce/types.h>

inline constexpr int ZURO_REGISTRY_PATH_CHARS = 260;
inline constexpr int GRID_CELLS = 9;  // cells on a page, three by three
inline constexpr int GRID_CENTRE_CELL = 4;
inline constexpr UINT GRID_LEVEL_TOP = 0;    // cells are groups
inline constexpr UINT GRID_LEVEL_GROUP = 1;  // cells are items of the open group

// The grid window's navigation state; the window keeps a pointer to it in GWL_USERDATA.
struct GridWindowState {
    HWND hwnd;             // the grid window
    HWND topMenuBar;       // soft-key bar of menu 5001
    HWND pageMenuBar;      // soft-key bar of menu 5002
    HWND lastPageMenuBar;  // soft-key bar of menu 5003
    UINT m_uItemWidth;     // cell width in pixels
    UINT m_uItemHeight;    // cell height in pixels
    BYTE b_gPortrait;      // 1 when a cell is at least as high as it is wide
    int selection;         // page * 9 + cell
    int openGroup;         // index of the open group
    UINT level;            // GRID_LEVEL_TOP or GRID_LEVEL_GROUP
    int page;              // page shown inside the open group
    int transition;        // next transition: -1 slide (Back), +1 slide (Next), 0 zoom
    int pageCount;         // pages of the open group
    BYTE swipeArmed;       // a press in a side column armed a swipe
    int swipeDirection;    // +1 press in the left column, -1 in the right, 0 none
    int clientWidth;       // client size, for telling points outside the grid
    int clientHeight;
};

struct ZuroLibrary {
    ShellDocument* document;                       // the host's, read only; null until set
    ZuroCallback callback;                         // null: every step is allowed
    WCHAR registryPath[ZURO_REGISTRY_PATH_CHARS];  // key of the theme and of "EnableDebug"
    int SFx;                                       // scale factors, 1 or 2
    int SFy;
    HINSTANCE hostInstance;  // source of the icon and the menus
    HWND window;             // the grid window, for Zuro_Destroy
    ATOM classAtom;          // nonzero once this library registered the class
    GridWindowState state;
    DWORD debugSwitch;  // nonzero: the log writes
    DWORD lastKeyTime;  // tick count of the last accepted arrow key
};

extern ZuroLibrary g_Zuro;

// Puts the library back as it is at load: frees the pictures, snapshot and buffers, forgets the
// host's document, callback and window. The tests use it between devices.
void ResetZuroLibrary();

// Calls the host; 1 when no callback is registered.
int AskHost(int code, void* data, int size);

// ---- the document, read within its bounds ------------------------------------------------------
// A document that claims more groups or items than the record holds is read only as far as the
// record goes: groupCount is taken as at most 10 (and only the first 9 have a cell), itemCount
// as at most 19.
int DocumentGroupCount();                     // 0 without a document
const ShellGroup* DocumentGroup(int g);       // null beyond the groups in use
int DocumentItemCount(int g);                 // 0 for a group not in use
const ShellItem* DocumentItem(int g, int k);  // null beyond the items in use
