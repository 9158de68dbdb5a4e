// Open registry handles of this process.
#include "registry/registry_handles.h"

#include "registry/registry_names.h"

#include <pthread.h>

#include <mutex>
#include <new>
#include <unordered_map>

namespace ce::registry {
namespace {

struct OpenKey {
    KeyRef key;
    uint64_t generation;
};

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, OpenKey> open;
    // Handles are never reused while the process lives, so a stale copy of a closed handle
    // is always recognised as closed rather than reaching another key.
    uintptr_t next = 0x10000;
};

HandleTable& Table();

// A child of a fork keeps the parent's handles, but not a lock another thread held.
void AfterForkInChild() {
    new (&Table().lock) std::mutex;
}

HandleTable& Table() {
    static HandleTable* table = [] {
        auto* made = new HandleTable;
        pthread_atfork(nullptr, nullptr, AfterForkInChild);
        return made;
    }();
    return *table;
}

const KeyRef& RootKey(int index) {
    static const KeyRef roots[4] = {{1, Fold(RootName(0))},
                                    {2, Fold(RootName(1))},
                                    {3, Fold(RootName(2))},
                                    {4, Fold(RootName(3))}};
    return roots[index];
}

constexpr uintptr_t kRootsBegin = 0x80000000u;
constexpr uintptr_t kRootsEnd = 0x80000004u;

}  // namespace

HKEY OpenHandle(const KeyRef& key, uint64_t generation) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    uintptr_t value = table.next;
    table.next += 4;
    if (table.next >= kRootsBegin && table.next < kRootsEnd) table.next = kRootsEnd;
    table.open.emplace(value, OpenKey{key, generation});
    return reinterpret_cast<HKEY>(value);
}

bool CloseHandle(HKEY handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.open.erase(reinterpret_cast<uintptr_t>(handle)) == 1;
}

bool ResolveHandle(HKEY handle, KeyRef& key, uint64_t& generation) {
    int root = RootIndex(handle);
    if (root >= 0) {
        key = RootKey(root);
        generation = 0;  // roots are valid on every device
        return true;
    }
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.open.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.open.end()) return false;
    key = found->second.key;
    generation = found->second.generation;
    return true;
}

}  // namespace ce::registry
