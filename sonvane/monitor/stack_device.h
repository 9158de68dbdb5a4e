// The Bluetooth stack device "BTD0:" as the monitor uses it: one handle per process, opened on
// first use (under a lock, since the watchers and the main thread may all make their first call
// at once) and kept open; each operation is one control call with a 32-byte block. Every
// operation returns 0 or the platform's error code, and 1062 without calling the stack when the
// device cannot be opened (the next operation tries to open it again).
#pragma once

#include <ce/bluetooth.h>
#include <ce/types.h>

// The device could not be opened.
inline constexpr DWORD STACK_NOT_AVAILABLE = 1062;

DWORD StackReadSignal(BT_ADDR address, BYTE* signal);            // code 59
DWORD StackAuthenticate(BT_ADDR address);                        // code 21
DWORD StackPrepareConnection();                                  // code 45
DWORD StackCreateConnection(BT_ADDR address, WORD* connection);  // code 49
DWORD StackCloseConnection(WORD connection);                     // code 51
// Code 41: up to room handles; count receives how many connections there are.
DWORD StackListHandles(DWORD room, WORD* handles, DWORD* count);
// Code 52: up to room entries; 122 with count above room when the room is too small.
DWORD StackListConnections(DWORD room, BTD_CONNECTION* entries, DWORD* count);

// Closes the device and forgets it, so the next operation opens it again. The monitor keeps
// its handle for its whole life; tests that move to another device use this.
void CloseStackDevice();
