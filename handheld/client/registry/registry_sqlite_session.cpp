// The registry's SQLite connection: the schema, the statements prepared once per connection,
// transactions that retry while another process holds the write lock, and the key and value
// operations of Session on the reg_keys and reg_values tables.
#include "registry/registry_sqlite_session.h"

#include "registry/registry_names.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>

namespace ce::registry {
namespace {

// SQLite itself waits up to this long inside a call that meets a lock. RetryBusy repeats the whole
// call on top of that, so a blocked call can last up to about 20 times 10 seconds.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kBusyRetries = 20;

LONG ErrorFromSqlite(int rc) {
    // The low byte holds the primary result code, so extended codes fall into the same cases: 517
    // (SQLITE_BUSY_SNAPSHOT) & 0xFF is 5, SQLITE_BUSY.
    switch (rc & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return ERROR_SUCCESS;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
            return ERROR_CANTOPEN;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_SCHEMA:
        case SQLITE_ERROR:
            return ERROR_BADDB;
        case SQLITE_NOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ERROR_BUSY;
        // Everything else, for example SQLITE_IOERR or SQLITE_FULL, counts as a failed read or
        // write of the registry.
        default:
            return ERROR_REGISTRY_IO_FAILED;
    }
}

int64_t NowFiletime() {
    // 100-nanosecond ticks since 1601-01-01, as FILETIME counts them.
    constexpr int64_t kUnixEpochInFiletime = 116444736000000000LL;
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // Nanoseconds divided by 100 are FILETIME ticks, so one second after the Unix epoch gives
    // 116444736010000000.
    return kUnixEpochInFiletime +
           std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

std::u16string BlobText(sqlite3_stmt* st, int column) {
    // The pointer belongs to the statement and lasts only until its next step or reset, so the
    // text is copied out. SQLite returns null for a zero-length blob, which gives an empty string.
    const void* p = sqlite3_column_blob(st, column);
    int bytes = sqlite3_column_bytes(st, column);
    // Two bytes make one UTF-16 unit; an odd last byte is dropped, so 7 bytes give 3 units.
    std::u16string text(static_cast<size_t>(bytes) / 2, u'\0');
    if (p != nullptr && bytes >= 2) std::memcpy(text.data(), p, text.size() * 2);
    return text;
}

std::vector<BYTE> BlobBytes(sqlite3_stmt* st, int column) {
    const void* p = sqlite3_column_blob(st, column);
    int bytes = sqlite3_column_bytes(st, column);
    std::vector<BYTE> data(static_cast<size_t>(bytes));
    if (p != nullptr && bytes > 0) std::memcpy(data.data(), p, data.size());
    return data;
}

// A zero-length blob must still be bound with a pointer, or SQLite stores NULL.
void BindBlob(sqlite3_stmt* st, int index, const void* data, size_t bytes) {
    static const char kEmpty = 0;
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. Callers pass temporaries such
    // as Fold(name), which are gone before the statement is stepped.
    sqlite3_bind_blob64(st, index, bytes == 0 ? &kEmpty : data, bytes, SQLITE_TRANSIENT);
}

void BindText(sqlite3_stmt* st, int index, const std::u16string& text) {
    // Text is stored as raw UTF-16 bytes without a terminator, so "AB" takes 4 bytes. SQLite
    // compares blobs byte by byte, which is why lookups without regard to case need text that is
    // already folded.
    BindBlob(st, index, text.data(), text.size() * 2);
}

// Resets a statement when it goes out of scope, so no read stays open on the connection.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* st) : st_(st) {}
    ~StatementUse() {
        if (st_ != nullptr) {
            sqlite3_reset(st_);
            // A reset keeps the bound parameters. Clearing them frees SQLite's copies and keeps
            // old values out of the next use.
            sqlite3_clear_bindings(st_);
        }
    }
    // A copy would reset the shared statement while the other user is still reading from it.
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const { return st_; }

  private:
    sqlite3_stmt* st_;
};

// In reg_keys, path is the folded full path and the unique lookup key, while name keeps the
// spelling given at creation; roots have parent 0. AUTOINCREMENT never hands out a deleted id
// again, so a stale key id is recognised as deleted instead of reaching a newer key. UNIQUE(key,
// folded) keeps values that differ only in case from existing twice, and is the conflict target of
// the kSetValue statement.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " path BLOB NOT NULL UNIQUE,"
    " written INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS reg_keys_by_parent ON reg_keys(parent, id);"
    "CREATE TABLE IF NOT EXISTS reg_values("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " key INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " folded BLOB NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " UNIQUE(key, folded));";

// The statements the store uses, prepared once per connection.
enum Stmt {
    kFindKey,
    kInsertKey,
    kKeyExists,
    kTouchKey,
    kGetValue,
    kSetValue,
    kDeleteValue,
    kEnumSubkey,
    kEnumValue,
    kDeleteTreeValues,
    kDeleteTreeKeys,
    kAllKeys,
    kAllValues,
    // Not a statement: it sizes both the text table and the array of prepared statements, so it
    // must stay last.
    kStmtCount
};

// Each text is found by its position, so the order must match Stmt exactly. Overwriting a value
// changes only type and data: one created as "Path" and set again as "PATH" keeps its first
// spelling, its id and its place in the enumeration. Enumeration goes by id, with the index as an
// offset; after entry 0 is deleted, the former entry 1 answers to index 0.
constexpr const char* kStatements[kStmtCount] = {
    "SELECT id FROM reg_keys WHERE path = ?1",
    "INSERT INTO reg_keys(parent, name, path, written) VALUES(?1, ?2, ?3, ?4)",
    "SELECT 1 FROM reg_keys WHERE id = ?1",
    "UPDATE reg_keys SET written = ?2 WHERE id = ?1",
    "SELECT type, data FROM reg_values WHERE key = ?1 AND folded = ?2",
    "INSERT INTO reg_values(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM reg_values WHERE key = ?1 AND folded = ?2",
    "SELECT name, written FROM reg_keys WHERE parent = ?1 ORDER BY id LIMIT 1 OFFSET ?2",
    "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2",
    "DELETE FROM reg_values WHERE key IN"
    " (SELECT id FROM reg_keys WHERE path = ?1 OR (path >= ?2 AND path < ?3))",
    "DELETE FROM reg_keys WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
    "SELECT id, parent, name FROM reg_keys WHERE parent <> 0 ORDER BY id",
    "SELECT key, name, type, data FROM reg_values ORDER BY id",
};

// Holds one connection and the statements prepared on it. The key and value operations start no
// transaction themselves: the caller brackets them with BeginRead or BeginWrite and Commit or
// Rollback, and must roll back after a failed write to undo steps already done. The connection is
// opened without SQLite's mutex, so two threads must not use a session at the same time.
class SqliteSessionImpl final : public SqliteSession {
  public:
    ~SqliteSessionImpl() override { Close(); }

