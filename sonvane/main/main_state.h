// The process-wide state of `main`: the instance, the grid window, the scale factors, the two
// file paths, the settings record, the menu document buffer the grid library reads in place,
// and the flags the item commands keep. Everything lives in static storage, zero at start
// (apart from the scale factors, which start at 1), as on the handheld.
#pragma once

#include "install_folder.h"
#include "messages.h"
#include "settings_record.h"
#include "shell_document.h"
#include "string_table.h"

#include <ce/types.h>

struct MainState {
    HINSTANCE instance{};            // given to the program entry; owns resources and classes
    HWND mainWindow{};               // the grid window; owns every message box
    int SFx = 1;                     // horizontal scale factor
    int SFy = 1;                     // vertical scale factor
    WCHAR settingsPath[MAX_PATH]{};  // install folder + "config.dat"
    WCHAR shellPath[MAX_PATH]{};     // install folder + "shell.dat"
    SettingsRecord settings{};       // loaded once at start, saved after every change and at exit
    ShellDocument shell{};           // the menu document; the grid library keeps a pointer to it
    bool appActive{};                // start-up is complete: focus gains talk to the monitor
    bool stereoState{};              // last stereo state the monitor reported
    bool monoState{};                // last mono state the monitor reported
};

extern MainState g_Main;
extern InstallFolder g_InstallFolder;
extern CStrings g_Strings;
extern MonitorMessages g_MonitorMessages;

// The static initialisation of the process, in its fixed order: the install folder, the
// string table from the install folder, then the registered message numbers. The program runs
// it before its entry function; tests run it once their device exists.
void InitMainStatics();

// Saves the settings record to the settings path (SaveConfig's result). RestoreDefaults is an
// item, not a setting: its byte goes into the file as 0 whatever a loaded file held there.
int SaveMainSettings();

// Puts the process state back to what it is at process start (zero, scale factors 1). Tests
// use it between cases; the program never needs it.
void ResetMainState();

// The product key under HKEY_LOCAL_MACHINE, and the names `main` is known by.
inline constexpr WCHAR MAIN_PROGRAM_FILE[] = u"main.exe";
inline constexpr WCHAR ZURO_LIBRARY_FILE[] = u"zuro.dll";
inline constexpr WCHAR TODAY_KEY_LABEL[] = u"Sonvane";
