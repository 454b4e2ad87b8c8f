/*
 * Routes each module and record operation to the service when a session is logged in, then copies
 * the service's answer into LocalModuleStore. It falls back to the local store alone when there is
 * no session, when the call throws, or when the answer lacks the expected "items" array or "item"
 * object. Ids beginning "module_" or "record_", the form newId gives, are sent with POST on save
 * and are never sent to the service on delete. Only an ApiException with status 403 from a save
 * reaches the caller; every other std::exception is swallowed. The automation helpers build the
 * values of records that runAutomationsForRecord creates in other modules through upsertRecord.
 */
#include "features/modules/module_store.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/platform/clock.h"
#include "features/modules/module_store_local.h"
#include "features/auth/auth_session.h"

#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A path segment made from an id: UTF-8, percent-encoded as a URI component.
QString segment(const QString &id)
{
    // The id is encoded as UTF-8, and the characters ! ~ * ' ( ) are left as they are alongside
    // the unreserved ones, so "a b/c" becomes "a%20b%2Fc".
    return QString::fromLatin1(QUrl::toPercentEncoding(id, "!~*'()"));
}

bool isRefusal(const ApiException &error)
{
    // Only 403 counts; any other status, such as 401 or 500, is treated like a network failure and
    // ends in a local save.
    return error.statusCode == 403;
}

template<typename T>
QList<T> readItems(const Json &answer)
{
    // Elements that are not objects, and items whose id reads as empty, are dropped. Callers check
    // hasItems first, because operator[] on a const json needs the key to exist.
    QList<T> items;
    for (const Json &element : answer["items"]) {
        if (!element.is_object())
            continue;
        T item = T::fromJson(element);
        if (!item.id.isEmpty())
            items.append(std::move(item));
    }
    return items;
}

bool hasItems(const Json &answer)
{
    return answer.is_object() && answer.contains("items") && answer["items"].is_array();
}

bool hasItem(const Json &answer)
{
    return answer.is_object() && answer.contains("item") && answer["item"].is_object();
}

} // namespace

ModuleStore &ModuleStore::instance()
{
    static ModuleStore store;
    return store;
}

QString ModuleStore::newId(const QString &prefix)
{
    // This holds the last id issued in the process. If the clock reads 1000 twice, the second call
    // gets max(1000, 1001) = 1001, so ids never repeat or go backwards even if the clock steps
    // back.
    static qint64 last = 0;
    last = std::max(Clock::nowMicros(), last + 1);
    return prefix + u'_' + QString::number(last);
}

bool ModuleStore::serverAvailable() const
{
    return AuthSession::instance().isLoggedIn();
}

ApiClient &ModuleStore::client() const
{
    return AuthSession::instance().client();
}

// ---------------------------------------------------------------------------------------------
// Modules

QCoro::Task<QList<BusinessModule>> ModuleStore::loadModules()
{
    if (serverAvailable()) {
        try {
            const Json answer = co_await client().get(u"/builder/modules"_s);
            if (hasItems(answer)) {
                QList<BusinessModule> modules = readItems<BusinessModule>(answer);
                // The sort is stable, so modules with equal order keep the service's sequence. The
                // sorted list is what gets saved locally.
                std::stable_sort(modules.begin(), modules.end(),
                                 [](const BusinessModule &a, const BusinessModule &b) { return a.order < b.order; });
                LocalModuleStore::saveModules(modules);
                co_return modules;
            }
        } catch (const std::exception &) {
            // Any failure of the service falls back to the local copy.
        }
    }
    // This is also reached when the service answers without an "items" array.
    co_return LocalModuleStore::loadModules();
}

QCoro::Task<std::optional<BusinessModule>> ModuleStore::getModule(QString id)
{
    const QList<BusinessModule> modules = co_await loadModules();
    for (const BusinessModule &module : modules)
        if (module.id == id)
            co_return module;
    co_return std::nullopt;
}