    // Opens the database at path and makes sure the schema and the four roots exist.
    LONG Open(const std::string& path) override {
        // Opening again first drops the previous connection and its statements, which could not be
        // used with the new one.
        Close();
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually hands back a connection object even when opening fails, and it has to
            // be closed too.
            Close();
            return ERROR_CANTOPEN;
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        sqlite3_extended_result_codes(db_, 0);
        // Several processes may open a new device at once; switching to WAL takes a lock.
        rc = RetryBusy([&] {
            return sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        });
        // In WAL mode, NORMAL syncs at checkpoints and not at each commit. A power loss may undo
        // the latest commits but leaves the database consistent.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = CreateSchema();
        // Preparing resolves table names, so this has to come after CreateSchema. The loop stops
        // at the first failure, and Close then frees the statements made so far.
        for (int i = 0; rc == SQLITE_OK && i < kStmtCount; ++i) {
            rc = sqlite3_prepare_v3(db_, kStatements[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts_[i],
                                    nullptr);
        }
        if (rc != SQLITE_OK) {
            LONG error = ErrorFromSqlite(rc);
            Close();
            // ErrorFromSqlite maps SQLITE_ROW and SQLITE_DONE to success. This keeps Open from
            // reporting success once the connection has been closed.
            return error == ERROR_SUCCESS ? ERROR_BADDB : error;
        }
        for (int i = 0; i < 4; ++i) {
            rootPaths_[i] = Fold(RootName(i));
        }
        return ERROR_SUCCESS;
    }

    bool IsOpen() const override { return db_ != nullptr; }

    void Close() override {
        for (auto& st : stmts_) {
            // Finalizing a null pointer does nothing, so this also works after an Open that failed
            // halfway.
            sqlite3_finalize(st);
            st = nullptr;
        }
        if (db_ != nullptr) sqlite3_close_v2(db_);
        db_ = nullptr;
        inTransaction_ = false;
    }

    // After a fork the parent's connection must not be touched: SQLite's locks belong to the
    // parent. The child forgets it without closing it.
    void Abandon() override {
        // With the pointers cleared, a later Close or the destructor finds nothing to release and
        // does not reach the parent's connection.
        for (auto& st : stmts_) st = nullptr;
        db_ = nullptr;
        inTransaction_ = false;
    }

    // IMMEDIATE takes the write lock at the start. CreateKey and RegDeleteKeyW read before they
    // write; a deferred transaction could fail at the first write because another process had
    // written since the read.
    LONG BeginWrite() override { return Begin("BEGIN IMMEDIATE"); }
    // DEFERRED takes its snapshot at the first read. Later reads in the transaction see the same
    // state, so a failed lookup and the KeyExists check after it agree.
    LONG BeginRead() override { return Begin("BEGIN DEFERRED"); }

    LONG Commit() override {
        int rc = RetryBusy([&] { return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); });
        if (rc != SQLITE_OK) {
            // A failed commit can leave the transaction open, and the next BEGIN on this
            // connection would then fail.
            Rollback();
            return ErrorFromSqlite(rc);
        }
        inTransaction_ = false;
        return ERROR_SUCCESS;
    }

