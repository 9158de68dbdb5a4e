// The registry store: the device's registry.db (SQLite, WAL mode) as seen by this process.
//
// One connection per process, opened on first use and reopened when the device root changes
// or the process was forked; every use holds the store's lock, so threads take turns. Writes run
// in BEGIN IMMEDIATE transactions and retry while another process holds the write lock.
//
// Tables: reg_keys (id, parent, name as first spelled, folded full path from the root, time of
// the last write) and reg_values (id, key, name as first spelled, folded name, type, data).
// Ids only grow, so creation order is id order and a deleted key's id never comes back.
#pragma once

#include <ce/registry.h>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace ce::registry {

using KeyId = int64_t;

// A key as the store knows it: its id and folded full path ("HKEY_LOCAL_MACHINE\SOFTWARE\X").
struct KeyRef {
    KeyId id = 0;
    std::u16string path;
};

struct ValueRecord {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct SubkeyRecord {
    std::u16string name;
    int64_t written = 0;  // FILETIME ticks
};

// Everything below runs on the open connection under the store's lock (see WithStore).
class Session {
  public:
    virtual ~Session() = default;

    // Explicit transactions; each operation below also works outside one.
    virtual LONG BeginWrite() = 0;
    virtual LONG BeginRead() = 0;
    virtual LONG Commit() = 0;
    virtual void Rollback() = 0;

    // The root key with index 0..3.
    virtual KeyRef Root(int index) = 0;
    // The key below base at the given names; 2 when missing.
    virtual LONG FindKey(const KeyRef& base, const std::vector<std::u16string>& names,
                         KeyRef& out) = 0;
    // As FindKey, creating what is missing; needs a write transaction. 1018 when base is gone,
    // 87 when the key would lie deeper than kMaxKeyDepth below its root.
    virtual LONG CreateKey(const KeyRef& base, const std::vector<std::u16string>& names,
                           KeyRef& out, bool& created) = 0;
    // Deletes the key and everything below it; needs a write transaction.
    virtual LONG DeleteTree(const KeyRef& key) = 0;
    virtual LONG KeyExists(KeyId id) = 0;  // 0 or 1018

    virtual LONG GetValue(KeyId key, const std::u16string& name, DWORD& type,
                          std::vector<BYTE>& data) = 0;
    // Needs a write transaction.
    virtual LONG SetValue(KeyId key, const std::u16string& name, DWORD type, const BYTE* data,
                          size_t size) = 0;
    virtual LONG DeleteValue(KeyId key, const std::u16string& name) = 0;

    virtual LONG EnumSubkey(KeyId key, DWORD index, SubkeyRecord& out) = 0;
    virtual LONG EnumValue(KeyId key, DWORD index, ValueRecord& out) = 0;

    // Every key below the roots in creation order, with its display path (original spelling,
    // from the root name) and its values in creation order.
    virtual LONG ForEachKey(const std::function<void(const std::u16string& path,
                                                     const std::vector<ValueRecord>&)>& visit) = 0;
};

// A borrowed callable: the registry's hot paths pass lambdas here without the heap
// allocation a std::function of a capturing lambda may make.
class StoreWork {
  public:
    // Converts from any callable taking a Session&; the callable must outlive the call it is
    // passed to (a lambda written in the call's arguments does).
    template <typename F>
    StoreWork(F&& work)
        : object_(const_cast<void*>(static_cast<const void*>(&work))),
          call_([](void* object, Session& session) -> LONG {
              return (*static_cast<std::remove_reference_t<F>*>(object))(session);
          }) {}
    LONG operator()(Session& session) const { return call_(object_, session); }

  private:
    void* object_;
    LONG (*call_)(void*, Session&);
};

// Runs work on the device's registry under the store's lock. Returns work's result, or the
// error that kept the store from opening. generation receives a number that changes whenever
// the store is opened on another device root (handles of another device are then stale).
LONG WithStore(StoreWork work, uint64_t* generation = nullptr);

// Runs work inside a write transaction, committing when it returns 0 and rolling back otherwise.
LONG WithWriteTransaction(StoreWork work, uint64_t* generation = nullptr);

}  // namespace ce::registry
