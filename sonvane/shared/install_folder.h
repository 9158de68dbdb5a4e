// The install folder and the folder of the running program, and the joining of file names to
// them. Every file of the system lives in the install folder, whose path the installation
// writes to the registry value "InstallPath" of the product key.
#pragma once

#include <ce/types.h>

// One per process, in static storage. Both folders are zero until InitInstallFolder runs.
struct InstallFolder {
    WCHAR moduleFolder[MAX_PATH];   // folder of the program file, ending with a backslash
    WCHAR installFolder[MAX_PATH];  // "InstallPath", without a trailing backslash; empty until
                                    // the first path request reads it
};

// Clears both folders and sets the module folder from GetModuleFileNameW(NULL), cut right after
// its last backslash. Runs during static initialisation, before the string table is loaded.
void InitInstallFolder(InstallFolder* holder);

// Joins the install folder, `folder` and `name`:
//   install folder, then "\" + folder when folder is not empty, then "\" + name when the result
//   so far is not empty. With ("", "") the result is the install folder with a trailing
//   backslash. Without an "InstallPath" value an empty folder gives an empty result, and a
//   non-empty one a path in the root folder ("\Items\tvf.jpg").
// The install folder is read from HKEY_LOCAL_MACHINE `key` (created when missing) on the first
// request that finds it empty. Results longer than 259 characters are cut.
//
// The returned buffer belongs to the calling thread and stays valid until that thread's next
// call: the monitor builds paths on its main thread and on its watcher threads at the same
// time, so one shared buffer per process would be overwritten under a caller's feet. The lazy
// read of the install folder is guarded for the same reason.
const WCHAR* MakeInstallPath(InstallFolder* holder, const WCHAR* key, const WCHAR* folder,
                             const WCHAR* name);

// Joins the module folder, `folder`, "\" and `name`, reading nothing from the registry. With
// an empty folder the result holds two backslashes before the name, which the platform takes
// as one. The returned buffer belongs to the calling thread, like MakeInstallPath's (a
// separate one).
const WCHAR* MakeModulePath(InstallFolder* holder, const WCHAR* folder, const WCHAR* name);
