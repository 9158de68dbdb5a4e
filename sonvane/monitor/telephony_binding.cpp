// Loading the telephony library, binding its exports and calling through the slots.
#include "telephony_binding.h"

#include <ce/module.h>

#include <atomic>
#include <string_view>

namespace {

// Index of each called function in TELEPHONY_EXPORTS.
enum Slot : int {
    // The numbers are positions in TELEPHONY_EXPORTS. Gaps are names that must be found but are
    // not called here: 4, for instance, is GetOSMajorVersion.
    SlotNetworkInit = 0,
    SlotNetworkDeinit = 1,
    SlotDebugMode = 2,
    SlotSetNetworkEventCallback = 3,
    SlotToggleSpeakerphone = 5,
    SlotSendSMS = 6,
    SlotNetworkDropCall = 9,
    SlotNetworkAnswerCall = 10,
};

constexpr bool Names(Slot slot, std::u16string_view name) {
    return TELEPHONY_EXPORTS[slot] == name;
}
// Moving a name in the table without its number here stops the build; otherwise a call would reach
// another export through the wrong signature.
static_assert(Names(SlotNetworkInit, u"NetworkInit") &&
              Names(SlotNetworkDeinit, u"NetworkDeinit") && Names(SlotDebugMode, u"DebugMode") &&
              Names(SlotSetNetworkEventCallback, u"SetNetworkEventCallback") &&
              Names(SlotToggleSpeakerphone, u"ToggleSpeakerphone") &&
              Names(SlotSendSMS, u"SendSMS") && Names(SlotNetworkDropCall, u"NetworkDropCall") &&
              Names(SlotNetworkAnswerCall, u"NetworkAnswerCall"));

// The slots are written by the main thread at start-up and shutdown and read by the telephony
// event thread, so each is one atomic pointer.
HMODULE g_Library = nullptr;
// Static storage starts out null, so calls made before any binding already return -1.
std::atomic<FARPROC> g_Slots[TELEPHONY_EXPORT_COUNT];

void EmptySlots() {
    for (auto& slot : g_Slots) slot = nullptr;
}

// Nothing checks that Function matches the export's real parameters and result; each caller below
// must state them correctly. A null slot stays null through the cast, which is what the callers
// test.
template <typename Function>
Function SlotAs(Slot slot) {
    return reinterpret_cast<Function>(g_Slots[slot].load());
}

}  // namespace

int BindTelephony(const WCHAR* path) {
    // An earlier library goes first, so a failed second binding leaves nothing bound rather than
    // the old functions.
    ReleaseTelephony();
    HMODULE library = LoadLibraryW(path);
    if (library == nullptr) return -1;
    for (int i = 0; i < TELEPHONY_EXPORT_COUNT; ++i) {
        FARPROC function = GetProcAddressW(library, TELEPHONY_EXPORTS[i]);
        if (function == nullptr) {
            // Slots are filled as names are found: if name 10 is missing, slots 0 to 9 already
            // point into the library and must be emptied before it is unloaded.
            EmptySlots();
            FreeLibrary(library);
            return -1;
        }
        g_Slots[i] = function;
    }
    // Set only after all the names were found, so TelephonyBound() answers true only for a
    // complete table.
    g_Library = library;
    return 0;
}

void ReleaseTelephony() {
    // Emptied before the unload, so a call that begins from here on gets -1 instead of an address
    // in a library that is gone.
    EmptySlots();
    if (g_Library != nullptr) {
        FreeLibrary(g_Library);
        g_Library = nullptr;
    }
}

bool TelephonyBound() {
    return g_Library != nullptr;
}

int NetworkInit(HINSTANCE instance) {
    auto function = SlotAs<int (*)(HINSTANCE)>(SlotNetworkInit);
    return function ? function(instance) : -1;
}

int NetworkDeinit() {
    auto function = SlotAs<int (*)()>(SlotNetworkDeinit);
    return function ? function() : -1;
}

int DebugMode(int on) {
    auto function = SlotAs<int (*)(int)>(SlotDebugMode);
    return function ? function(on) : -1;
}

// The export returns nothing, so 0 says only that it was called, not that the library accepted the
// callback.
int SetNetworkEventCallback(NetworkEventCallback callback) {
    auto function = SlotAs<void (*)(NetworkEventCallback)>(SlotSetNetworkEventCallback);
    if (!function) return -1;
    function(callback);
    return 0;
}

int NetworkDropCall(DWORD flags) {
    auto function = SlotAs<int (*)(DWORD)>(SlotNetworkDropCall);
    return function ? function(flags) : -1;
}

int NetworkAnswerCall() {
    auto function = SlotAs<int (*)()>(SlotNetworkAnswerCall);
    return function ? function() : -1;
}

int SendSMS(const WCHAR* number, const WCHAR* text) {
    auto function = SlotAs<int (*)(const WCHAR*, const WCHAR*)>(SlotSendSMS);
    return function ? function(number, text) : -1;
}

int ToggleSpeakerphone() {
    auto function = SlotAs<int (*)()>(SlotToggleSpeakerphone);
    return function ? function() : -1;
}
