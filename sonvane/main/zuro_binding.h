// The binding of the grid library "zuro.dll": it is loaded by file name from the install folder
// at run time and its seven entry points are looked up by their exported names. Every call goes
// through the table and first tests its slot: an empty slot makes the call a no-operation that
// returns 0 (a null window for Zuro_CreateWND), so `main` still runs without the library.
#pragma once

#include "shell_document.h"
#include "zuro_host.h"

#include <ce/module.h>
#include <ce/types.h>

// The exported entry points as `main` calls them.
typedef ZuroCallback (*ZuroRegisterCallbackFn)(ZuroCallback callback);
typedef int (*ZuroSetRegistryPathFn)(const WCHAR* key);
typedef ShellDocument* (*ZuroCreateShellFn)(ShellDocument* document);
typedef HWND (*ZuroCreateWNDFn)(HINSTANCE instance, const WCHAR* className, const WCHAR* title);
typedef int (*ZuroLoopFn)(void);
typedef int (*ZuroDestroyFn)(void);
typedef int (*ZuroSetScaleFactorFn)(int sfx, int sfy);

// The seven slots in their lookup order, then the library handle.
struct ZuroBinding {
    ZuroRegisterCallbackFn registerCallback;  // "Zuro_RegisterCallback"
    ZuroSetRegistryPathFn setRegistryPath;    // "Zuro_SetRegistryPath"
    ZuroCreateShellFn createShell;            // "Zuro_CreateShell"
    ZuroCreateWNDFn createWnd;                // "Zuro_CreateWND"
    ZuroLoopFn loop;                          // "Zuro_Loop"
    ZuroDestroyFn destroy;                    // "Zuro_Destroy"
    ZuroSetScaleFactorFn setScaleFactor;      // "Zuro_SetScaleFactor"
    HMODULE library;
};

extern ZuroBinding g_ZuroBinding;

// Loads the library at path and fills every slot: 0 when all seven entry points were found.
// -1 when the library cannot be loaded or a name is missing; the library is then freed and
// every slot and the handle are empty.
int BindZuro(ZuroBinding* binding, const WCHAR* path);
// Frees the library and clears every slot and the handle.
void UnbindZuro(ZuroBinding* binding);

// Calls through the slots; each is a no-operation returning 0 (or null) when its slot is empty.
ZuroCallback CallZuroRegisterCallback(const ZuroBinding* binding, ZuroCallback callback);
int CallZuroSetRegistryPath(const ZuroBinding* binding, const WCHAR* key);
ShellDocument* CallZuroCreateShell(const ZuroBinding* binding, ShellDocument* document);
HWND CallZuroCreateWND(const ZuroBinding* binding, HINSTANCE instance, const WCHAR* className,
                       const WCHAR* title);
int CallZuroLoop(const ZuroBinding* binding);
int CallZuroDestroy(const ZuroBinding* binding);
int CallZuroSetScaleFactor(const ZuroBinding* binding, int sfx, int sfy);
