// Starting a program through the platform shell, and the wait cursor: small platform actions
// that `main`, the monitor and the Today item all perform.
#pragma once

#include <ce/types.h>

// Starts program with arguments through the shell: no verb, no window, no folder, show command
// SW_SHOW. True when the shell started it; the program is not waited for.
bool RunProgram(const WCHAR* program, const WCHAR* arguments);

// On: the wait cursor loaded for instance, shown. Off: no cursor, hidden. Not counted: one off
// undoes any number of ons.
void ShowWaitCursor(HINSTANCE instance, bool on);

// The web browser the help pages and the maker's web page open in.
inline constexpr WCHAR BROWSER_PROGRAM[] = u"iexplore.exe";
