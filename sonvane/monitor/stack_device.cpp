// The stack device "BTD0:". This handheld has no stream devices yet, so the device can never
// be opened: every operation answers 1062, as it does on a device without a Bluetooth stack.
#include "stack_device.h"

DWORD StackReadSignal(uint64_t, BYTE*) {
    return STACK_NOT_AVAILABLE;
}
DWORD StackAuthenticate(uint64_t) {
    return STACK_NOT_AVAILABLE;
}
DWORD StackPrepareConnection() {
    return STACK_NOT_AVAILABLE;
}
DWORD StackCreateConnection(uint64_t, WORD*) {
    return STACK_NOT_AVAILABLE;
}
DWORD StackCloseConnection(WORD) {
    return STACK_NOT_AVAILABLE;
}
DWORD StackListHandles(DWORD, WORD*, DWORD*) {
    return STACK_NOT_AVAILABLE;
}
DWORD StackListConnections(DWORD, StackConnection*, DWORD*) {
    return STACK_NOT_AVAILABLE;
}
