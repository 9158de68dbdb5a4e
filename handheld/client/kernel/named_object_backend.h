// The seam between libce's events and the device server's named kernel objects.
//
// An event created or opened with a name belongs to the device, not to the process: the
// window-client code that talks to the device server installs a backend here, and every named
// event is then created, signalled, waited on and closed through it by the server's handle for
// it. Without a backend (unit tests that run no server) named events are kept inside the
// process with the same rules (case-sensitive names, OpenEventW finds only existing ones), so
// code that uses them still works within one process.
//
// The same backend serves every other object the server keeps for a process (process handles):
// see server_object.h.
//
// A wait that mixes server objects with local ones (threads, unnamed events) asks the server
// what is signalled, takes the lowest index, and otherwise blocks in the server's wait until a
// local change writes to the thread's wake descriptor, which withdraws the server's wait; such
// a wait for all objects is refused with ERROR_NOT_SUPPORTED.
#pragma once

#include <ce/types.h>

// What a backend wait with a wake descriptor returns when the descriptor became readable and
// the server's wait was withdrawn before it granted anything.
constexpr DWORD kWaitWoken = 0xFFFFFFFE;

struct NamedObjectBackend {
    // Creates the named event, or opens the existing one and sets *alreadyExisted. Returns the
    // server's handle (never 0), or 0 with *error set.
    uint32_t (*createEvent)(const WCHAR* name, BOOL manualReset, BOOL initialState,
                            BOOL* alreadyExisted, DWORD* error);
    // Opens an existing named event; 0 with *error (ERROR_FILE_NOT_FOUND) when there is none.
    uint32_t (*openEvent)(const WCHAR* name, DWORD* error);
    BOOL (*setEvent)(uint32_t handle);
    BOOL (*resetEvent)(uint32_t handle);
    BOOL (*pulseEvent)(uint32_t handle);
    // As WaitForMultipleObjects over server handles: WAIT_OBJECT_0 + index, WAIT_TIMEOUT or
    // WAIT_FAILED. With wakeFd >= 0 the wait also ends when wakeFd becomes readable: kWaitWoken
    // then, unless the server had already granted an object (whose index is returned, the
    // object taken).
    DWORD (*wait)
    (const uint32_t* handles, DWORD count, BOOL waitAll, DWORD milliseconds, int wakeFd);
    void (*close)(uint32_t handle);
};

// Installs the backend for named events created from now on (nullptr removes it). The table
// must stay valid while it is installed.
extern "C" void ce_SetNamedObjectBackend(const NamedObjectBackend* backend);

// Called before a named event is made or opened while no backend is installed: the window
// client connects the thread to the device server when there is one, which installs the
// server's backend. So a program whose first server call makes a named event still shares it
// with the other processes; without a server the event stays inside the process.
extern "C" void ce_PrepareNamedObjectBackend(void);

// A handle of this process for an event that the device server made for it (the message event
// of a line application), waited on, signalled and closed through the installed backend; NULL
// (with the last error set) when no backend is installed.
extern "C" HANDLE ce_AdoptServerEvent(uint32_t serverHandle);