QCoro::Task<void> ModuleStore::upsertModule(BusinessModule module)
{
    if (serverAvailable()) {
        try {
            Json answer;
            // A "module_" id comes from newId and is not yet known to the service, so it is
            // created with POST; any other id is updated in place with PUT.
            if (module.id.startsWith(u"module_"_s))
                answer = co_await client().post(u"/builder/modules"_s, module.toJson());
            else
                answer = co_await client().put(u"/builder/modules/"_s + segment(module.id), module.toJson());
            if (hasItem(answer)) {
                // The service's copy is stored, not the argument, so any id or fields the service
                // assigned replace the caller's.
                LocalModuleStore::upsertModule(BusinessModule::fromJson(answer["item"]));
                co_return;
            }
        } catch (const ApiException &error) {
            // A 403 propagates and skips the local save. A non-403 ApiException ends this catch
            // and continues to the local save below.
            if (isRefusal(error))
                throw;
        } catch (const std::exception &) {
        }
    }
    LocalModuleStore::upsertModule(module);
}

QCoro::Task<void> ModuleStore::deleteModule(QString id)
{
    // A "module_" id was never sent to the service, so only the local copy is removed. A failed
    // remote delete still removes the local one.
    if (serverAvailable() && !id.startsWith(u"module_"_s)) {
        try {
            co_await client().del(u"/builder/modules/"_s + segment(id));
        } catch (const std::exception &) {
        }
    }
    LocalModuleStore::removeModule(id);
}

QCoro::Task<void> ModuleStore::applyTemplate(BusinessTemplate businessTemplate)
{
    // Every template module is saved once first. Those with automations or a "relacion" field are
    // then saved a second time, after all the template's modules have been saved once.
    for (const BusinessModule &module : std::as_const(businessTemplate.modules))
        co_await upsertModule(module);
    for (const BusinessModule &module : std::as_const(businessTemplate.modules)) {
        const bool hasConnection = std::any_of(module.fields.cbegin(), module.fields.cend(),
                                               [](const ModuleField &f) { return f.type == u"relacion"; });
        if (!module.automations.isEmpty() || hasConnection)
            co_await upsertModule(module);
    }
}

// ---------------------------------------------------------------------------------------------
// Records

QCoro::Task<QList<ModuleRecord>> ModuleStore::loadRecords(std::optional<QString> moduleId)
{
    if (serverAvailable()) {
        try {
            const QString path = moduleId ? u"/builder/modules/"_s + segment(*moduleId) + u"/records"_s
                                          : u"/builder/records"_s;
            const Json answer = co_await client().get(path);
            if (hasItems(answer)) {
                QList<ModuleRecord> records = readItems<ModuleRecord>(answer);
                std::stable_sort(records.begin(), records.end(), [](const ModuleRecord &a, const ModuleRecord &b) {
                    // This puts the newest record first, comparing updatedAt by microseconds only.
                    return a.updatedAt > b.updatedAt;
                });
                // The moduleId is passed along so the local merge knows which records the list
                // covers: one module, or all records when it is nullopt.
                LocalModuleStore::mergeRecords(records, moduleId);
                co_return records;
            }
        } catch (const std::exception &) {
        }
    }
    co_return LocalModuleStore::loadRecords(moduleId);
}

QCoro::Task<void> ModuleStore::upsertRecord(ModuleRecord record)
{
    if (serverAvailable()) {
        try {
            Json answer;
            // A "record_" id is posted to its module's records path, so record.moduleId must be
            // set for new records.
            if (record.id.startsWith(u"record_"_s))
                answer = co_await client().post(u"/builder/modules/"_s + segment(record.moduleId) + u"/records"_s,
                                                record.toJson());
            else
                answer = co_await client().put(u"/builder/records/"_s + segment(record.id), record.toJson());
            if (hasItem(answer)) {
                LocalModuleStore::upsertRecord(ModuleRecord::fromJson(answer["item"]));
                co_return;
            }
        } catch (const ApiException &error) {
            if (isRefusal(error))
                throw;
        } catch (const std::exception &) {
        }
    }
    LocalModuleStore::upsertRecord(record);
}

QCoro::Task<void> ModuleStore::deleteRecord(QString id)
{
    if (serverAvailable() && !id.startsWith(u"record_"_s)) {
        try {
            co_await client().del(u"/builder/records/"_s + segment(id));
        } catch (const std::exception &) {
        }
    }
    LocalModuleStore::removeRecord(id);
}

QCoro::Task<void> ModuleStore::clearModuleRecords(QString moduleId)
{
    if (serverAvailable()) {
        try {
            // Unlike the single deletes, this is sent whatever the module id looks like.
            co_await client().del(u"/builder/modules/"_s + segment(moduleId) + u"/records"_s);
        } catch (const std::exception &) {
        }
    }
    LocalModuleStore::clearModuleRecords(moduleId);
}

