// The file browser page: a full-screen folder tree of the whole device for choosing a program
// file, with the chosen path on top and a free-text field below, on the page frame of the text
// input page.
#pragma once

#include "file_browser_tree.h"

#include <ce/types.h>

inline constexpr int FILE_BROWSER_PATH_FIELD_ID = 501;
inline constexpr int FILE_BROWSER_TREE_ID = 701;
inline constexpr int FILE_BROWSER_TEXT_FIELD_ID = 502;
inline constexpr DWORD FILE_BROWSER_PATH_FIELD_STYLE = 0x50800880;  // read-only line
inline constexpr DWORD FILE_BROWSER_TREE_STYLE = 0x50000007;        // buttons, lines, root lines
inline constexpr DWORD FILE_BROWSER_TEXT_FIELD_STYLE = 0x50800080;  // editable line
inline constexpr int FILE_BROWSER_FILTER_CHARS = 259;
inline constexpr int FILE_BROWSER_ICON_SIZE = 22;  // times SFx, SFy
// A second Return within this time accepts the selection.
inline constexpr DWORD FILE_BROWSER_DOUBLE_RETURN_MS = 2000;

// On return chosenPath holds the full path of the chosen file (or is empty) and secondText the
// text of the lower field when OK was chosen (else empty); both FILE_BROWSER_PATH_CHARS
// characters. picturePath is the strip of the tree's pictures (open folder, closed folder,
// file); without it the page offers only Cancel.
void FileBrowserPage(HINSTANCE instance, HWND owner, const WCHAR* title, const WCHAR* filter,
                     WCHAR* chosenPath, WCHAR* secondText, const WCHAR* picturePath);
