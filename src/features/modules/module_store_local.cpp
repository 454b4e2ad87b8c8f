/*
 * Keeps modules and records as JSON array text under two preferences keys: readArray parses a
 * key's text back, and writeArray serialises a list through each item's toJson. Every changing
 * method loads the whole list, edits it in memory and writes all of it back. Without that load
 * first, unrelated items would be lost. Modules are sorted by order on both load and save. Records
 * come back newest update first but are saved in whatever order the caller passes. loadModules
 * writes the first template's modules when nothing usable is stored, so even a first read can
 * write.
 */
#include "features/modules/module_store_local.h"

#include "features/modules/module_store.h"

#include "core/platform/preferences_store.h"

#include <QHash>

#include <algorithm>

namespace {

// Turns a Latin-1 C string into the QString the preferences store takes; both key constants are
// plain ASCII.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The stored array, or nothing when the text is absent, empty, not JSON or not an array.
std::optional<Json> readArray(const char *storageKey)
{
    const std::optional<QString> text = PreferencesStore::instance().value(key(storageKey));
    if (!text || text->isEmpty())
        return std::nullopt;
    // With exceptions off, malformed text yields a discarded value instead of throwing, and
    // is_array then rejects it.
    Json parsed = Json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_array())
        return std::nullopt;
    return parsed;
}

template<typename T>
void writeArray(const char *storageKey, const QList<T> &items)
{
    // Starting from an explicit empty array means an empty list is stored as [] and reads back as
    // a present but empty array.
    Json array = Json::array();
    for (const T &item : items)
        array.push_back(item.toJson());
    PreferencesStore::instance().setValue(key(storageKey), QString::fromStdString(array.dump()));
}

void sortByOrder(QList<BusinessModule> &modules)
{
    // stable_sort keeps modules with equal order in their current relative order, so repeated
    // saves don't reshuffle ties.
    std::stable_sort(modules.begin(), modules.end(),
                     [](const BusinessModule &a, const BusinessModule &b) { return a.order < b.order; });
}

void sortNewestFirst(QList<ModuleRecord> &records)
{
    // Larger updatedAt comes first; equal values keep their stored order.
    std::stable_sort(records.begin(), records.end(),
                     [](const ModuleRecord &a, const ModuleRecord &b) { return a.updatedAt > b.updatedAt; });
}

} // namespace

QList<BusinessModule> LocalModuleStore::seedModules()
{
    const QList<BusinessTemplate> all = ModuleStore::templates();
    // An empty template list gives no modules, which loadModules then stores as an empty array.
    return all.isEmpty() ? QList<BusinessModule>{} : all.first().modules;
}

QList<BusinessModule> LocalModuleStore::loadModules()
{
    // Any stored array wins over the seed, even an empty one; only absent text, empty text or a
    // non-array value falls back to seeding.
    if (const std::optional<Json> array = readArray(modulesKey)) {
        QList<BusinessModule> modules;
        // Non-object elements and modules whose id parses empty are skipped, so they are gone from
        // storage after the next save.
        for (const Json &element : *array) {
            if (!element.is_object())
                continue;
            BusinessModule module = BusinessModule::fromJson(element);
            if (!module.id.isEmpty())
                modules.append(std::move(module));
        }
        sortByOrder(modules);
        return modules;
    }
    QList<BusinessModule> seed = seedModules();
    // Writes the seed so later reads see the same list. saveModules sorts only its own copy, hence
    // the separate sort of the returned list.
    saveModules(seed);
    sortByOrder(seed);
    return seed;
}

void LocalModuleStore::saveModules(QList<BusinessModule> modules)
{
    sortByOrder(modules);
    writeArray(modulesKey, modules);
}

void LocalModuleStore::upsertModule(const BusinessModule &module)
{
    // Loading first can seed the catalogue, so an upsert into empty storage keeps the seeded
    // modules alongside the new one.
    QList<BusinessModule> modules = loadModules();
    const auto it = std::find_if(modules.begin(), modules.end(),
                                 [&](const BusinessModule &m) { return m.id == module.id; });
    if (it != modules.end())
        *it = module;
    else
        modules.append(module);
    saveModules(std::move(modules));
}

QList<ModuleRecord> LocalModuleStore::loadRecords(const std::optional<QString> &moduleId)
{
    QList<ModuleRecord> records;
    if (const std::optional<Json> array = readArray(recordsKey)) {
        for (const Json &element : *array) {
            if (!element.is_object())
                continue;
            ModuleRecord record = ModuleRecord::fromJson(element);
            // Besides the module filter, records with an empty id are skipped, so they are absent
            // from storage after any later rewrite through these methods.
            if (record.id.isEmpty() || (moduleId && record.moduleId != *moduleId))
                continue;
            records.append(std::move(record));
        }
    }
    sortNewestFirst(records);
    return records;
}

void LocalModuleStore::saveRecords(const QList<ModuleRecord> &records)
{
    writeArray(recordsKey, records);
}

void LocalModuleStore::upsertRecord(const ModuleRecord &record)
{
    // The loaded list is already newest first, so this write also reorders storage by update time.
    QList<ModuleRecord> records = loadRecords(std::nullopt);
    const auto it = std::find_if(records.begin(), records.end(),
                                 [&](const ModuleRecord &r) { return r.id == record.id; });
    if (it != records.end())
        *it = record;
    else
        records.append(record);
    saveRecords(records);
}

void LocalModuleStore::mergeRecords(const QList<ModuleRecord> &received, const std::optional<QString> &moduleId)
{
    QList<ModuleRecord> records = loadRecords(std::nullopt);
    // Each received record drops every local one with its id and is appended; a later received
    // record with the same id drops an earlier one. Done with a lookup instead of a scan per record.
    QHash<QString, qsizetype> lastReceived;
    // insert overwrites, so each id maps to the index of its last occurrence; ids a, b, a give a→2
    // and b→1.
    for (qsizetype i = 0; i < received.size(); ++i)
        lastReceived.insert(received[i].id, i);
    records.removeIf([&](const ModuleRecord &r) {
        // With a moduleId, every local record of that module is dropped whether or not it was
        // received; records of other modules are dropped only when their id was received.
        return (moduleId && r.moduleId == *moduleId) || lastReceived.contains(r.id);
    });
    // Appends in received order, keeping only the last copy of each id; for a, b, a this appends
    // b, then the second a.
    for (qsizetype i = 0; i < received.size(); ++i)
        if (lastReceived.value(received[i].id) == i)
            records.append(received[i]);
    saveRecords(records);
}

void LocalModuleStore::removeModule(const QString &moduleId)
{
    QList<BusinessModule> modules = loadModules();
    modules.removeIf([&](const BusinessModule &m) { return m.id == moduleId; });
    saveModules(std::move(modules));
    // Runs after the module list is written, as its own separate read-modify-write of the records
    // key.
    clearModuleRecords(moduleId);
}

void LocalModuleStore::removeRecord(const QString &recordId)
{
    QList<ModuleRecord> records = loadRecords(std::nullopt);
    records.removeIf([&](const ModuleRecord &r) { return r.id == recordId; });
    saveRecords(records);
}

void LocalModuleStore::clearModuleRecords(const QString &moduleId)
{
    QList<ModuleRecord> records = loadRecords(std::nullopt);
    records.removeIf([&](const ModuleRecord &r) { return r.moduleId == moduleId; });
    saveRecords(records);
}
