// A phone-services library of the speakerphone tests that has the mode getter (ordinal 217) but
// not the setter (218): the current mode is always "on".
#include <ce/wave.h>

extern "C" __attribute__((visibility("default"))) HRESULT WINAPI ce_ordinal_217(DWORD* mode) {
    if (mode == nullptr) return E_INVALIDARG;
    *mode = SPEAKERPHONE_ON;
    return S_OK;
}
