// The registry store's life in this process: one connection, opened on first use, reopened
// when the device root changes or after a fork, used under one lock by every thread.
#include "registry/registry_store.h"

#include "registry/registry_sqlite_session.h"

#include <ce/handheld.h>

#include <pthread.h>

#include <mutex>
#include <new>

namespace ce::registry {
namespace {

struct StoreState {
    std::mutex lock;
    std::unique_ptr<SqliteSession> session = MakeSqliteSession();
    std::string root;  // the device root the session belongs to
    uint64_t generation = 0;
    bool forked = false;  // set in a child process: the session is the parent's
};

StoreState& State();

// In a child the parent's connection must not be used, and the lock may have been copied
// while another thread of the parent held it. Marking the child here spares every registry
// call a getpid system call.
void AfterForkInChild() {
    StoreState& state = State();
    new (&state.lock) std::mutex;
    state.forked = true;
}

StoreState& State() {
    // Never destroyed: registry calls may come from static destructors of other libraries.
    static StoreState* state = [] {
        auto* made = new StoreState;
        pthread_atfork(nullptr, nullptr, AfterForkInChild);
        return made;
    }();
    return *state;
}

// Makes sure the session is open on the current device root. Called under the lock.
LONG EnsureOpen(StoreState& state) {
    std::string root = ce::DeviceRoot();
    if (state.forked) {
        state.session->Abandon();
        state.forked = false;
    }
    if (state.session->IsOpen() && state.root == root) return ERROR_SUCCESS;
    if (state.root != root) {
        state.session->Close();
        ++state.generation;
        state.root = root;
    }
    return state.session->Open(root + "/registry.db");
}

}  // namespace

LONG WithStore(StoreWork work, uint64_t* generation) {
    StoreState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    LONG error = EnsureOpen(state);
    if (generation != nullptr) *generation = state.generation;
    if (error != ERROR_SUCCESS) return error;
    error = work(*state.session);
    // A damaged file is dropped, so that a later call opens it afresh.
    if (error == ERROR_BADDB) state.session->Close();
    return error;
}

LONG WithWriteTransaction(StoreWork work, uint64_t* generation) {
    auto transaction = [&](Session& session) -> LONG {
        LONG error = session.BeginWrite();
        if (error != ERROR_SUCCESS) return error;
        error = work(session);
        if (error != ERROR_SUCCESS) {
            session.Rollback();
            return error;
        }
        return session.Commit();
    };
    return WithStore(transaction, generation);
}

}  // namespace ce::registry
