/*
 * Keeps text preferences in one SQLite table whose connection is opened lazily. value, setValue
 * and remove each call open(), prepare one statement and step it once. Every failure throws
 * PreferencesError with the file's absolute path and SQLite's message.
 */
#include "core/platform/preferences_store.h"

#include "core/platform/app_paths.h"

#include <sqlite3.h>

#include <QFileInfo>

namespace {

// The store is created on first instance() call unless useFile() set one first; replacing it
// closes the old connection through its destructor.
std::unique_ptr<PreferencesStore> &processStore()
{
    static std::unique_ptr<PreferencesStore> store;
    return store;
}

// Finalizes a prepared statement on every path out of a scope.
struct Statement
{
    sqlite3_stmt *handle = nullptr;
    // sqlite3_finalize on a null handle does nothing, so a failed prepare leaves nothing to clean
    // up.
    ~Statement() { sqlite3_finalize(handle); }
};

} // namespace

PreferencesStore::PreferencesStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

PreferencesStore::~PreferencesStore()
{
    // sqlite3_close on null does nothing, so a store that never opened has nothing to close.
    sqlite3_close(m_db);
}

PreferencesStore &PreferencesStore::instance()
{
    auto &store = processStore();
    if (!store)
        store = std::make_unique<PreferencesStore>(AppPaths::preferencesFile());
    return *store;
}

void PreferencesStore::useFile(const QString &filePath)
{
    // Replaces the store even when instance() already made one, so references taken earlier then
    // point to a destroyed object.
    processStore() = std::make_unique<PreferencesStore>(filePath);
}

void PreferencesStore::fail(const QString &what) const
{
    const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("sin conexión");
    throw PreferencesError(
        QStringLiteral("%1 (%2): %3").arg(what, QFileInfo(m_filePath).absoluteFilePath(), reason).toStdString());
}

void PreferencesStore::open()
{
    if (m_db)
        return;
    const QByteArray path = m_filePath.toUtf8();
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails, and that handle must still be
        // closed; a null handle means SQLite could not allocate one.
        const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("sin memoria");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw PreferencesError(QStringLiteral("No se pudo abrir el archivo de preferencias (%1): %2")
                                   .arg(QFileInfo(m_filePath).absoluteFilePath(), reason)
                                   .toStdString());
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement reports busy.
    sqlite3_busy_timeout(m_db, 5000);
    const char *setup = "PRAGMA journal_mode=WAL;"
                        "PRAGMA synchronous=FULL;"
                        "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";
    // Runs on every open; CREATE TABLE IF NOT EXISTS leaves an existing table and its rows
    // untouched.
    if (sqlite3_exec(m_db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw PreferencesError(QStringLiteral("No se pudo preparar el archivo de preferencias (%1): %2")
                                   .arg(QFileInfo(m_filePath).absoluteFilePath(), reason)
                                   .toStdString());
    }
}

std::optional<QString> PreferencesStore::value(const QString &key)
{
    open();
    Statement st;
    if (sqlite3_prepare_v2(m_db, "SELECT value FROM preferences WHERE key = ?1", -1, &st.handle, nullptr) != SQLITE_OK)
        fail(QStringLiteral("No se pudo leer el archivo de preferencias"));
    const QByteArray k = key.toUtf8();
    // SQLITE_TRANSIENT makes SQLite keep its own copy of the key bytes.
    sqlite3_bind_text(st.handle, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    // key is the primary key, so there is at most one row: ROW gives its value, DONE means the key
    // is absent, and any other result throws.
    switch (sqlite3_step(st.handle)) {
    case SQLITE_ROW: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st.handle, 0));
        const int bytes = sqlite3_column_bytes(st.handle, 0);
        return QString::fromUtf8(text, bytes);
    }
    case SQLITE_DONE:
        return std::nullopt;
    default:
        fail(QStringLiteral("No se pudo leer el archivo de preferencias"));
    }
}

void PreferencesStore::setValue(const QString &key, const QString &text)
{
    open();
    Statement st;
    // Upsert: inserts a new key or overwrites the value of an existing one in a single statement.
    if (sqlite3_prepare_v2(m_db, "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &st.handle, nullptr)
        != SQLITE_OK)
        fail(QStringLiteral("No se pudo escribir el archivo de preferencias"));
    const QByteArray k = key.toUtf8();
    const QByteArray v = text.toUtf8();
    sqlite3_bind_text(st.handle, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st.handle, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.handle) != SQLITE_DONE)
        fail(QStringLiteral("No se pudo escribir el archivo de preferencias"));
}

void PreferencesStore::remove(const QString &key)
{
    open();
    Statement st;
    if (sqlite3_prepare_v2(m_db, "DELETE FROM preferences WHERE key = ?1", -1, &st.handle, nullptr) != SQLITE_OK)
        fail(QStringLiteral("No se pudo escribir el archivo de preferencias"));
    const QByteArray k = key.toUtf8();
    sqlite3_bind_text(st.handle, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    // Deleting an absent key still ends with DONE, so removing a missing key is not an error.
    if (sqlite3_step(st.handle) != SQLITE_DONE)
        fail(QStringLiteral("No se pudo escribir el archivo de preferencias"));
}
