// The names `main`, the monitor and the Today item share for the install folder: the registry
// value that holds its path and the two files they all read there.
#pragma once

#include <ce/types.h>

// The value of the product key that holds the install folder.
inline constexpr WCHAR INSTALL_PATH_VALUE[] = u"InstallPath";
// The settings record, written by `main` (settings_record.h).
inline constexpr WCHAR SETTINGS_FILE[] = u"config.dat";
// The menu document, written by the monitor (shell_document.h).
inline constexpr WCHAR SHELL_FILE[] = u"shell.dat";
