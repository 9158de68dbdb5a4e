// COM start-up of a thread: CoInitializeEx and CoUninitialize. The handheld has no COM objects;
// what a program gets is the platform's answer to the initialisation itself, kept per thread,
// and a failure the device's fault plan can inject (area "com", operation "CoInitializeEx":
// `handheld com fail CoInitializeEx ERROR`).
#pragma once

#include <ce/types.h>

extern "C" {

// The concurrency model of a thread.
#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2

// The thread was initialised before with the other model.
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106u)
// A Win32 error number as an HRESULT (FACILITY_WIN32); 0 stays S_OK.
#define HRESULT_FROM_WIN32(x) \
    ((HRESULT)(x) <= 0 ? (HRESULT)(x) : (HRESULT)(((x)&0x0000FFFF) | 0x80070000u))

// S_OK for the thread's first initialisation, S_FALSE when it was initialised already with the
// same model (each success, S_FALSE included, is balanced by one CoUninitialize),
// RPC_E_CHANGED_MODE for the other model, E_INVALIDARG for a reserved pointer or unknown flags.
// An injected fault gives its error: an HRESULT failure as it is, a Win32 error number through
// HRESULT_FROM_WIN32; the thread is then not initialised.
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
// Takes back one successful CoInitializeEx of the calling thread; nothing when there is none.
void CoUninitialize(void);

}  // extern "C"
