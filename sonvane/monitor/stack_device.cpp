// The stack device "BTD0:": opened once, then one control call with a 32-byte block for each
// operation.
#include "stack_device.h"

#include <ce/files.h>
#include <ce/threads.h>

#include <atomic>
#include <cstring>

namespace {

// The handle is opened under a lock so that two threads making their first call together open
// the device once; afterwards it is only read.
std::atomic<HANDLE> g_Device{INVALID_HANDLE_VALUE};

// A local static's initialiser runs once even when several threads arrive together, so the section
// is initialised before anyone enters it. It is never deleted, so the reference stays good until
// the process ends.
CRITICAL_SECTION& OpenLock() {
    static CRITICAL_SECTION* lock = [] {
        auto* section = new CRITICAL_SECTION;
        InitializeCriticalSection(section);
        return section;
    }();
    return *lock;
}

HANDLE StackDevice() {
    HANDLE device = g_Device.load();
    if (device != INVALID_HANDLE_VALUE) return device;
    EnterCriticalSection(&OpenLock());
    // Looked up again under the lock: a thread that waited here while another one opened the
    // device now finds that handle instead of opening a second one.
    device = g_Device.load();
    if (device == INVALID_HANDLE_VALUE) {
        device =
            CreateFileW(BTD_DEVICE_NAME, GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        // A failed open stores INVALID_HANDLE_VALUE, which is also the mark for "not opened", so
        // the next operation tries again.
        g_Device = device;
    }
    LeaveCriticalSection(&OpenLock());
    return device;
}

// The block goes in as the input buffer and no output buffer is given; callers read their results
// from the same block afterwards, which is why it is taken by reference.
DWORD Control(DWORD code, BTD_BLOCK& block) {
    HANDLE device = StackDevice();
    if (device == INVALID_HANDLE_VALUE) return STACK_NOT_AVAILABLE;
    DWORD returned = 0;
    if (DeviceIoControl(device, code, &block, sizeof(block), nullptr, 0, &returned, nullptr)) {
        return ERROR_SUCCESS;
    }
    const DWORD error = GetLastError();
    // Callers take 0 as success, so a failed call that left no error code is reported as
    // ERROR_GEN_FAILURE.
    return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
}

// Clearing all the bytes means that fields an operation does not set reach the device as zero, not
// as leftovers of the thread's stack.
BTD_BLOCK Block() {
    BTD_BLOCK block;
    std::memset(&block, 0, sizeof(block));
    return block;
}

}  // namespace

DWORD StackReadSignal(BT_ADDR address, BYTE* signal) {
    BTD_BLOCK block = Block();
    block.device.address = address;
    const DWORD result = Control(IOCTL_BTD_READ_SIGNAL, block);
    *signal = block.device.out.signal;
    return result;
}

DWORD StackAuthenticate(BT_ADDR address) {
    BTD_BLOCK block = Block();
    block.device.address = address;
    return Control(IOCTL_BTD_AUTHENTICATE, block);
}

DWORD StackPrepareConnection() {
    BTD_BLOCK block = Block();
    return Control(IOCTL_BTD_PREPARE_CONNECTION, block);
}

DWORD StackCreateConnection(BT_ADDR address, WORD* connection) {
    BTD_BLOCK block = Block();
    block.device.address = address;
    const DWORD result = Control(IOCTL_BTD_CREATE_CONNECTION, block);
    *connection = block.device.out.connection;
    return result;
}

DWORD StackCloseConnection(WORD connection) {
    BTD_BLOCK block = Block();
    block.close.connection = connection;
    return Control(IOCTL_BTD_CLOSE_CONNECTION, block);
}

// The block carries only a pointer to the caller's array, so handles must have space for room
// elements, counted in handles and not in bytes.
DWORD StackListHandles(DWORD room, WORD* handles, DWORD* count) {
    BTD_BLOCK block = Block();
    block.list.capacity = room;
    block.list.array = handles;
    const DWORD result = Control(IOCTL_BTD_LIST_CONNECTION_HANDLES, block);
    *count = block.listed.count;
    return result;
}

DWORD StackListConnections(DWORD room, BTD_CONNECTION* entries, DWORD* count) {
    BTD_BLOCK block = Block();
    block.list.capacity = room;
    block.list.array = entries;
    const DWORD result = Control(IOCTL_BTD_LIST_CONNECTIONS, block);
    *count = block.listed.count;
    return result;
}

void CloseStackDevice() {
    EnterCriticalSection(&OpenLock());
    // The exchange puts the "not opened" mark back before the handle is closed, so a second call
    // finds nothing to close.
    HANDLE device = g_Device.exchange(INVALID_HANDLE_VALUE);
    if (device != INVALID_HANDLE_VALUE) CloseHandle(device);
    LeaveCriticalSection(&OpenLock());
}
