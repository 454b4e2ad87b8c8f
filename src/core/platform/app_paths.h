#pragma once

#include <QString>

// Per-user folders of the program.
class AppPaths final
{
public:
    AppPaths() = delete;

    // PEMO_DATA_DIR when set, else the per-user application data folder. Created on demand;
    // throws std::runtime_error when it cannot be created.
    static QString dataDir();
    static QString preferencesFile();
};
