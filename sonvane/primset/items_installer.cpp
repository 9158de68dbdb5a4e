// Choosing the artwork set for the screen and deleting the other one.
#include "items_installer.h"

#include <ce/files.h>

#include <string>

// Picks one of two artwork folders by screen width, renames it to "Items" and removes the other
// tree depth first. A width of 480 keeps "Items_vga"; 240 or 700 keeps "Items_qvga".
bool IsHighResolutionWidth(int screenWidth) {
    return screenWidth == 480 || screenWidth == 640 || screenWidth >= 800;
}

void DeleteFolderTree(const WCHAR* folder) {
    // An empty name would turn the search pattern into "\*", which is the device's root.
    if (folder == nullptr || folder[0] == 0) return;
    std::u16string base(folder);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((base + u"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::u16string path = base + u"\\" + entry.cFileName;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                entry.cFileName[0] != u'.') {
                DeleteFolderTree(path.c_str());
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &entry));
        // The search is closed before its folder is removed, and RemoveDirectoryW takes only an
        // empty folder, so the entries go first.
        FindClose(find);
    }
    RemoveDirectoryW(folder);
}

void InstallItems(const WCHAR* installFolder, int screenWidth) {
    std::u16string base(installFolder != nullptr ? installFolder : u"");
    if (base.empty() || base.back() != u'\\') base += u'\\';
    bool highResolution = IsHighResolutionWidth(screenWidth);
    std::u16string keep = base + (highResolution ? u"Items_vga" : u"Items_qvga");
    std::u16string other = base + (highResolution ? u"Items_qvga" : u"Items_vga");
    MoveFileW(keep.c_str(), (base + u"Items").c_str());
    DeleteFolderTree(other.c_str());
}
