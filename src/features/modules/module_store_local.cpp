// The local half of ModuleStore: two keys of the preferences store, each holding one JSON array.
// Every operation reads the whole text, and a changing one writes the whole list back. None of
// them suspends, so a read-modify-write of one key always completes before another starts.

#include "features/modules/module_store.h"

#include "core/platform/preferences_store.h"

#include <algorithm>

namespace {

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
    Json parsed = Json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_array())
        return std::nullopt;
    return parsed;
}

template<typename T>
void writeArray(const char *storageKey, const QList<T> &items)
{
    Json array = Json::array();
    for (const T &item : items)
        array.push_back(item.toJson());
    PreferencesStore::instance().setValue(key(storageKey), QString::fromStdString(array.dump()));
}

void sortByOrder(QList<BusinessModule> &modules)
{
    std::stable_sort(modules.begin(), modules.end(),
                     [](const BusinessModule &a, const BusinessModule &b) { return a.order < b.order; });
}

void sortNewestFirst(QList<ModuleRecord> &records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const ModuleRecord &a, const ModuleRecord &b) { return a.updatedAt > b.updatedAt; });
}

} // namespace

QList<BusinessModule> ModuleStore::seedModules()
{
    const QList<BusinessTemplate> all = templates();
    return all.isEmpty() ? QList<BusinessModule>{} : all.first().modules;
}

QList<BusinessModule> ModuleStore::loadModulesLocal()
{
    if (const std::optional<Json> array = readArray(modulesKey)) {
        QList<BusinessModule> modules;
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
    saveModulesLocal(seed);
    sortByOrder(seed);
    return seed;
}

void ModuleStore::saveModulesLocal(QList<BusinessModule> modules)
{
    sortByOrder(modules);
    writeArray(modulesKey, modules);
}

void ModuleStore::upsertModuleLocal(const BusinessModule &module)
{
    QList<BusinessModule> modules = loadModulesLocal();
    const auto it = std::find_if(modules.begin(), modules.end(),
                                 [&](const BusinessModule &m) { return m.id == module.id; });
    if (it != modules.end())
        *it = module;
    else
        modules.append(module);
    saveModulesLocal(std::move(modules));
}

QList<ModuleRecord> ModuleStore::loadRecordsLocal(const std::optional<QString> &moduleId)
{
    QList<ModuleRecord> records;
    if (const std::optional<Json> array = readArray(recordsKey)) {
        for (const Json &element : *array) {
            if (!element.is_object())
                continue;
            ModuleRecord record = ModuleRecord::fromJson(element);
            if (record.id.isEmpty() || (moduleId && record.moduleId != *moduleId))
                continue;
            records.append(std::move(record));
        }
    }
    sortNewestFirst(records);
    return records;
}

void ModuleStore::saveRecordsLocal(const QList<ModuleRecord> &records)
{
    writeArray(recordsKey, records);
}

void ModuleStore::upsertRecordLocal(const ModuleRecord &record)
{
    QList<ModuleRecord> records = loadRecordsLocal(std::nullopt);
    const auto it = std::find_if(records.begin(), records.end(),
                                 [&](const ModuleRecord &r) { return r.id == record.id; });
    if (it != records.end())
        *it = record;
    else
        records.append(record);
    saveRecordsLocal(records);
}

void ModuleStore::mergeRecordsLocal(const QList<ModuleRecord> &received, const std::optional<QString> &moduleId)
{
    QList<ModuleRecord> records = loadRecordsLocal(std::nullopt);
    if (moduleId)
        records.removeIf([&](const ModuleRecord &r) { return r.moduleId == *moduleId; });
    for (const ModuleRecord &record : received) {
        records.removeIf([&](const ModuleRecord &r) { return r.id == record.id; });
        records.append(record);
    }
    saveRecordsLocal(records);
}

void ModuleStore::removeModuleLocal(const QString &moduleId)
{
    QList<BusinessModule> modules = loadModulesLocal();
    modules.removeIf([&](const BusinessModule &m) { return m.id == moduleId; });
    saveModulesLocal(std::move(modules));
    clearModuleRecordsLocal(moduleId);
}

void ModuleStore::removeRecordLocal(const QString &recordId)
{
    QList<ModuleRecord> records = loadRecordsLocal(std::nullopt);
    records.removeIf([&](const ModuleRecord &r) { return r.id == recordId; });
    saveRecordsLocal(records);
}

void ModuleStore::clearModuleRecordsLocal(const QString &moduleId)
{
    QList<ModuleRecord> records = loadRecordsLocal(std::nullopt);
    records.removeIf([&](const ModuleRecord &r) { return r.moduleId == moduleId; });
    saveRecordsLocal(records);
}
