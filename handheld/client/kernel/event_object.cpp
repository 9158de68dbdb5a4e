// Events: unnamed events of the process, and named events kept by the device server through
// the named-object backend (or inside the process when there is none).
#include <ce/threads.h>

#include <map>
#include <string>

#include "kernel/kernel_object.h"
#include "kernel/named_object_backend.h"
#include "kernel/server_object.h"

namespace ce::kernel {
namespace {

// Implements events as two kinds of object behind a handle: LocalEvent keeps its state in the
// process, while RemoteEvent carries a handle of the named-object backend. Named calls go to the
// backend when one is installed and otherwise look in g_names, while unnamed events are local
// either way. Setting, resetting and pulsing share Apply, which resolves the handle and runs the
// local action or the backend's function. KernelLock guards a local event's state, and g_namesLock
// guards the name table.
class LocalEvent : public Object {
  public:
    LocalEvent(bool manualReset, bool signalled)
        : manualReset_(manualReset), signalled_(signalled) {}

    // Reads the flag without locking, so the caller must hold KernelLock, as Pulse does around
    // GrantIfPossible.
    bool IsSignalled() const override { return signalled_; }
    void Acquire() override {
        // An auto-reset event is used up by the wait it satisfies; a manual-reset one stays
        // signalled for the next.
        if (!manualReset_) signalled_ = false;
    }

    // Signals are not counted: setting an event that is already signalled changes nothing, so two
    // calls before a wait leave one signal.
    void Set() {
        std::lock_guard<std::mutex> lock(KernelLock());
        signalled_ = true;
        Wake();
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(KernelLock());
        signalled_ = false;
    }
    // Only the threads waiting now are released: every one of them for a manual-reset event,
    // the first that can take it for an auto-reset event. The event ends non-signalled.
    void Pulse() {
        std::lock_guard<std::mutex> lock(KernelLock());
        for (Waiter* waiter : waiters) {
            // If an auto-reset event has three waiters and the first cannot be granted but the
            // second can, the loop stops there and the third keeps waiting. The flag is never
            // raised, so a thread that starts waiting later gains nothing from the pulse.
            if (GrantIfPossible(*waiter, this) && !manualReset_) break;
        }
        signalled_ = false;
        Wake();
    }