    void Rollback() override {
        // SQLite ends a transaction by itself after some errors. Autocommit is then on again, and
        // a ROLLBACK would itself be an error.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        inTransaction_ = false;
    }

    // Roots have the ids 1 to 4 in the order of RootName, as CreateSchema inserts them; index 2
    // gives id 3, HKEY_LOCAL_MACHINE.
    KeyRef Root(int index) override { return KeyRef{index + 1, rootPaths_[index]}; }

    LONG FindKey(const KeyRef& base, const std::vector<std::u16string>& names,
                 KeyRef& out) override {
        if (names.empty()) {
            // Ids up to 4 are the roots, which DeleteTree refuses to remove, so only other keys
            // need the check.
            LONG error = base.id <= 4 ? ERROR_SUCCESS : KeyExists(base.id);
            if (error == ERROR_SUCCESS) out = base;
            return error;
        }
        // Builds the whole folded path and looks it up once instead of walking level by level.
        // From HKEY_LOCAL_MACHINE, the names "Software" and "App" give
        // "HKEY_LOCAL_MACHINE\SOFTWARE\APP".
        std::u16string path = base.path;
        for (const auto& name : names) {
            path += u'\\';
            path += Fold(name);
        }
        KeyId id = 0;
        LONG error = LookupPath(path, id);
        // A miss has two meanings: the key does not exist, or the base handle's key has itself
        // been deleted. The extra query runs only after a miss.
        if (error == ERROR_FILE_NOT_FOUND && base.id > 4 && KeyExists(base.id) != ERROR_SUCCESS) {
            return ERROR_KEY_DELETED;
        }
        if (error != ERROR_SUCCESS) return error;
        out = KeyRef{id, std::move(path)};
        return ERROR_SUCCESS;
    }

