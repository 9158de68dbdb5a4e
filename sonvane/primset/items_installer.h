// The artwork installer: keeps the artwork set that fits the screen as the "Items" folder of
// the install folder and deletes the other set. High-resolution screens (480 or 640 pixels
// wide, or 800 and more) use "Items_vga", all others "Items_qvga".
#pragma once

#include <ce/types.h>

// True when a screen of this width uses the high-resolution artwork set.
bool IsHighResolutionWidth(int screenWidth);

// Renames the fitting set to "Items" (not when "Items" exists or the set is missing; the result
// is not looked at) and then deletes the other set with everything in it. installFolder is a
// device path, with or without its trailing backslash.
void InstallItems(const WCHAR* installFolder, int screenWidth);

// Deletes folder with everything in it. An entry whose name begins with "." is deleted as a
// file even when it is a folder, so such a folder stays and so does every folder above it.
// Failures are not reported: whatever cannot be deleted stays.
void DeleteFolderTree(const WCHAR* folder);