  private:
    const bool manualReset_;
    bool signalled_;
};

// Adds no behaviour; its distinct type lets Resolve tell a server event from another kind of
// ServerObject.
class RemoteEvent : public ServerObject {
  public:
    using ServerObject::ServerObject;
};

// Named events of the process when no backend is installed; an entry whose event has been
// closed everywhere has expired and no longer counts as existing.
std::mutex g_namesLock;
// Entries are weak so that a name alone does not keep its event alive. CreateNamed refills an
// expired slot.
std::map<std::u16string, std::weak_ptr<LocalEvent>> g_names;

// Needs a non-null name. Counting stops at MAX_PATH + 1, so an overlong name is rejected without
// being read to its end.
bool ValidName(LPCWSTR name) {
    size_t length = 0;
    while (length <= MAX_PATH && name[length] != 0) ++length;
    return length > 0 && length <= MAX_PATH;
}

HANDLE CreateNamed(bool manualReset, bool initialState, LPCWSTR name) {
    if (!ValidName(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    if (const NamedObjectBackend* backend = ServerBackend()) {
        BOOL existed = FALSE;
        // The value reported if the backend fails without filling in an error.
        DWORD error = ERROR_GEN_FAILURE;
        uint32_t handle = backend->createEvent(name, manualReset, initialState, &existed, &error);
        if (handle == 0) {
            SetLastError(error);
            return nullptr;
        }
        HANDLE h = Insert(std::make_shared<RemoteEvent>(backend, handle));
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return h;
    }
    // Held from lookup to insertion, so two threads creating the same name at once end up with one
    // event.
    std::lock_guard<std::mutex> lock(g_namesLock);
    std::weak_ptr<LocalEvent>& slot = g_names[name];
    // A new slot and an expired one both lock to null and take the creation path. An existing
    // event keeps its own reset mode and state; the arguments are ignored.
    if (std::shared_ptr<LocalEvent> existing = slot.lock()) {
        HANDLE h = Insert(existing);
        SetLastError(ERROR_ALREADY_EXISTS);
        return h;
    }
    auto event = std::make_shared<LocalEvent>(manualReset, initialState);
    slot = event;
    HANDLE h = Insert(event);
    SetLastError(ERROR_SUCCESS);
    return h;
}

// The event of a handle; exactly one of the results is set, or neither (error already set).
void Resolve(HANDLE handle, std::shared_ptr<LocalEvent>& local,
             std::shared_ptr<RemoteEvent>& remote) {
    std::shared_ptr<Object> object = Find(handle);
    if (!object) return;
    local = std::dynamic_pointer_cast<LocalEvent>(object);
    remote = std::dynamic_pointer_cast<RemoteEvent>(object);
    if (!local && !remote) SetLastError(ERROR_INVALID_HANDLE);
}

// remoteAction points to a member of the backend table that is itself a function pointer. Callers
// can thus name the operation without having a backend, and it is looked up in the one the event
// was made with.
template <class LocalAction>
BOOL Apply(HANDLE handle, LocalAction localAction,
           BOOL (*NamedObjectBackend::*remoteAction)(uint32_t)) {
    std::shared_ptr<LocalEvent> local;
    std::shared_ptr<RemoteEvent> remote;
    Resolve(handle, local, remote);
    if (local) {
        localAction(*local);
        return TRUE;
    }
    if (remote) {
        if ((remote->Backend()->*remoteAction)(remote->RemoteHandle())) return TRUE;
        // Any refusal by the backend is reported as an invalid handle, whatever its cause.
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return FALSE;
}

}  // namespace
}  // namespace ce::kernel

// Wraps a handle the server has already issued, without asking the backend to create or open
// anything.
extern "C" HANDLE ce_AdoptServerEvent(uint32_t serverHandle) {
    using namespace ce::kernel;
    const NamedObjectBackend* backend = ServerBackend();
    if (backend == nullptr || serverHandle == 0) {
        SetLastError(ERROR_NOT_READY);
        return nullptr;
    }
    return Insert(std::make_shared<RemoteEvent>(backend, serverHandle));
}

extern "C" HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState,
                               LPCWSTR name) {
    using namespace ce::kernel;
    // An empty name, like none, makes an unnamed event.
    if (name != nullptr && name[0] != 0)
        return CreateNamed(manualReset != FALSE, initialState != FALSE, name);
    HANDLE h = Insert(std::make_shared<LocalEvent>(manualReset != FALSE, initialState != FALSE));
    SetLastError(ERROR_SUCCESS);
    return h;
}

extern "C" HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) {
    using namespace ce::kernel;
    // Unlike CreateEventW, an empty name is an error here, since there is no unnamed event to
    // open.
    if (name == nullptr || !ValidName(name)) {
        SetLastError(name == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_NAME);
        return nullptr;
    }
    if (const NamedObjectBackend* backend = ServerBackend()) {
        DWORD error = ERROR_FILE_NOT_FOUND;
        uint32_t handle = backend->openEvent(name, &error);
        if (handle == 0) {
            SetLastError(error);
            return nullptr;
        }
        return Insert(std::make_shared<RemoteEvent>(backend, handle));
    }
    std::lock_guard<std::mutex> lock(g_namesLock);
    auto it = g_names.find(name);
    // The shared pointer keeps the event alive until Insert, even if another thread closes its
    // last handle meanwhile. An expired entry counts as not found.
    std::shared_ptr<LocalEvent> existing = it == g_names.end() ? nullptr : it->second.lock();
    if (!existing) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return Insert(existing);
}

extern "C" BOOL SetEvent(HANDLE event) {
    using namespace ce::kernel;
    return Apply(
        event, [](LocalEvent& e) { e.Set(); }, &NamedObjectBackend::setEvent);
}

extern "C" BOOL ResetEvent(HANDLE event) {
    using namespace ce::kernel;
    return Apply(
        event, [](LocalEvent& e) { e.Reset(); }, &NamedObjectBackend::resetEvent);
}

extern "C" BOOL PulseEvent(HANDLE event) {
    using namespace ce::kernel;
    return Apply(
        event, [](LocalEvent& e) { e.Pulse(); }, &NamedObjectBackend::pulseEvent);
}