    LONG CreateKey(const KeyRef& base, const std::vector<std::u16string>& names, KeyRef& out,
                   bool& created) override {
        created = false;
        // Keys never lie deeper below their root than the platform allows; every name of the
        // folded path after the root's adds one level.
        size_t depth = std::count(base.path.begin(), base.path.end(), u'\\');
        // A root's path has no backslash and counts as depth 0. Below "HKEY_USERS\A\B", at depth
        // 2, 510 more names are accepted and 511 are refused.
        if (depth + names.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
        if (base.id > 4) {
            LONG error = KeyExists(base.id);
            if (error != ERROR_SUCCESS) return error;
        }
        KeyRef current = base;
        // Taken once, so all keys created by this call carry the same time.
        int64_t now = NowFiletime();
        // Walks down one name at a time, because each new row needs the id of its parent. A parent
        // is therefore inserted before its children and has the smaller id, which ForEachKey
        // depends on.
        for (const auto& name : names) {
            std::u16string path = current.path + u'\\' + Fold(name);
            KeyId id = 0;
            LONG error = LookupPath(path, id);
            if (error == ERROR_FILE_NOT_FOUND) {
                StatementUse use(stmts_[kInsertKey]);
                sqlite3_bind_int64(use.get(), 1, current.id);
                // The name is stored as the caller spelled it; only path is folded.
                BindText(use.get(), 2, name);
                BindText(use.get(), 3, path);
                sqlite3_bind_int64(use.get(), 4, now);
                int rc = sqlite3_step(use.get());
                // Keys inserted for earlier names remain in the open transaction until the caller
                // rolls it back.
                if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
                id = sqlite3_last_insert_rowid(db_);
                // After the loop, created describes the last name. If "A" exists and "A\B" does
                // not, "A" leaves it false and "B" sets it to true.
                created = true;
            } else if (error != ERROR_SUCCESS) {
                return error;
            } else {
                created = false;
            }
            current = KeyRef{id, std::move(path)};
        }
        out = std::move(current);
        return ERROR_SUCCESS;
    }

    LONG DeleteTree(const KeyRef& key) override {
        if (key.id <= 4) return ERROR_ACCESS_DENIED;
        // Every path below the key starts with "path\"; in UTF-16LE bytes those are exactly
        // the blobs from "path\" (5C 00) up to, not including, "path" + 5C 01.
        std::u16string below = key.path + u'\\';
        std::u16string end = below;
        std::string endBytes(reinterpret_cast<const char*>(end.data()), end.size() * 2);
        // Raises the high byte of the final backslash from 00 to 01, giving the excluded upper
        // bound. For a key ending in "\APP", the sibling "\APP2" stays out of the range, since its
        // next bytes 32 00 sort before 5C 00.
        endBytes.back() = '\x01';
        // Values have to go first: their statement finds the affected keys through reg_keys, and
        // once those rows were gone the values would stay behind without a key.
        for (Stmt which : {kDeleteTreeValues, kDeleteTreeKeys}) {
            StatementUse use(stmts_[which]);
            BindText(use.get(), 1, key.path);
            BindText(use.get(), 2, below);
            BindBlob(use.get(), 3, endBytes.data(), endBytes.size());
            int rc = sqlite3_step(use.get());
            if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
            // Only the key count shows whether the key was still there; a tree without values also
            // changes no rows in the first pass.
            if (which == kDeleteTreeKeys && sqlite3_changes(db_) == 0) return ERROR_KEY_DELETED;
        }
        return ERROR_SUCCESS;
    }

    LONG KeyExists(KeyId id) override {
        StatementUse use(stmts_[kKeyExists]);
        sqlite3_bind_int64(use.get(), 1, id);
        int rc = sqlite3_step(use.get());
        if (rc == SQLITE_ROW) return ERROR_SUCCESS;
        // The query ran but found no row. As ids are not reused, the key this id stood for has
        // been deleted.
        if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
        return ErrorFromSqlite(rc);
    }

    LONG GetValue(KeyId key, const std::u16string& name, DWORD& type,
                  std::vector<BYTE>& data) override {
        {
            // The inner block ends the use of this statement before MissingIn runs another one.
            StatementUse use(stmts_[kGetValue]);
            sqlite3_bind_int64(use.get(), 1, key);
            BindText(use.get(), 2, Fold(name));
            int rc = sqlite3_step(use.get());
            if (rc == SQLITE_ROW) {
                // Read as 64 bits because a DWORD type may exceed the signed 32-bit range;
                // 0x80000000 is stored as 2147483648.
                type = static_cast<DWORD>(sqlite3_column_int64(use.get(), 0));
                data = BlobBytes(use.get(), 1);
                return ERROR_SUCCESS;
            }
            if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
        }
        return MissingIn(key);
    }

    LONG SetValue(KeyId key, const std::u16string& name, DWORD type, const BYTE* data,
                  size_t size) override {
        // Touch comes first because it also proves that the key exists. The schema has no foreign
        // key, so without it a value could be stored under a deleted key.
        LONG error = Touch(key);
        if (error != ERROR_SUCCESS) return error;
        StatementUse use(stmts_[kSetValue]);
        sqlite3_bind_int64(use.get(), 1, key);
        // The original spelling is bound for display and the folded one for lookup. On an
        // overwrite, only the folded one matters.
        BindText(use.get(), 2, name);
        BindText(use.get(), 3, Fold(name));
        sqlite3_bind_int64(use.get(), 4, type);
        BindBlob(use.get(), 5, data, size);
        int rc = sqlite3_step(use.get());
        return rc == SQLITE_DONE ? ERROR_SUCCESS : ErrorFromSqlite(rc);
    }

    LONG DeleteValue(KeyId key, const std::u16string& name) override {
        // The key is stamped before it is known whether the value exists. If it does not, the new
        // time lasts only if the caller commits despite ERROR_FILE_NOT_FOUND.
        LONG error = Touch(key);
        if (error != ERROR_SUCCESS) return error;
        StatementUse use(stmts_[kDeleteValue]);
        sqlite3_bind_int64(use.get(), 1, key);
        BindText(use.get(), 2, Fold(name));
        int rc = sqlite3_step(use.get());
        if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
        return sqlite3_changes(db_) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
    }

    LONG EnumSubkey(KeyId key, DWORD index, SubkeyRecord& out) override {
        {
            StatementUse use(stmts_[kEnumSubkey]);
            sqlite3_bind_int64(use.get(), 1, key);
            sqlite3_bind_int64(use.get(), 2, index);
            int rc = sqlite3_step(use.get());
            if (rc == SQLITE_ROW) {
                out.name = BlobText(use.get(), 0);
                out.written = sqlite3_column_int64(use.get(), 1);
                return ERROR_SUCCESS;
            }
            if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
        }
        // No row at this index means either the end of the list or a deleted key; EndIn tells them
        // apart.
        return EndIn(key);
    }

    LONG EnumValue(KeyId key, DWORD index, ValueRecord& out) override {
        {
            StatementUse use(stmts_[kEnumValue]);
            sqlite3_bind_int64(use.get(), 1, key);
            sqlite3_bind_int64(use.get(), 2, index);
            int rc = sqlite3_step(use.get());
            if (rc == SQLITE_ROW) {
                out.name = BlobText(use.get(), 0);
                out.type = static_cast<DWORD>(sqlite3_column_int64(use.get(), 1));
                out.data = BlobBytes(use.get(), 2);
                return ERROR_SUCCESS;
            }
            if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
        }
        // As with subkeys, an enumeration loop ends with ERROR_NO_MORE_ITEMS only while the key
        // still exists.
        return EndIn(key);
    }

    LONG ForEachKey(const std::function<void(const std::u16string&,
                                             const std::vector<ValueRecord>&)>& visit) override {
        // Reads all values, grouped by key id, and then all keys before the first visit. A read
        // error therefore returns without visit having been called, and no statement is open while
        // visit runs.
        std::unordered_map<KeyId, std::vector<ValueRecord>> values;
        {
            StatementUse use(stmts_[kAllValues]);
            int rc;
            while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
                ValueRecord record;
                record.name = BlobText(use.get(), 1);
                record.type = static_cast<DWORD>(sqlite3_column_int64(use.get(), 2));
                record.data = BlobBytes(use.get(), 3);
                values[sqlite3_column_int64(use.get(), 0)].push_back(std::move(record));
            }
            if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
        }
        // Parents always have smaller ids than their children, so a parent's display path is
        // known before any child's.
        std::unordered_map<KeyId, std::u16string> paths;
        // Seeds the map with the roots, which kAllKeys leaves out because their parent is 0.
        for (int i = 0; i < 4; ++i) paths[i + 1] = RootName(i);
        struct Row {
            KeyId id;
            std::u16string path;
        };
        std::vector<Row> rows;
        {
            StatementUse use(stmts_[kAllKeys]);
            int rc;
            while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
                KeyId id = sqlite3_column_int64(use.get(), 0);
                auto parent = paths.find(sqlite3_column_int64(use.get(), 1));
                // With rows in id order, an unknown parent means that the parent's row is missing,
                // so no path can be built.
                if (parent == paths.end()) return ERROR_BADDB;
                std::u16string path = parent->second + u'\\' + BlobText(use.get(), 2);
                // Stored by copy, since the children need the path after it has been moved into
                // the row.
                paths[id] = path;
                rows.push_back(Row{id, std::move(path)});
            }
            if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
        }
        static const std::vector<ValueRecord> kNone;
        for (int i = 0; i < 4; ++i) {
            auto found = values.find(i + 1);
            // A root is visited only when it holds values, whereas the keys below are visited even
            // when empty, so that they are not lost from the listing.
            if (found != values.end()) visit(RootName(i), found->second);
        }
        // Rows are still in id order, so visit sees a parent before its children.
        for (const auto& row : rows) {
            auto found = values.find(row.id);
            visit(row.path, found == values.end() ? kNone : found->second);
        }
        return ERROR_SUCCESS;
    }

