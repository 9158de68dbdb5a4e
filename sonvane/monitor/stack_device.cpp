// The stack device "BTD0:". This handheld has no stream devices yet, so the device can never
// be opened: every operation answers 1062, as it does on a device without a Bluetooth stack.
#include "stack_device.h"

DWORD StackReadSignal(BT_ADDR, BYTE*) {
    return STACK_NOT_AVAILABLE;
}
DWORD StackAuthenticate(BT_ADDR) {
    return STACK_NOT_AVAILABLE;
}
DWORD StackPrepareConnection() {
    return STACK_NOT_AVAILABLE;
}
DWORD StackCreateConnection(BT_ADDR, WORD*) {
    return STACK_NOT_AVAILABLE;
}
DWORD StackCloseConnection(WORD) {
    return STACK_NOT_AVAILABLE;
}
DWORD StackListHandles(DWORD, WORD*, DWORD*) {
    return STACK_NOT_AVAILABLE;
}
DWORD StackListConnections(DWORD, BTD_CONNECTION*, DWORD*) {
    return STACK_NOT_AVAILABLE;
}
