/*
 * Holds one SQLite connection that opens lazily. Execute and Prepare both go through
 * EnsureConnected, which connects to the remembered file on first use and reuses the handle
 * afterwards. Every failure passes through Fail, which stores the message and whether the result
 * code was a lock. That way callers such as Query can read both back after any false return.
 */
#include "store/sqlite/Database.h"

#include "store/sqlite/Statement.h"
#include "util/FileSystem.h"
#include "util/Sjis.h"

#include <sqlite3.h>

namespace pendlar {

Database::~Database() {
    Disconnect();
}

// resultCode defaults to 0 for failures raised here, such as a missing file or empty SQL; 0 masks
// to no lock code, so LastFailureWasLock becomes false for them.
bool Database::Fail(const std::string& message, int resultCode) {
    lastError_ = message;
    lastFailureWasLock_ = IsSqliteLockCode(resultCode);
    return false;
}

bool Database::Connect() {
    if (db_)
        return true;
    // No SQLITE_OPEN_CREATE: opening a path without a database must not leave an empty
    // file there that the next start would take for the real one.
    if (!FileExists(fileName_))
        return Fail("no database file: " + SjisToUtf8(fileName_));
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(FsPath(fileName_).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // sqlite3_open_v2 can hand back a handle even when it fails. Its message is then more specific
    // than the bare code text, and the handle must still be closed; close_v2 accepts null when
    // open gave none.
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return Fail(message, rc);
    }
    // Both settings belong to this connection, so a later SetBusyTimeout applies only after
    // reconnecting. Extended codes are what IsSqliteLockCode masks down to the primary code.
    sqlite3_busy_timeout(db, busyTimeoutMs_);
    sqlite3_extended_result_codes(db, 1);
    db_ = db;
    lastError_.clear();
    return true;
}

void Database::Disconnect() {
    if (!db_)
        return;
    // close_v2 keeps the handle alive while statements are still open; they finalize it.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool Database::EnsureConnected() {
    return db_ || Connect();
}

bool Database::Execute(const std::string& sql) {
    if (!EnsureConnected())
        return false;
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return Fail(text, rc);
    }
    return true;
}

bool Database::Prepare(const std::string& sql, Statement& statement) {
    // The old statement is finalized first, so after any failure below the Statement is unprepared
    // rather than still holding the previous query.
    statement.Finalize();
    if (!EnsureConnected())
        return false;
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // Only the first statement in the text is prepared; whatever tail points to after it is left
    // unused.
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK)
        return Fail(sqlite3_errmsg(db_), rc);
    // Empty text or text with only comments prepares with SQLITE_OK but a null statement; that is
    // reported as a failure instead of returning an unprepared Statement.
    if (!stmt)
        return Fail("no SQL statement");
    statement.stmt_ = stmt;
    return true;
}

} // namespace pendlar
