// Threads and the kernel objects of one process: threads, events, critical sections, waits,
// interlocked operations and Sleep.
//
// Thread and event handles are closed with CloseHandle. A thread handle is signalled when the
// thread ends. Unnamed events belong to the process; named events are the device's kernel
// objects, shared between processes through the device server (names compare with case).
#pragma once

#include <ce/types.h>

#ifndef CE_SECURITY_ATTRIBUTES_DECLARED
#define CE_SECURITY_ATTRIBUTES_DECLARED
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
#endif

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_FAILED 0xFFFFFFFF
#define MAXIMUM_WAIT_OBJECTS 64
#define STILL_ACTIVE 259L

#define CREATE_SUSPENDED 0x00000004

#define EVENT_ALL_ACCESS 0x001F0003
#define EVENT_MODIFY_STATE 0x0002
#define SYNCHRONIZE 0x00100000

// Thread priorities of the handheld (0 is the highest, 7 the lowest).
#define THREAD_PRIORITY_TIME_CRITICAL 0
#define THREAD_PRIORITY_HIGHEST 1
#define THREAD_PRIORITY_ABOVE_NORMAL 2
#define THREAD_PRIORITY_NORMAL 3
#define THREAD_PRIORITY_BELOW_NORMAL 4
#define THREAD_PRIORITY_LOWEST 5
#define THREAD_PRIORITY_ABOVE_IDLE 6
#define THREAD_PRIORITY_IDLE 7
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

// A recursive lock. Its contents belong to the platform.
struct CRITICAL_SECTION {
    alignas(16) unsigned char opaque[64];
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

extern "C" {

// ---- threads ----------------------------------------------------------------------------------
// stackSize is ignored. CREATE_SUSPENDED holds the thread until ResumeThread.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, DWORD stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
void ExitThread(DWORD exitCode);
// Ends the whole process at once with the exit code: its other threads end with it, and the
// program's static storage is not torn down while they may still use it (as returning from
// WinMain would do). Standard streams are flushed first.
void ExitProcess(UINT exitCode);
DWORD ResumeThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);  // STILL_ACTIVE while it runs
HANDLE GetCurrentThread(void);  // a pseudo handle meaning "the calling thread"
DWORD GetCurrentThreadId(void);
DWORD GetCurrentProcessId(void);
// Priorities are recorded and reported; they do not change scheduling on the simulator.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
void Sleep(DWORD milliseconds);
BOOL CloseHandle(HANDLE object);

// ---- critical sections --------------------------------------------------------------------------
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);  // may be entered again by its owner
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

// ---- events -------------------------------------------------------------------------------------
// With a name, an existing event of that name is opened (GetLastError ERROR_ALREADY_EXISTS);
// NULL or an empty name makes an unnamed event.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                    LPCWSTR name);
// Opens an existing named event; NULL with ERROR_FILE_NOT_FOUND when there is none.
HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Releases the threads waiting at this moment (all of them for a manual-reset event, one for
// an auto-reset event) and leaves the event non-signalled.
BOOL PulseEvent(HANDLE event);

// ---- waits --------------------------------------------------------------------------------------
// WAIT_OBJECT_0 (+ index), WAIT_TIMEOUT, or WAIT_FAILED with GetLastError.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);

// ---- interlocked operations ---------------------------------------------------------------------
LONG InterlockedIncrement(LONG volatile* value);
LONG InterlockedDecrement(LONG volatile* value);
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value);

}  // extern "C"
