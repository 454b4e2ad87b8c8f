#pragma once

#include "features/modules/module_models.h"

#include <optional>

// The local copy of modules and records: two keys of the preferences store, each holding one JSON
// array. Every operation reads the whole text, and a changing one writes the whole list back.
// Nothing here suspends, so each read-modify-write of a key runs whole before another can start.
// Errors of the preferences file itself (PreferencesError) reach the caller.
class LocalModuleStore final
{
public:
    static constexpr const char *modulesKey = "pemo_vadimor_modules_v2";
    static constexpr const char *recordsKey = "pemo_vadimor_module_records_v2";

    // Sorted by order; seeds the catalogue when no usable list is stored.
    static QList<BusinessModule> loadModules();
    // Sorts by order (stable), then writes.
    static void saveModules(QList<BusinessModule> modules);
    static void upsertModule(const BusinessModule &module);

    // Newest update first; all records, or those of one module.
    static QList<ModuleRecord> loadRecords(const std::optional<QString> &moduleId);
    // Writes the list in the given order.
    static void saveRecords(const QList<ModuleRecord> &records);
    static void upsertRecord(const ModuleRecord &record);
    // Takes a list the service returned: for one module it replaces that module's records; for all
    // modules it replaces the records it names and keeps the rest.
    static void mergeRecords(const QList<ModuleRecord> &received, const std::optional<QString> &moduleId);

    static void removeModule(const QString &moduleId); // and its records
    static void removeRecord(const QString &recordId);
    static void clearModuleRecords(const QString &moduleId);

    // The modules of the first template, freshly built.
    static QList<BusinessModule> seedModules();
};
