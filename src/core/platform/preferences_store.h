#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

struct sqlite3;

// Raised when the preferences file cannot be opened, read or written. The text names the file
// and SQLite's reason.
class PreferencesError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Key to text store kept in one SQLite file: one table, WAL journal, synchronous=FULL. Every
// write is one transaction, so a crash in the middle of it leaves the previous value.
class PreferencesStore final
{
public:
    explicit PreferencesStore(QString filePath);
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

    // The process-wide store on AppPaths::preferencesFile(), opened on first use.
    static PreferencesStore &instance();
    // Points the process-wide store at another file (tests use one per case).
    static void useFile(const QString &filePath);

    QString filePath() const { return m_filePath; }

    std::optional<QString> value(const QString &key);
    void setValue(const QString &key, const QString &text);
    void remove(const QString &key);

private:
    void open();
    [[noreturn]] void fail(const QString &what) const;

    QString m_filePath;
    sqlite3 *m_db = nullptr;
};
