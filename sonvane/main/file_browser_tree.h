// The folder tree of the file browser: inserting entries, the search pattern and full path of an
// item, and BrowseFile, which lists one folder under its item. Folders are read only when they
// are opened.
#pragma once

#include <ce/types.h>

inline constexpr int FILE_BROWSER_PATH_CHARS = 260;
// Pictures of the tree's image list.
inline constexpr int IMAGE_OPEN_FOLDER = 0;
inline constexpr int IMAGE_CLOSED_FOLDER = 1;
inline constexpr int IMAGE_FILE = 2;

// Inserts name under parent (the tree's root when null), sorted. A file that fails the filter,
// and "." or "..", are not inserted (null). A folder gets one child so it shows an expander
// before it has been read.
HTREEITEM InsertBrowserItem(HWND tree, const WCHAR* name, HTREEITEM parent, bool folder,
                            const WCHAR* filter);

// The text of item into text (FILE_BROWSER_PATH_CHARS characters); false when it cannot be read.
bool ItemText(HWND tree, HTREEITEM item, WCHAR* text);

// The device path of item: its text preceded by each ancestor's text, separated by single
// backslashes, the root "\" giving the leading one. False when a text cannot be read or the
// path does not fit FILE_BROWSER_PATH_CHARS characters. logSteps writes each partial path to
// the log ("BrowseFile [%s]").
bool ItemFullPath(HWND tree, HTREEITEM item, WCHAR* path, bool logSteps = false);

// The pattern that lists the folder of item: its path with "\*.*" ("*.*" for the root).
bool ItemSearchPattern(HWND tree, HTREEITEM item, WCHAR* pattern);

// Lists the folder matching pattern under parent. An empty folder loses its expander; any other
// failure is logged and lists nothing.
void BrowseFile(HWND tree, const WCHAR* pattern, HTREEITEM parent, const WCHAR* filter);

// Deletes every child of item, so that the folder is read again when it is opened again.
void DeleteChildren(HWND tree, HTREEITEM item);
