// The thread notices of loaded libraries, for the thread code of libce.
#pragma once

#include <ce/types.h>

namespace ce::module {
// Calls DllMain of every loaded library that has one with DLL_THREAD_ATTACH or
// DLL_THREAD_DETACH, on the calling thread. Threads made by CreateThread call it when they start
// and when they end.
void NotifyLibrariesOfThread(DWORD reason);
}  // namespace ce::module
