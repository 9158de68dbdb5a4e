// A device library with an entry point, for the tests of LoadLibraryW and FreeLibrary: its
// DllMain records every call in a file of the device ("\entry_calls.txt", one "reason" line
// each, so that the calls after the library is unmapped can be read too), and answers the
// attach with ENTRY_ATTACH_RESULT.
#include <ce/files.h>
#include <ce/module.h>

#include <cstdio>

#ifndef ENTRY_ATTACH_RESULT
#define ENTRY_ATTACH_RESULT TRUE
#endif

extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE module,
                                                                      DWORD reason, LPVOID) {
    // Binary: the test reads the calls back on the host, byte for byte.
    FILE* calls = _wfopen(u"\\entry_calls.txt", u"ab");
    if (calls != nullptr) {
        // The module handle is checked against the one LoadLibraryW gave: the same handle.
        std::fprintf(calls, "%u %p\n", static_cast<unsigned>(reason), static_cast<void*>(module));
        std::fclose(calls);
    }
    return reason == DLL_PROCESS_ATTACH ? ENTRY_ATTACH_RESULT : TRUE;
}
