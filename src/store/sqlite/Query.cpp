/*
 * Runs a Query's SQL with its Params on the shared Database. Prepare finalizes any earlier
 * statement, prepares the text and binds each parameter by position. Open then steps once to stand
 * on the first row, Next steps on, and the Field readers look columns up by name in the current
 * row. ExecSQL runs the text without keeping any row. Each failure copies the message and lock
 * flag from whichever layer failed into the query and leaves no prepared statement behind.
 */
#include "store/sqlite/Query.h"

#include "store/sqlite/Database.h"

namespace pendlar {

bool Query::Fail(const std::string& message, bool lock) {
    lastError_ = message;
    lastFailureWasLock_ = lock;
    return false;
}

bool Query::Prepare() {
    Close();
    if (!database_.Prepare(SQL, statement_))
        return Fail(database_.LastError(), database_.LastFailureWasLock());
    // Params[i] binds to placeholder i+1: with Params {42, "abc"}, 42 goes to ?1 and "abc" to ?2.
    // The variant is tested as NULL, integer, then text, so whatever remains is the blob.
    for (std::size_t i = 0; i < Params.size(); ++i) {
        int index = static_cast<int>(i) + 1;
        const SqlValue& value = Params[i];
        bool bound = false;
        if (std::holds_alternative<std::monostate>(value))
            bound = statement_.BindNull(index);
        else if (const auto* n = std::get_if<std::int64_t>(&value))
            bound = statement_.BindInteger(index, *n);
        else if (const auto* s = std::get_if<std::string>(&value))
            bound = statement_.BindText(index, *s);
        else
            bound = statement_.BindBlob(index, std::get<SqlBlob>(value).Bytes);
        // The message and lock flag are taken from the statement before it is finalized, so the
        // query never keeps a half-bound statement after a failure.
        if (!bound) {
            std::string message = statement_.LastError();
            const bool lock = statement_.LastFailureWasLock();
            statement_.Finalize();
            return Fail(message, lock);
        }
    }
    return true;
}

bool Query::Open() {
    if (!Prepare())
        return false;
    // Open steps once here, so a query with rows already stands on the first one when it returns.
    // An empty result still makes the query active, but on Eof.
    switch (statement_.Step()) {
    case Statement::StepResult::Row:
        eof_ = false;
        break;
    case Statement::StepResult::Done:
        eof_ = true;
        break;
    case Statement::StepResult::Error: {
        std::string message = statement_.LastError();
        const bool lock = statement_.LastFailureWasLock();
        statement_.Finalize();
        return Fail(message, lock);
    }
    }
    active_ = true;
    return true;
}

bool Query::ExecSQL() {
    Close();
    // Without parameters the text goes through Database::Execute, which runs every statement in
    // it. With parameters only the first statement is prepared, and it is stepped once.
    if (Params.empty()) {
        if (!database_.Execute(SQL))
            return Fail(database_.LastError(), database_.LastFailureWasLock());
        return true;
    }
    if (!Prepare())
        return false;
    Statement::StepResult result = statement_.Step();
    // The error and lock flag are read before Finalize, and the statement is finalized whatever
    // the result, so an executed query never stays active.
    std::string message = statement_.LastError();
    const bool lock = statement_.LastFailureWasLock();
    statement_.Finalize();
    if (result == Statement::StepResult::Error)
        return Fail(message, lock);
    return true;
}

bool Query::Next() {
    // Next on a closed or finished query does nothing and reports success. A read error sets Eof,
    // so a loop that tests Eof ends.
    if (!active_ || eof_)
        return true;
    switch (statement_.Step()) {
    case Statement::StepResult::Row:
        return true;
    case Statement::StepResult::Done:
        eof_ = true;
        return true;
    case Statement::StepResult::Error:
        eof_ = true;
        return Fail(statement_.LastError(), statement_.LastFailureWasLock());
    }
    return true;
}

void Query::Close() {
    statement_.Finalize();
    active_ = false;
    eof_ = true;
}

// Field lookups need an active query standing on a row. -1 makes each Field reader return nullopt
// and FieldIsNull return false.
int Query::CurrentField(const std::string& name) const {
    if (!active_ || eof_)
        return -1;
    return statement_.ColumnIndex(name);
}

std::optional<std::string> Query::FieldText(const std::string& name) const {
    int index = CurrentField(name);
    if (index < 0)
        return std::nullopt;
    return statement_.ColumnText(index);
}

// ColumnInteger itself gives nullopt for a blob or a text that is no number, and 0 for NULL.
std::optional<std::int64_t> Query::FieldInteger(const std::string& name) const {
    int index = CurrentField(name);
    if (index < 0)
        return std::nullopt;
    return statement_.ColumnInteger(index);
}

std::optional<std::string> Query::FieldBlob(const std::string& name) const {
    int index = CurrentField(name);
    if (index < 0)
        return std::nullopt;
    return statement_.ColumnBlob(index);
}

bool Query::FieldIsNull(const std::string& name) const {
    const int index = CurrentField(name);
    return index >= 0 && statement_.ColumnIsNull(index);
}

} // namespace pendlar
