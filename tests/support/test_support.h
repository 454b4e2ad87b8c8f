#pragma once

#include <QString>
#include <QTemporaryDir>

#include "support/wait_for_task.h"

#include <memory>

// A fresh preferences file in a temporary folder, made the process-wide store for the life of
// the object. PEMO_DATA_DIR points at the same folder.
class TempPreferences
{
public:
    TempPreferences();
    ~TempPreferences();

    QString dir() const { return m_dir.path(); }
    QString file() const;

private:
    QTemporaryDir m_dir;
};
