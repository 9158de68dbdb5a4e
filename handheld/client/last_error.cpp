// The calling thread's last error number (GetLastError / SetLastError).
#include <ce/types.h>

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

extern "C" DWORD GetLastError(void) {
    return t_lastError;
}

extern "C" void SetLastError(DWORD error) {
    t_lastError = error;
}
