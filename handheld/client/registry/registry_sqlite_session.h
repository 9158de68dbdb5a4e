// The registry's connection to registry.db: a Session that can be opened on a file, closed,
// and abandoned in a forked child without touching the parent's locks.
#pragma once

#include "registry/registry_store.h"

#include <memory>
#include <string>

namespace ce::registry {

class SqliteSession : public Session {
  public:
    // Opens the database at path and makes sure the schema and the four roots exist.
    virtual LONG Open(const std::string& path) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // Forgets the connection without closing it (SQLite's locks belong to the parent).
    virtual void Abandon() = 0;
};

std::unique_ptr<SqliteSession> MakeSqliteSession();

}  // namespace ce::registry
