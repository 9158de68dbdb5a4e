// Kernel objects of one process and their handles: the base every waitable or closable
// object derives from, the handle table behind CloseHandle, and the one lock and condition
// that all waits use.
//
// Other parts of libce (device files, processes) make their own objects closable with
// CloseHandle and waitable with WaitForSingleObject by deriving from Object and calling
// Insert. State that waits look at changes only under KernelLock(), followed by Wake().
//
// Nothing polls. A wait on objects of this process blocks on one condition; a wait on objects
// of the device server blocks on the thread's server connection; a wait that mixes both
// blocks on the connection and on the thread's wake descriptor, which Wake() writes to.
#pragma once

#include <ce/types.h>

#include <memory>
#include <mutex>
#include <vector>

#include "named_object_backend.h"

namespace ce::kernel {

struct Waiter;

class Object {
  public:
    virtual ~Object() = default;
    // Under KernelLock: whether a wait on the object would be satisfied now.
    virtual bool IsSignalled() const { return false; }
    // Under KernelLock: a wait was satisfied by this object (an auto-reset event resets).
    virtual void Acquire() {}
    // Objects kept by the device server (named events with a backend) are waited on there:
    // the backend and the server's handle, or nullptr for objects of this process.
    virtual const NamedObjectBackend* Backend() const { return nullptr; }
    virtual uint32_t RemoteHandle() const { return 0; }
    // CloseHandle took the object's handle out of the table (outside every lock). The object
    // lives on while another thread still uses it; a stream device ends its waits here.
    virtual void Closed() {}

    // Under KernelLock: the threads waiting on this object now.
    std::vector<Waiter*> waiters;
};

// A thread blocked in a wait; a pulse grants it directly by setting result.
struct Waiter {
    std::vector<Object*> objects;
    bool waitAll = false;
    long result = -1;  // index of the satisfying object, -1 while waiting
    // A thread that also waits on the device server blocks on its connection, not on the
    // condition: Wake() writes to this descriptor (an eventfd) instead. -1 for other waits.
    int wakeFd = -1;
};

std::mutex& KernelLock();
// Wakes every waiter to look at the objects again; call with KernelLock held, after a state
// change.
void Wake();

// Adds an object to the handle table; the handle keeps it alive until CloseHandle.
HANDLE Insert(std::shared_ptr<Object> object);
// The object of a handle, or nullptr (with ERROR_INVALID_HANDLE set) for an unknown handle.
std::shared_ptr<Object> Find(HANDLE handle);

// Under KernelLock: whether the waiter could be satisfied by `object` becoming signalled now
// (every other object of a wait-all is signalled), and if so grants it.
bool GrantIfPossible(Waiter& waiter, Object* object);

}  // namespace ce::kernel
