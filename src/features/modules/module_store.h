#pragma once

#include "features/modules/module_models.h"

#include <QCoroTask>

#include <optional>

class ApiClient;

// The single entry point through which screens read and write modules and records. With a session
// every operation goes to the service first and copies its answer into the local store; without
// one, or when the service fails, it works on the local store alone. Only a save that the service
// refuses with 403 reaches the caller as an error (ApiException).
//
// The store keeps nothing in memory: every call reads the two local keys afresh, and every object
// it returns belongs to the caller.
class ModuleStore final
{
public:
    static ModuleStore &instance();

    // Prefix, "_" and the current time in microseconds since the epoch; strictly increasing
    // within a process, so two ids asked for in the same microsecond still differ.
    static QString newId(const QString &prefix);

    // The five business templates, built afresh on every call.
    static QList<BusinessTemplate> templates();

    QCoro::Task<QList<BusinessModule>> loadModules();
    QCoro::Task<std::optional<BusinessModule>> getModule(QString id);
    QCoro::Task<void> upsertModule(BusinessModule module);
    QCoro::Task<void> deleteModule(QString id);

    QCoro::Task<QList<ModuleRecord>> loadRecords(std::optional<QString> moduleId = std::nullopt);
    QCoro::Task<void> upsertRecord(ModuleRecord record);
    QCoro::Task<void> deleteRecord(QString id);
    QCoro::Task<void> clearModuleRecords(QString moduleId);

    QCoro::Task<void> applyTemplate(BusinessTemplate businessTemplate);

    // Runs the automations of `module` for `record`, which has just been created.
    QCoro::Task<void> runAutomationsForRecord(BusinessModule module, ModuleRecord record);

    // The rules behind the automations, public so that they can be checked on their own.
    static Json automationValues(const BusinessModule &source, const ModuleRecord &record,
                                 const BusinessModule &target);
    static std::optional<QString> firstValueOfType(const BusinessModule &module, const ModuleRecord &record,
                                                   const QString &type);
    static QString recordTitle(const BusinessModule &module, const ModuleRecord &record);

private:
    ModuleStore() = default;

    bool serverAvailable() const;
    ApiClient &client() const;
};
