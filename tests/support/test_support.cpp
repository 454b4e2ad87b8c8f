#include "support/test_support.h"

#include "core/platform/preferences_store.h"

#include <QDir>

TempPreferences::TempPreferences()
{
    qputenv("PEMO_DATA_DIR", m_dir.path().toUtf8());
    PreferencesStore::useFile(file());
}

TempPreferences::~TempPreferences()
{
    // Leave a closed store behind so that nothing keeps the removed file open.
    PreferencesStore::useFile(QDir(m_dir.path()).filePath(QStringLiteral("closed.sqlite3")));
}

QString TempPreferences::file() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("preferences.sqlite3"));
}
