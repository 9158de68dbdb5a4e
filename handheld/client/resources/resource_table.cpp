// The registry of program resource tables: which module registered which table, and the
// lookups by instance handle that menus, icons, strings, data blocks, drop-downs, menu bar
// records, accelerator tables and dialog templates go through.
//
// A table is registered from a static initializer of the module that holds it, so the module
// is found from the table's address (dladdr) rather than passed in. The instance handle of a
// module is the value GetModuleHandleW/LoadLibraryW give for it: the dlopen handle of the
// program (dlopen(NULL)) or of the library. It is worked out on first lookup, not during the
// registration, because a library's initializers run while it is still being loaded.
#include "resources/resource_table.h"

#include <ce/module.h>
#include <ce/resource.h>
#include <ce/wstring.h>

#include <dlfcn.h>
#include <link.h>

#include <mutex>
#include <vector>

namespace {

struct Registration {
    const CE_RESOURCE_TABLE* table = nullptr;
    const link_map* module = nullptr;  // the loaded object holding the table
    void* instance = nullptr;          // its handle, once worked out
};

std::mutex g_lock;

std::vector<Registration>& Registrations() {
    static std::vector<Registration> registrations;
    return registrations;
}

void* ProgramHandle() {
    static void* const handle = dlopen(nullptr, RTLD_NOW);
    return handle;
}

const link_map* ProgramMap() {
    static const link_map* const map = [] {
        link_map* found = nullptr;
        if (ProgramHandle() == nullptr || dlinfo(ProgramHandle(), RTLD_DI_LINKMAP, &found) != 0)
            return static_cast<link_map*>(nullptr);
        return found;
    }();
    return map;
}

const link_map* ModuleOf(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
        return nullptr;
    return map;
}

void* InstanceOf(Registration& registration) {
    if (registration.instance != nullptr) return registration.instance;
    if (registration.module == ProgramMap()) {
        registration.instance = ProgramHandle();
    } else if (registration.module->l_name != nullptr && registration.module->l_name[0] != 0) {
        // The handle of an object already loaded is the same one LoadLibraryW holds; the
        // reference taken here is given back at once.
        void* handle = dlopen(registration.module->l_name, RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) {
            registration.instance = handle;
            dlclose(handle);
        }
    }
    return registration.instance;
}

}  // namespace

