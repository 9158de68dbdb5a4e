// Loading and releasing the artwork list.
#include "artwork_list.h"

#include <ce/files.h>
#include <ce/format.h>
#include <ce/gdi.h>
#include <ce/shell.h>
#include <ce/wstring.h>

#include <new>

// Probes fifty numbered file names in a folder and keeps the pictures found as one packed,
// process-wide list. Loading releases an earlier list first, then fills the path and bitmap rows
// in step as the count grows, and lookups are checked against that count.
ArtworkList g_Artwork = {};

int FreeArtwork() {
    g_Artwork.folder[0] = 0;
    for (UINT i = 0; i < g_Artwork.count && i < ARTWORK_MAX; ++i) {
        if (g_Artwork.images[i]) DeleteObject(g_Artwork.images[i]);
        g_Artwork.images[i] = nullptr;
    }
    delete[] g_Artwork.paths;
    g_Artwork.paths = nullptr;
    g_Artwork.count = 0;
    return 1;
}

// The folder must not point into g_Artwork.folder, which a reload empties before copying.
int LoadArtwork(const WCHAR* folder) {
    if (g_Artwork.paths || g_Artwork.count) FreeArtwork();
    g_Artwork.paths = new (std::nothrow) WCHAR[ARTWORK_MAX][ARTWORK_PATH_CHARS];
    if (!g_Artwork.paths) return -2;
    wcsncpy(g_Artwork.folder, folder ? folder : u"", ARTWORK_PATH_CHARS - 1);
    g_Artwork.folder[ARTWORK_PATH_CHARS - 1] = 0;

    for (int i = 0; i < ARTWORK_MAX; ++i) {
        WCHAR path[ARTWORK_PATH_CHARS];
        // The folder already ends with a backslash, so the name follows a doubled separator,
        // which the file lookups accept.
        if (i < 10) {
            swprintf(path, ARTWORK_PATH_CHARS, u"%s\\00%d.gif", g_Artwork.folder, i);
        } else {
            swprintf(path, ARTWORK_PATH_CHARS, u"%s\\0%d.gif", g_Artwork.folder, i);
        }
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW(path, &found);
        if (find == INVALID_HANDLE_VALUE) continue;
        FindClose(find);
        // With 001.gif missing, 002.gif lands in slot 1; a file that exists but fails to load
        // still takes a slot.
        const UINT slot = g_Artwork.count;
        wcscpy(g_Artwork.paths[slot], path);
        g_Artwork.images[slot] = SHLoadImageFile(path);
        ++g_Artwork.count;
    }
    return 1;
}

// Null also stands for a picture that failed to load. The list keeps ownership, so callers must
// not delete the bitmap.
HBITMAP ArtworkPicture(int index) {
    if (index < 0 || static_cast<UINT>(index) >= g_Artwork.count) return nullptr;
    return g_Artwork.images[index];
}
