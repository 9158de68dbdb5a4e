// Loading "zuro.dll" and calling through its entry points.
#include "zuro_binding.h"

#include <cstring>

// The process-wide table that the functions below fill, read and clear through the pointer they
// are given. BindZuro loads the library and looks up the entry points, the CallZuro functions
// forward through the slots, and UnbindZuro frees the library. As a global it starts zeroed, so
// calls made before BindZuro find empty slots.
ZuroBinding g_ZuroBinding;

namespace {

template <class Fn>
bool Lookup(HMODULE library, const WCHAR* name, Fn* slot) {
    FARPROC proc = GetProcAddressW(library, name);
    *slot = reinterpret_cast<Fn>(proc);
    return proc != nullptr;
}

}  // namespace

int BindZuro(ZuroBinding* binding, const WCHAR* path) {
    // Clears without freeing, so a table that is already bound must go through UnbindZuro first or
    // its handle is lost.
    std::memset(binding, 0, sizeof(*binding));
    binding->library = LoadLibraryW(path);
    if (binding->library == nullptr) return -1;
    HMODULE library = binding->library;
    // The chain stops at the first missing name. If "Zuro_Loop" is absent, four slots are filled
    // and the last two names are never looked up; UnbindZuro then clears those four.
    bool complete = Lookup(library, u"Zuro_RegisterCallback", &binding->registerCallback) &&
                    Lookup(library, u"Zuro_SetRegistryPath", &binding->setRegistryPath) &&
                    Lookup(library, u"Zuro_CreateShell", &binding->createShell) &&
                    Lookup(library, u"Zuro_CreateWND", &binding->createWnd) &&
                    Lookup(library, u"Zuro_Loop", &binding->loop) &&
                    Lookup(library, u"Zuro_Destroy", &binding->destroy) &&
                    Lookup(library, u"Zuro_SetScaleFactor", &binding->setScaleFactor);
    if (!complete) {
        UnbindZuro(binding);
        return -1;
    }
    return 0;
}

void UnbindZuro(ZuroBinding* binding) {
    // Must come before the memset, which wipes the handle. The null test lets an unbound table
    // pass through.
    if (binding->library != nullptr) FreeLibrary(binding->library);
    std::memset(binding, 0, sizeof(*binding));
}

ZuroCallback CallZuroRegisterCallback(const ZuroBinding* binding, ZuroCallback callback) {
    return binding->registerCallback ? binding->registerCallback(callback) : nullptr;
}

int CallZuroSetRegistryPath(const ZuroBinding* binding, const WCHAR* key) {
    return binding->setRegistryPath ? binding->setRegistryPath(key) : 0;
}

ShellDocument* CallZuroCreateShell(const ZuroBinding* binding, ShellDocument* document) {
    return binding->createShell ? binding->createShell(document) : nullptr;
}

HWND CallZuroCreateWND(const ZuroBinding* binding, HINSTANCE instance, const WCHAR* className,
                       const WCHAR* title) {
    return binding->createWnd ? binding->createWnd(instance, className, title) : nullptr;
}

int CallZuroLoop(const ZuroBinding* binding) {
    return binding->loop ? binding->loop() : 0;
}

int CallZuroDestroy(const ZuroBinding* binding) {
    return binding->destroy ? binding->destroy() : 0;
}

int CallZuroSetScaleFactor(const ZuroBinding* binding, int sfx, int sfy) {
    return binding->setScaleFactor ? binding->setScaleFactor(sfx, sfy) : 0;
}
