// "\Windows\ossvcs.dll", the phone-services library of devices whose OS major version is 5 or
// more: its speakerphone functions, exported by ordinal (ce/wave.h), get and set the one
// speakerphone the device keeps.
#include <ce/handheld.h>
#include <ce/wave.h>

namespace {

HRESULT ResultOf(DWORD error) {
    if (error == ERROR_SUCCESS) return S_OK;
    return error == ERROR_INVALID_PARAMETER ? E_INVALIDARG : E_FAIL;
}

}  // namespace

// Ordinal 217: the current mode into *mode.
extern "C" HRESULT WINAPI ce_ordinal_217(DWORD* mode) {
    if (mode == nullptr) return E_INVALIDARG;
    return ResultOf(ce::GetSpeakerphoneMode(*mode));
}

// Ordinal 218: switches to the mode.
extern "C" HRESULT WINAPI ce_ordinal_218(DWORD mode) {
    return ResultOf(ce::SetSpeakerphoneMode(mode));
}

// The functions have the types the callers cast to.
[[maybe_unused]] constexpr PFN_GET_SPEAKERPHONE_MODE kGetHasItsType = &ce_ordinal_217;
[[maybe_unused]] constexpr PFN_SET_SPEAKERPHONE_MODE kSetHasItsType = &ce_ordinal_218;
