/*
 * Finds the per-user data folder, creating it when it is missing, and places the preferences file
 * inside that folder.
 */
#include "core/platform/app_paths.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

QString AppPaths::dataDir()
{
    QString dir = qEnvironmentVariable("PEMO_DATA_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        throw std::runtime_error("no hay carpeta de datos del usuario");
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // throws.
    if (!QDir().mkpath(dir))
        throw std::runtime_error(QStringLiteral("no se pudo crear la carpeta %1").arg(dir).toStdString());
    return QDir(dir).absolutePath();
}

QString AppPaths::preferencesFile()
{
    return QDir(dataDir()).filePath(QStringLiteral("preferences.sqlite3"));
}
