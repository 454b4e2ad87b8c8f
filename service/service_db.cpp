/*
 * Wraps the SQLite C API in three RAII types. Database owns a connection opened read-write,
 * created when missing, with full mutex and a busy timeout. Statement owns one prepared statement
 * and keeps the raw connection only for error messages. Transaction brackets a block with BEGIN
 * IMMEDIATE and rolls back unless commit ran. SQLite failures become std::runtime_error carrying
 * the connection's message.
 */
#include "service_db.h"

#include <sqlite3.h>

#include <stdexcept>

namespace pemo::service {

namespace {
[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    // A null connection falls back to a fixed label instead of a message.
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "sqlite"));
}
} // namespace

Statement::Statement(sqlite3 *db, std::string_view sql) : m_db(db)
{
    // The explicit size means the SQL view does not need a terminating zero.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

Statement &Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end before the statement is
    // stepped.
    if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Statement &Statement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Statement &Statement::bindBlob(int index, std::string_view bytes)
{
    if (sqlite3_bind_blob(m_stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Statement &Statement::bindNull(int index)
{
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other result code throws; fail never returns.
    fail(m_db, "step");
}

void Statement::run()
{
    while (step()) {
    }
}

std::string Statement::text(int column) const
{
    // Reading through the blob accessor returns TEXT and BLOB byte for byte, embedded zero bytes
    // included. NULL yields an empty string, so use isNull to tell the two apart.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

Database::Database(const std::filesystem::path &file)
{
    if (sqlite3_open_v2(file.string().c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        // The constructor throws, so the destructor will not run; the handle SQLite may have
        // allocated is closed here instead.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    // A locked database is retried for up to 5000 ms before a statement fails with busy.
    sqlite3_busy_timeout(m_db, 5000);
}

Database::~Database() { sqlite3_close(m_db); }

void Database::exec(std::string_view sql)
{
    // sqlite3_exec needs a zero-terminated string, which a string_view does not guarantee.
    const std::string text(sql);
    char *error = nullptr;
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "exec";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

std::int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

int Database::changes() const { return sqlite3_changes(m_db); }

// IMMEDIATE takes the write lock at the start, so a conflict surfaces here, after the busy
// timeout, rather than halfway through the block.
Transaction::Transaction(Database &db) : m_db(db) { m_db.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            // A rollback error is swallowed, because throwing from a destructor during unwinding
            // would terminate the program.
            m_db.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    m_db.exec("COMMIT");
    // m_done is set only after COMMIT succeeds; if COMMIT throws, the destructor still attempts a
    // rollback.
    m_done = true;
}

} // namespace pemo::service
