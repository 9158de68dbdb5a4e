// The artwork list: the numbered picture strips "000.gif" to "049.gif" of the install folder's
// "Items" folder, loaded once when the window is created. The list is dense: a missing file
// leaves no gap, so a picture's index is its rank among the files that exist. The `icon` bytes
// of the menu document index this list; an index at or beyond the count means no picture.
#pragma once

#include <ce/types.h>

inline constexpr int ARTWORK_MAX = 50;
inline constexpr int ARTWORK_PATH_CHARS = 260;

struct ArtworkList {
    WCHAR folder[ARTWORK_PATH_CHARS];    // the folder the pictures came from
    WCHAR (*paths)[ARTWORK_PATH_CHARS];  // full path of each loaded picture (ARTWORK_MAX rows)
    UINT count;                          // pictures loaded, 0..50
    HBITMAP images[ARTWORK_MAX];         // index 0 .. count - 1; a picture that failed is null
};

extern ArtworkList g_Artwork;

// Loads the list from folder (which ends with a backslash as the install path gives it).
// 1, or -2 when the path table cannot be allocated.
int LoadArtwork(const WCHAR* folder);
// Deletes every picture and path; count 0. Returns 1.
int FreeArtwork();
// The picture of an index, or null when the index lies beyond the list.
HBITMAP ArtworkPicture(int index);
