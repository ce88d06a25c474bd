/*
 * Wraps one sqlite3_stmt and owns it. The handle is finalized on destruction, on Finalize and on
 * move-assignment; a move hands it over and leaves the source empty. Bind, Step and Reset fail
 * when nothing is prepared. SQLite errors go through Check and Failed, which keep the connection's
 * message and whether the code was a lock. Column readers convert values by their SQLite type, and
 * names are matched without regard to ASCII case.
 */
#include "store/sqlite/Statement.h"

#include <sqlite3.h>

#include <charconv>
#include <utility>

namespace pendlar {
namespace {

// Only a–z are folded, so bytes above 127, such as Shift-JIS lead bytes, must match exactly;
// "patient_no" equals "PATIENT_NO".
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

Statement::~Statement() {
    Finalize();
}

// The source is left without a statement, so only one object ever finalizes the handle.
Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), lastError_(std::move(other.lastError_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        Finalize();
        stmt_ = std::exchange(other.stmt_, nullptr);
        lastError_ = std::move(other.lastError_);
    }
    return *this;
}

void Statement::Finalize() {
    if (stmt_)
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

// With extended codes on, SQLITE_BUSY_SNAPSHOT (517 = 5 + 2×256) masks to 5, SQLITE_BUSY, and
// SQLITE_LOCKED_SHAREDCACHE (262) masks to 6, SQLITE_LOCKED.
bool IsSqliteLockCode(int resultCode) {
    // Extended result codes are on: the primary code is the low byte.
    return (resultCode & 0xff) == SQLITE_BUSY || (resultCode & 0xff) == SQLITE_LOCKED;
}

// With a statement, the connection's own message is more specific than the generic text for the
// code; without one, only sqlite3_errstr is available.
void Statement::Failed(int rc) {
    lastError_ = stmt_ ? sqlite3_errmsg(sqlite3_db_handle(stmt_)) : sqlite3_errstr(rc);
    lastFailureWasLock_ = IsSqliteLockCode(rc);
}

bool Statement::Check(int rc) {
    if (rc == SQLITE_OK)
        return true;
    Failed(rc);
    return false;
}

bool Statement::BindNull(int index) {
    return stmt_ && Check(sqlite3_bind_null(stmt_, index));
}

bool Statement::BindInteger(int index, std::int64_t value) {
    return stmt_ && Check(sqlite3_bind_int64(stmt_, index, value));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the string_view need only stay valid during the
// call. The explicit size means no terminator is needed.
bool Statement::BindText(int index, std::string_view text) {
    return stmt_ && Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(),
                                              SQLITE_TRANSIENT, SQLITE_UTF8));
}

bool Statement::BindBlob(int index, std::string_view bytes) {
    // A zero-length blob must still be a blob, not NULL: SQLite takes a null pointer as NULL.
    static const char kEmpty = 0;
    return stmt_ && Check(sqlite3_bind_blob64(stmt_, index, bytes.empty() ? &kEmpty : bytes.data(),
                                              bytes.size(), SQLITE_TRANSIENT));
}

// An unprepared statement reports Error with its own message and clears the lock flag, so a lock
// flag from an earlier failure is not reported again.
Statement::StepResult Statement::Step() {
    if (!stmt_) {
        lastError_ = "statement not prepared";
        lastFailureWasLock_ = false;
        return StepResult::Error;
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return StepResult::Row;
    if (rc == SQLITE_DONE)
        return StepResult::Done;
    Failed(rc);
    return StepResult::Error;
}

bool Statement::Reset() {
    return stmt_ && Check(sqlite3_reset(stmt_));
}

int Statement::ColumnCount() const {
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

std::string Statement::ColumnName(int index) const {
    const char* name = stmt_ ? sqlite3_column_name(stmt_, index) : nullptr;
    // A null name, which comes with no statement or an index out of range, becomes "". ColumnIndex
    // then matches it only for an empty name.
    return name ? name : "";
}

// Columns are walked in order and the first match is returned, so with duplicate names the
// leftmost wins.
int Statement::ColumnIndex(std::string_view name) const {
    for (int i = 0; i < ColumnCount(); ++i)
        if (EqualsIgnoringAsciiCase(ColumnName(i), name))
            return i;
    return -1;
}

bool Statement::ColumnIsNull(int index) const {
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

std::string Statement::ColumnText(int index) const {
    // sqlite3_column_text returns null for NULL. The byte count is read after the text so that it
    // matches the converted value.
    const unsigned char* text = sqlite3_column_text(stmt_, index);
    if (!text)
        return "";
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

std::string Statement::ColumnBlob(int index) const {
    // A zero-length blob also comes back as a null pointer, so NULL and an empty blob both read as
    // "".
    const void* data = sqlite3_column_blob(stmt_, index);
    if (!data)
        return "";
    return std::string(static_cast<const char*>(data),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

// NULL reads as 0, and a float is truncated toward zero: 3.9 gives 3 and -3.9 gives -3.
std::optional<std::int64_t> Statement::ColumnInteger(int index) const {
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(stmt_, index);
    case SQLITE_FLOAT:
        return static_cast<std::int64_t>(sqlite3_column_double(stmt_, index));
    case SQLITE_TEXT: {
        std::string text = ColumnText(index);
        std::int64_t value = 0;
        const char* first = text.data();
        const char* last = text.data() + text.size();
        // A leading '+' is skipped because from_chars accepts only '-', so "+42" reads 42. The
        // whole text must be consumed: "42 " and "" give nullopt, as does a number beyond int64,
        // which from_chars reports as out of range.
        if (first != last && *first == '+')
            ++first;
        auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || end != last || first == last)
            return std::nullopt;
        return value;
    }
    default:
        return std::nullopt;
    }
}

} // namespace pendlar