extern "C" BOOL CeRegisterResourceTable(const CE_RESOURCE_TABLE* table) {
    if (table == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const link_map* module = ModuleOf(table);
    if (module == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    std::lock_guard lock(g_lock);
    for (Registration& r : Registrations()) {
        if (r.module == module) {
            r.table = table;
            return TRUE;
        }
    }
    Registrations().push_back({table, module, nullptr});
    return TRUE;
}

extern "C" void CeUnregisterResourceTable(const CE_RESOURCE_TABLE* table) {
    std::lock_guard lock(g_lock);
    auto& all = Registrations();
    std::erase_if(all, [table](const Registration& r) { return r.table == table; });
}

extern "C" const CE_RESOURCE_TABLE* CeGetResourceTable(HINSTANCE instance) {
    void* wanted = instance != nullptr ? static_cast<void*>(instance) : ProgramHandle();
    std::lock_guard lock(g_lock);
    for (Registration& r : Registrations()) {
        if (InstanceOf(r) == wanted) return r.table;
    }
    return nullptr;
}

namespace {

// The first entry of one list of the module's table that `matches`, or NULL with
// ERROR_RESOURCE_NAME_NOT_FOUND.
template <typename Entry, typename Matches>
const Entry* FindEntry(HINSTANCE instance, const Entry* CE_RESOURCE_TABLE::*list,
                       UINT CE_RESOURCE_TABLE::*count, Matches matches) {
    const CE_RESOURCE_TABLE* table = CeGetResourceTable(instance);
    if (table != nullptr && table->*list != nullptr) {
        for (UINT i = 0; i < table->*count; ++i) {
            if (matches((table->*list)[i])) return &(table->*list)[i];
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

template <typename Entry>
const Entry* FindById(HINSTANCE instance, const Entry* CE_RESOURCE_TABLE::*list,
                      UINT CE_RESOURCE_TABLE::*count, UINT id) {
    return FindEntry(instance, list, count, [id](const Entry& e) { return e.id == id; });
}

}  // namespace

extern "C" const CE_MENU_RESOURCE* CeFindMenuResource(HINSTANCE instance, UINT id) {
    return FindById(instance, &CE_RESOURCE_TABLE::menus, &CE_RESOURCE_TABLE::menuCount, id);
}

extern "C" const CE_POPUP_RESOURCE* CeFindPopupResource(HINSTANCE instance, UINT menuId,
                                                        UINT position) {
    return FindEntry(
        instance, &CE_RESOURCE_TABLE::popups, &CE_RESOURCE_TABLE::popupCount,
        [&](const CE_POPUP_RESOURCE& p) { return p.menuId == menuId && p.position == position; });
}

extern "C" const CE_MENUBAR_RESOURCE* CeFindMenuBarResource(HINSTANCE instance, UINT id) {
    return FindById(instance, &CE_RESOURCE_TABLE::menuBars, &CE_RESOURCE_TABLE::menuBarCount, id);
}

extern "C" const CE_ACCELERATOR_TABLE* CeFindAcceleratorTable(HINSTANCE instance, UINT id) {
    return FindById(instance, &CE_RESOURCE_TABLE::accelerators,
                    &CE_RESOURCE_TABLE::acceleratorCount, id);
}

extern "C" const CE_DIALOG_RESOURCE* CeFindDialogResource(HINSTANCE instance, UINT id) {
    return FindById(instance, &CE_RESOURCE_TABLE::dialogs, &CE_RESOURCE_TABLE::dialogCount, id);
}

namespace {

// Resource names are either MAKEINTRESOURCE ids or text compared without case.
bool SameName(LPCWSTR a, LPCWSTR b) {
    if (a == nullptr || b == nullptr) return false;
    if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b)) return a == b;
    return ce::EqualsIgnoreCase(std::u16string_view(a), std::u16string_view(b));
}

}  // namespace

extern "C" const CE_DATA_RESOURCE* CeFindDataResource(HINSTANCE instance, LPCWSTR type,
                                                      LPCWSTR name) {
    const CE_RESOURCE_TABLE* table = CeGetResourceTable(instance);
    bool typeSeen = false;
    if (table != nullptr && table->data != nullptr) {
        for (UINT i = 0; i < table->dataCount; ++i) {
            const CE_DATA_RESOURCE& entry = table->data[i];
            if (!SameName(entry.type, type)) continue;
            typeSeen = true;
            if (SameName(entry.name, name)) return &entry;
        }
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

extern "C" int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const CE_RESOURCE_TABLE* table = CeGetResourceTable(instance);
    const CE_STRING_RESOURCE* found = nullptr;
    if (table != nullptr && table->strings != nullptr) {
        for (UINT i = 0; i < table->stringCount && found == nullptr; ++i) {
            if (table->strings[i].id == id && table->strings[i].text != nullptr)
                found = &table->strings[i];
        }
    }
    if (found == nullptr) {
        if (bufferMax > 0) buffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    std::u16string_view text(found->text);
    if (bufferMax == 0) {
        *reinterpret_cast<LPCWSTR*>(buffer) = found->text;
        return static_cast<int>(text.size());
    }
    size_t copied = std::min(text.size(), static_cast<size_t>(bufferMax - 1));
    text.copy(buffer, copied);
    buffer[copied] = 0;
    return static_cast<int>(copied);
}

namespace ce::resources {

const CE_ICON_RESOURCE* FindIconResource(HINSTANCE instance, UINT id) {
    return FindById(instance, &CE_RESOURCE_TABLE::icons, &CE_RESOURCE_TABLE::iconCount, id);
}

}  // namespace ce::resources
