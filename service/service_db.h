#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over one SQLite connection. Every value reaches SQL through bound
// parameters; statements are plain text fixed in the code.
namespace pemo::service {

class Statement
{
public:
    Statement(sqlite3 *db, std::string_view sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters are numbered from 1, in the order of the "?" marks.
    Statement &bind(int index, std::string_view text);
    Statement &bind(int index, std::int64_t value);
    Statement &bindBlob(int index, std::string_view bytes);
    Statement &bindNull(int index);
    template <typename... Args>
    Statement &bindAll(const Args &...args)
    {
        int index = 1;
        (bindOne(index++, args), ...);
        return *this;
    }

    // Advances to the next row; false when done. Throws on errors.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    std::string text(int column) const;
    std::int64_t integer(int column) const;
    bool isNull(int column) const;

private:
    void bindOne(int index, std::string_view text) { bind(index, text); }
    void bindOne(int index, const std::string &text) { bind(index, std::string_view(text)); }
    void bindOne(int index, const char *text) { bind(index, std::string_view(text)); }
    void bindOne(int index, std::int64_t value) { bind(index, value); }
    void bindOne(int index, int value) { bind(index, std::int64_t(value)); }
    void bindOne(int index, std::nullopt_t) { bindNull(index); }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

class Database
{
public:
    explicit Database(const std::filesystem::path &file);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void exec(std::string_view sql);
    Statement prepare(std::string_view sql) { return Statement(m_db, sql); }
    std::int64_t lastInsertId() const;
    int changes() const;

private:
    sqlite3 *m_db = nullptr;
};

// Runs a block in one transaction: commits at the end, rolls back when an exception leaves it.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace pemo::service
