// CoInitializeEx and CoUninitialize: the thread's initialisation count and model, after asking
// the device's fault plan whether this initialisation is to fail.
#include "server_link/injected_fault.h"

#include <ce/com.h>

namespace {

// What the calling thread has been given: successful initialisations not yet taken back, and
// the model of the first one.
struct ComThread {
    int initialisations = 0;
    DWORD model = COINIT_MULTITHREADED;
};
thread_local ComThread t_com;

constexpr DWORD kKnownFlags = COINIT_APARTMENTTHREADED;

HRESULT InjectedFailure(uint32_t error) {
    const auto value = static_cast<HRESULT>(error);
    return value < 0 ? value : HRESULT_FROM_WIN32(error);
}

}  // namespace

extern "C" HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit) {
    if (reserved != nullptr || (coInit & ~kKnownFlags) != 0) return E_INVALIDARG;
    if (uint32_t error = ce::TakeInjectedFault("com", "CoInitializeEx"))
        return InjectedFailure(error);
    const DWORD model = coInit & COINIT_APARTMENTTHREADED;
    if (t_com.initialisations > 0 && t_com.model != model) return RPC_E_CHANGED_MODE;
    if (t_com.initialisations++ > 0) return S_FALSE;
    t_com.model = model;
    return S_OK;
}

extern "C" void CoUninitialize(void) {
    if (t_com.initialisations > 0) --t_com.initialisations;
}