  private:
    // Runs step up to 20 times while the database is busy or locked, pausing 1 ms after the first
    // failure and 20 ms after the last, then returns the last code. Since step is repeated whole,
    // it must be something that may be run again after a busy result, such as a BEGIN or COMMIT.
    template <typename F>
    int RetryBusy(F step) {
        int rc = SQLITE_BUSY;
        for (int attempt = 0; attempt < kBusyRetries; ++attempt) {
            rc = step();
            if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1 + attempt));
        }
        return rc;
    }

    LONG Begin(const char* sql) {
        int rc = RetryBusy([&] { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); });
        if (rc != SQLITE_OK) return ErrorFromSqlite(rc);
        inTransaction_ = true;
        return ERROR_SUCCESS;
    }

    // Creates tables and roots in one write transaction, so processes opening a new database
    // together take turns and none sees half a schema. It runs on every Open and changes nothing
    // on an existing database, thanks to IF NOT EXISTS and OR IGNORE. The result is an SQLite
    // code, not a registry error.
    int CreateSchema() {
        int rc = RetryBusy(
            [&] { return sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); });
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
        for (int i = 0; rc == SQLITE_OK && i < 4; ++i) {
            sqlite3_stmt* st = nullptr;
            // Prepared here and not through kStatements, because those are prepared only after
            // this method has succeeded.
            rc = sqlite3_prepare_v2(db_,
                                    "INSERT OR IGNORE INTO reg_keys(id, parent, name, path, "
                                    "written) VALUES(?1, 0, ?2, ?3, 0)",
                                    -1, &st, nullptr);
            if (rc != SQLITE_OK) break;
            std::u16string name = RootName(i);
            sqlite3_bind_int64(st, 1, i + 1);
            BindText(st, 2, name);
            BindText(st, 3, Fold(name));
            rc = sqlite3_step(st);
            sqlite3_finalize(st);
            // A finished insert reports SQLITE_DONE, but the loop and the commit below continue
            // only on SQLITE_OK.
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        if (rc == SQLITE_OK) {
            rc = RetryBusy([&] { return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); });
        }
        if (rc != SQLITE_OK) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }

    // Expects a path that is already folded, because blobs are compared exactly. On a miss or an
    // error, id keeps its old value.
    LONG LookupPath(const std::u16string& path, KeyId& id) {
        StatementUse use(stmts_[kFindKey]);
        BindText(use.get(), 1, path);
        int rc = sqlite3_step(use.get());
        if (rc == SQLITE_ROW) {
            id = sqlite3_column_int64(use.get(), 0);
            return ERROR_SUCCESS;
        }
        return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : ErrorFromSqlite(rc);
    }

    // Records a write on the key; 1018 when the key is gone.
    LONG Touch(KeyId key) {
        StatementUse use(stmts_[kTouchKey]);
        sqlite3_bind_int64(use.get(), 1, key);
        sqlite3_bind_int64(use.get(), 2, NowFiletime());
        int rc = sqlite3_step(use.get());
        if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
        // An UPDATE that matches no row still succeeds, so the change count is what reveals a
        // deleted key.
        return sqlite3_changes(db_) == 0 ? ERROR_KEY_DELETED : ERROR_SUCCESS;
    }

    // A lookup in the key found nothing: 2 while the key exists, 1018 once it is deleted.
    LONG MissingIn(KeyId key) {
        LONG error = KeyExists(key);
        return error == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : error;
    }
    // The counterpart of MissingIn for enumerations: 259 while the key exists, 1018 once it is
    // deleted.
    LONG EndIn(KeyId key) {
        LONG error = KeyExists(key);
        return error == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : error;
    }

    // Null while the session is closed, which is what IsOpen tests.
    sqlite3* db_ = nullptr;
    // These belong to db_ and must be finalized or forgotten together with it.
    sqlite3_stmt* stmts_[kStmtCount] = {};
    // The folded root names, filled in at the end of a successful Open; Root depends on them.
    std::u16string rootPaths_[4];
    bool inTransaction_ = false;
};

}  // namespace

// The session starts closed; Open must succeed before it is used for transactions or lookups.
std::unique_ptr<SqliteSession> MakeSqliteSession() {
    return std::make_unique<SqliteSessionImpl>();
}

}  // namespace ce::registry