// ---------------------------------------------------------------------------------------------
// Automations

std::optional<QString> ModuleStore::firstValueOfType(const BusinessModule &module, const ModuleRecord &record,
                                                     const QString &type)
{
    // Fields are scanned in list order, not by their order value. A field whose value is missing,
    // null or only blanks is passed over, so a number 12 yields "12".
    for (const ModuleField &field : module.fields) {
        if (field.type != type)
            continue;
        const auto it = record.values.find(field.id.toStdString());
        if (it == record.values.end())
            continue;
        const QString value = json_read::text(*it).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

QString ModuleStore::recordTitle(const BusinessModule &module, const ModuleRecord &record)
{
    QList<ModuleField> listed;
    for (const ModuleField &field : module.fields)
        if (field.showInList)
            listed.append(field);
    // Only fields with showInList are considered, sorted stably by order. The title is the first
    // non-blank value, or "Registro" when there is none.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const ModuleField &a, const ModuleField &b) { return a.order < b.order; });
    for (const ModuleField &field : std::as_const(listed)) {
        const auto it = record.values.find(field.id.toStdString());
        if (it == record.values.end())
            continue;
        const QString value = json_read::text(*it).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return u"Registro"_s;
}

Json ModuleStore::automationValues(const BusinessModule &source, const ModuleRecord &record,
                                   const BusinessModule &target)
{
    const QString title = recordTitle(source, record);
    const std::optional<QString> date = firstValueOfType(source, record, u"fecha"_s);
    const std::optional<QString> time = firstValueOfType(source, record, u"hora"_s);
    const std::optional<QString> money = firstValueOfType(source, record, u"moneda"_s);

    Json values = Json::object();
    for (const ModuleField &field : target.fields) {
        const std::string key = field.id.toStdString();
        const QString &type = field.type;
        // A relation field pointing at the source module gets the triggering record's id. A
        // relation field pointing at any other module is left out.
        if (type == u"relacion" && field.relationModuleId == source.id) {
            values[key] = record.id.toStdString();
        } else if (type == u"texto" || type == u"nota") {
            // Each text or note field gets "source name: title", for example "Ventas: Pedido 12".
            // If two fields share an id, the first one's value is kept.
            if (!values.contains(key))
                values[key] = (source.name + u": "_s + title).toStdString();
        } else if (type == u"fecha" && date) {
            values[key] = date->toStdString();
        } else if (type == u"hora" && time) {
            values[key] = time->toStdString();
        } else if (type == u"moneda" && money) {
            values[key] = money->toStdString();
        } else if (type == u"lista" && !field.options.isEmpty()) {
            values[key] = field.options.first().toStdString();
        }
    }
    return values;
}

QCoro::Task<void> ModuleStore::runAutomationsForRecord(BusinessModule module, ModuleRecord record)
{
    QList<ModuleAutomation> rules;
    for (const ModuleAutomation &rule : std::as_const(module.automations))
        if (rule.enabled && rule.trigger == u"record_created" && rule.action == u"create_record")
            rules.append(rule);
    std::stable_sort(rules.begin(), rules.end(),
                     [](const ModuleAutomation &a, const ModuleAutomation &b) { return a.order < b.order; });

    for (const ModuleAutomation &rule : std::as_const(rules)) {
        // Rules without a target, with an empty target, or pointing at their own module are
        // skipped, so an automation never adds records to the module that triggered it.
        if (!rule.targetModuleId || rule.targetModuleId->isEmpty() || *rule.targetModuleId == module.id)
            continue;
        // Each rule reloads all modules through loadModules, which means one service request per
        // rule when a session is logged in.
        const std::optional<BusinessModule> target = co_await getModule(*rule.targetModuleId);
        if (!target)
            continue;

        ModuleRecord created;
        created.createdAt = Timestamp::now();
        created.updatedAt = created.createdAt;
        created.values = automationValues(module, record, *target);
        // A non-empty targetStatusId wins; otherwise the target's defaultStatus supplies the
        // status.
        created.status = rule.targetStatusId && !rule.targetStatusId->isEmpty() ? *rule.targetStatusId
                                                                                 : target->defaultStatus().id;
        // A "record_" id makes upsertRecord POST the record. A 403 there ends the loop and leaves
        // the remaining rules unrun.
        created.id = newId(u"record"_s);
        created.moduleId = target->id;
        co_await upsertRecord(std::move(created));
    }
}
