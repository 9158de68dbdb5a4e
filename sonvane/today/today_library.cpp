// The library file of the Today item "Sonvane.dll": the static initialisation that runs when
// the Today screen loads it (before DllMain), DllMain, and the entry point InitializeCustomItem,
// exported by name and as ordinal 240 (the symbol ce_ordinal_240, see ce/module.h).
#include "item_attach.h"
#include "item_window.h"
#include "today_state.h"

#include <ce/module.h>
#include <ce/today.h>

#include <type_traits>

#define TODAY_EXPORT __attribute__((visibility("default")))

namespace {

struct TodayStatics {
    TodayStatics() { InitTodayStatics(); }
};
const TodayStatics g_TodayStatics;

}  // namespace

extern "C" {

TODAY_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    return TodayDllMain(module, reason);
}

TODAY_EXPORT HWND WINAPI ce_ordinal_240(TODAYLISTITEM* item, HWND parent) {
    return InitializeCustomItem(item, parent);
}

}  // extern "C"

static_assert(TODAY_ORDINAL_INITIALIZE_ITEM == 240);
static_assert(std::is_same_v<decltype(&ce_ordinal_240), PFNCUSTOMINITIALIZEITEM>);
