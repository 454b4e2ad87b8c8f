// The store with a session: the service first, the local copy as its mirror and fallback.

#include "features/modules/module_store.h"
#include "features/modules/module_store_local.h"

#include "core/api/api_exception.h"
#include "core/platform/preferences_store.h"
#include "features/auth/auth_session.h"
#include "support/service_fixture.h"
#include "support/test_support.h"

#include "api/scripted_server.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// This lists ids in iteration order, so a comparison checks both membership and order.
QStringList idsOf(const auto &items)
{
    QStringList ids;
    for (const auto &item : items)
        ids.append(item.id);
    return ids;
}

// The name equals the id and the order is as given. Every other member keeps its default.
BusinessModule module(const QString &id, int order)
{
    BusinessModule m;
    m.id = id;
    m.name = id;
    m.order = order;
    return m;
}

// Both timestamps come from the real clock at the call, so records built later sort as newer.
// Values default to an empty object.
ModuleRecord record(const QString &id, const QString &moduleId, Json values = Json::object())
{
    ModuleRecord r;
    r.id = id;
    r.moduleId = moduleId;
    r.values = std::move(values);
    r.createdAt = Timestamp::now();
    r.updatedAt = r.createdAt;
    return r;
}

// The first template of ModuleStore::templates() serves these tests as the events catalogue of
// five modules.
BusinessTemplate eventsTemplate()
{
    return ModuleStore::templates().first();
}

// qFatal aborts the whole test run, not just one test, when the template has no module with that
// id.
BusinessModule moduleOf(const BusinessTemplate &t, const QString &id)
{
    for (const BusinessModule &m : t.modules)
        if (m.id == id)
            return m;
    qFatal("no module %s", qPrintable(id));
}

// This builds the API base URL for the scripted server on the loopback address at its port.
QString baseUrlOf(const ScriptedServer &server)
{
    return u"http://127.0.0.1:%1/wp-json/pemovadi/v1"_s.arg(server.port());
}

} // namespace

// Tests get a fresh preferences file in init. Those that call goOnline also own a ServiceFixture,
// which cleanup drops before the preferences file.
class ModuleStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_prefs = std::make_unique<TempPreferences>(); }
    void cleanup()
    {
        m_service.reset();
        m_prefs.reset();
    }

    void modulesRoundTripAndTheLocalCopyFollows();
    void recordListsReplaceOrUpdateTheLocalCopy();
    void prefixedIdsArePostedAndNeverDeletedRemotely();
    void serviceFailuresFallBackToTheLocalCopy_data();
    void serviceFailuresFallBackToTheLocalCopy();
    void stoppedServiceFallsBackToTheLocalCopy();
    void refusedSaveReachesTheCallerAndStoresNothing();
    void overlappingModuleSavesLoseNothing();
    void eventsTemplateIsNineSavesAndIdempotent();

    void automationsOfTheEventsTemplate();
    void automationRulesThatDoNotRun();
    void automationsRunInOrderWithTheirStatus();
    void automationValueRules();
    void refusalStopsTheAutomationRun();

private:
    // A service with one verified account, and the session logged in to it.
    void goOnline(ServiceFixture::Config config = {})
    {
        // The config defaults to an empty ServiceFixture::Config, and tests that need a record
        // limit pass maxRecords.
        m_service = std::make_unique<ServiceFixture>(config);
        m_service->loginAs(m_service->createVerifiedAccount());
        // QVERIFY only returns from this helper, so a failed login is reported but the calling
        // test continues.
        QVERIFY(AuthSession::instance().isLoggedIn());
    }

    std::unique_ptr<TempPreferences> m_prefs;
    std::unique_ptr<ServiceFixture> m_service;
    ModuleStore &m_store = ModuleStore::instance();
};

void ModuleStoreTest::modulesRoundTripAndTheLocalCopyFollows()
{
    goOnline();
    // A new company holds no modules: the answer is an empty catalogue, not the seed.
    QVERIFY(waitForTask(m_store.loadModules()).isEmpty());
    QCOMPARE(PreferencesStore::instance().value(QString::fromLatin1(LocalModuleStore::modulesKey)), u"[]"_s);

    BusinessModule clients = module(u"clients"_s, 2);
    clients.fields.append(ModuleField::fromJson(Json{{"id", "name"}, {"type", "texto"}}));
    waitForTask(m_store.upsertModule(clients));
    // "dates" (order 1) is saved after "clients" (order 2) yet loads first, so the list is sorted
    // by order.
    waitForTask(m_store.upsertModule(module(u"dates"_s, 1)));

    const QList<BusinessModule> modules = waitForTask(m_store.loadModules());
    QCOMPARE(idsOf(modules), (QStringList{u"dates"_s, u"clients"_s}));
    QCOMPARE(modules[1], clients);
    // After a remote load, the local mirror holds exactly the list that was returned.
    QCOMPARE(LocalModuleStore::loadModules(), modules);

    QCOMPARE(waitForTask(m_store.getModule(u"clients"_s)), std::optional(clients));
    QCOMPARE(waitForTask(m_store.getModule(u"nadie"_s)), std::nullopt);

    waitForTask(m_store.deleteModule(u"clients"_s));
    // Deleting an unprefixed id sends one DELETE for that module.
    QCOMPARE(m_service->service().requestCount("DELETE", "/builder/modules/clients"), 1);
    QCOMPARE(idsOf(waitForTask(m_store.loadModules())), QStringList{u"dates"_s});
}

void ModuleStoreTest::recordListsReplaceOrUpdateTheLocalCopy()
{
    goOnline();
    waitForTask(m_store.upsertModule(module(u"x"_s, 1)));
    waitForTask(m_store.upsertModule(module(u"y"_s, 2)));
    waitForTask(m_store.upsertRecord(record(u"x-1"_s, u"x"_s, Json{{"name", "Ana"}, {"n", 7.0}})));
    waitForTask(m_store.upsertRecord(record(u"y-1"_s, u"y"_s)));
    // Records the service never saw, as if written while it was unreachable.
    LocalModuleStore::upsertRecord(record(u"x-local"_s, u"x"_s));
    LocalModuleStore::upsertRecord(record(u"y-local"_s, u"y"_s));

    const QList<ModuleRecord> all = waitForTask(m_store.loadRecords());
    // Only the service's records come back, newest first. y-1 was created after x-1.
    QCOMPARE(idsOf(all), (QStringList{u"y-1"_s, u"x-1"_s}));
    // The list of all records keeps local records it does not name.
    QCOMPARE(LocalModuleStore::loadRecords(std::nullopt).size(), 4);

    const QList<ModuleRecord> ofX = waitForTask(m_store.loadRecords(u"x"_s));
    QCOMPARE(idsOf(ofX), QStringList{u"x-1"_s});
    // Comparing the dumped text shows that 7.0 stays a float after passing through the service.
    QCOMPARE(ofX.first().values.dump(), Json({{"name", "Ana"}, {"n", 7.0}}).dump());
    // The list of one module replaces that module's local records, and only those.
    QCOMPARE(idsOf(LocalModuleStore::loadRecords(std::nullopt)), (QStringList{u"y-local"_s, u"y-1"_s, u"x-1"_s}));

    // Both removals reach the service. y-local survives every step, because neither the full list
    // nor the list of module x names it.
    waitForTask(m_store.deleteRecord(u"y-1"_s));
    waitForTask(m_store.clearModuleRecords(u"x"_s));
    QCOMPARE(m_service->service().requestCount("DELETE", "/builder/records/y-1"), 1);
    QCOMPARE(m_service->service().requestCount("DELETE", "/builder/modules/x/records"), 1);
    QVERIFY(waitForTask(m_store.loadRecords()).isEmpty());
    QCOMPARE(idsOf(LocalModuleStore::loadRecords(std::nullopt)), QStringList{u"y-local"_s});
}

void ModuleStoreTest::prefixedIdsArePostedAndNeverDeletedRemotely()
{
    goOnline();
    auto &service = m_service->service();
    // Ids made by newId are created with POST. Any other id is written with PUT to its own path.
    const QString moduleId = ModuleStore::newId(u"module"_s);
    waitForTask(m_store.upsertModule(module(moduleId, 1)));
    waitForTask(m_store.upsertModule(module(u"a/b \"c\""_s, 2)));
    QCOMPARE(service.requestCount("POST", "/builder/modules"), 1);
    // Ids travel as one percent-encoded path segment: the service holds the module under its full id.
    QCOMPARE(service.requestCount("PUT", "/builder/modules/a%2Fb%20%22c%22"), 1);
    QCOMPARE(idsOf(waitForTask(m_store.loadModules())), (QStringList{moduleId, u"a/b \"c\""_s}));

    const QString recordId = ModuleStore::newId(u"record"_s);
    waitForTask(m_store.upsertRecord(record(recordId, moduleId)));
    QCOMPARE(service.requestCount("POST", "/builder/modules/" + moduleId.toStdString() + "/records"), 1);
    // Saving the same prefixed record again posts again, so a prefixed id is never updated with
    // PUT.
    waitForTask(m_store.upsertRecord(record(recordId, moduleId)));
    QCOMPARE(service.requestCount("POST", "/builder/modules/" + moduleId.toStdString() + "/records"), 2);

    waitForTask(m_store.deleteRecord(recordId));
    waitForTask(m_store.deleteModule(moduleId));
    // No DELETE under /builder/ is sent for prefixed ids, yet both are removed locally. The module
    // that remains is the one with the encoded id.
    QCOMPARE(service.requestCount("DELETE", "/builder/"), 0);
    QVERIFY(LocalModuleStore::loadRecords(std::nullopt).isEmpty());
    QCOMPARE(idsOf(LocalModuleStore::loadModules()), QStringList{u"a/b \"c\""_s});
}

void ModuleStoreTest::serviceFailuresFallBackToTheLocalCopy_data()
{
    // Rows cover a server error, an authorization refusal, and successful answers whose body lacks
    // usable "items" or "item". The store must treat each as a failed service.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::newRow("500") << 500 << u"<html>fallo</html>"_s;
    QTest::newRow("401") << 401 << uR"({"message": "Sesión vencida", "code": "x"})"_s;
    QTest::newRow("no items or item") << 200 << uR"({"ok": true})"_s;
    QTest::newRow("items not a list") << 200 << uR"({"items": {}, "item": []})"_s;
}

void ModuleStoreTest::serviceFailuresFallBackToTheLocalCopy()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    ScriptedServer server;
    // The scripted server is given this one answer for the requests it receives.
    server.setAnswer({status, body.toStdString()});
    AuthSession::configure(baseUrlOf(server));
    // This points the session at the scripted server and gives its client an access token, without
    // any login through a fixture.
    AuthSession::instance().client().setAccessToken(u"token"_s);

    // The seed comes from the local copy, and saves land there without an error.
    QCOMPARE(waitForTask(m_store.loadModules()).size(), 5);
    waitForTask(m_store.upsertModule(module(u"extra"_s, 9)));
    waitForTask(m_store.upsertRecord(record(u"r1"_s, u"extra"_s)));
    waitForTask(m_store.deleteRecord(u"nothing"_s));
    QCOMPARE(waitForTask(m_store.loadModules()).size(), 6);
    QCOMPARE(idsOf(waitForTask(m_store.loadRecords(u"extra"_s))), QStringList{u"r1"_s});
    // Configuring again, as the events template test does, leaves no session behind for later
    // tests.
    AuthSession::configure(baseUrlOf(server));
}

void ModuleStoreTest::stoppedServiceFallsBackToTheLocalCopy()
{
    goOnline();
    QVERIFY(waitForTask(m_store.loadModules()).isEmpty());
    waitForTask(m_store.upsertModule(module(u"dates"_s, 1)));
    // The session stays logged in, so the fallback below comes from the unreachable service, not
    // from a logout.
    m_service->stop();
    QVERIFY(AuthSession::instance().isLoggedIn());

    QCOMPARE(idsOf(waitForTask(m_store.loadModules())), QStringList{u"dates"_s});
    waitForTask(m_store.upsertRecord(record(u"r1"_s, u"dates"_s)));
    QCOMPARE(idsOf(waitForTask(m_store.loadRecords(u"dates"_s))), QStringList{u"r1"_s});
    // Deleting a module while the service is down also removes its records from the local copy.
    waitForTask(m_store.deleteModule(u"dates"_s));
    QVERIFY(waitForTask(m_store.loadModules()).isEmpty());
    QVERIFY(waitForTask(m_store.loadRecords()).isEmpty());
}

void ModuleStoreTest::refusedSaveReachesTheCallerAndStoresNothing()
{
    // With a limit of one record, the service refuses the second record with status 403.
    goOnline({.maxRecords = 1});
    waitForTask(m_store.upsertModule(module(u"dates"_s, 1)));
    waitForTask(m_store.upsertRecord(record(u"first"_s, u"dates"_s)));
    // The raw local text is captured before the refused save, so the check after it catches any
    // local write.
    const QString before = PreferencesStore::instance().value(QString::fromLatin1(LocalModuleStore::recordsKey)).value();
    try {
        waitForTask(m_store.upsertRecord(record(ModuleStore::newId(u"record"_s), u"dates"_s)));
        QFAIL("the refusal did not reach the caller");
    } catch (const ApiException &error) {
        QCOMPARE(error.statusCode, 403);
        QVERIFY(!error.message.isEmpty());
    }
    // A refusal is not treated like an unreachable service, so nothing falls back to the local
    // copy.
    QCOMPARE(PreferencesStore::instance().value(QString::fromLatin1(LocalModuleStore::recordsKey)).value(), before);
}

void ModuleStoreTest::overlappingModuleSavesLoseNothing()
{
    goOnline();
    waitForTask(m_store.applyTemplate(eventsTemplate()));
    QList<BusinessModule> modules = waitForTask(m_store.loadModules());
    // Two switches toggled quickly: both saves are in flight before either has finished.
    modules[0].enabled = false;
    modules[1].enabled = false;
    // Both tasks exist before either is awaited. Each save must still keep the other's change,
    // both locally and on the service.
    QCoro::Task<void> first = m_store.upsertModule(modules[0]);
    QCoro::Task<void> second = m_store.upsertModule(modules[1]);
    waitForTask(std::move(first));
    waitForTask(std::move(second));

    for (const QList<BusinessModule> &list : {LocalModuleStore::loadModules(), waitForTask(m_store.loadModules())}) {
        QCOMPARE(list.size(), 5);
        QVERIFY(!list[0].enabled);
        QVERIFY(!list[1].enabled);
        // The third module was not touched and must stay enabled in both lists.
        QVERIFY(list[2].enabled);
    }
}

void ModuleStoreTest::eventsTemplateIsNineSavesAndIdempotent()
{
    goOnline();
    waitForTask(m_store.applyTemplate(eventsTemplate()));
    auto &service = m_service->service();
    // One application of the five-module template makes nine PUT requests, two of them to "dates".
    // No POST is made, since the template ids carry no newId prefix.
    QCOMPARE(service.requestCount("PUT", "/builder/modules/"), 9);
    QCOMPARE(service.requestCount("POST", "/builder/modules"), 0);
    QCOMPARE(service.requestCount("PUT", "/builder/modules/clients_custom"), 1);
    QCOMPARE(service.requestCount("PUT", "/builder/modules/dates"), 2);

    waitForTask(m_store.applyTemplate(eventsTemplate()));
    // Applying the template twice leaves the catalogue equal to the template's modules.
    QCOMPARE(waitForTask(m_store.loadModules()), eventsTemplate().modules);

    // Without a session the template replaces modules of the same ids in the local catalogue.
    AuthSession::configure(m_service->baseUrl());
    BusinessModule changed = LocalModuleStore::loadModules().first();
    changed.name = u"Otro"_s;
    LocalModuleStore::upsertModule(changed);
    waitForTask(m_store.applyTemplate(eventsTemplate()));
    QCOMPARE(LocalModuleStore::loadModules(), eventsTemplate().modules);
}

void ModuleStoreTest::automationsOfTheEventsTemplate()
{
    // This checks the events template's automations end to end against the service.
    goOnline();
    const BusinessTemplate events = eventsTemplate();
    waitForTask(m_store.applyTemplate(events));
    const BusinessModule dates = moduleOf(events, u"dates"_s);

    const ModuleRecord source = record(ModuleStore::newId(u"record"_s), u"dates"_s,
                                       Json{{"client", "C"}, {"person_name", "Ana"}, {"date", "2026-12-20"},
                                            {"time", "7:30 PM"}, {"total", "5000"}, {"advance", "1000"}});
    waitForTask(m_store.upsertRecord(source));
    // One new "dates" record makes exactly one checklist task and one payment, both "pendiente",
    // with ids made by newId.
    waitForTask(m_store.runAutomationsForRecord(dates, source));

    const QList<ModuleRecord> tasks = waitForTask(m_store.loadRecords(u"checklist_custom"_s));
    const QList<ModuleRecord> payments = waitForTask(m_store.loadRecords(u"payments_custom"_s));
    QCOMPARE(tasks.size(), 1);
    QCOMPARE(payments.size(), 1);
    QCOMPARE(tasks[0].status, u"pendiente"_s);
    QCOMPARE(payments[0].status, u"pendiente"_s);
    QVERIFY(tasks[0].id.startsWith(u"record_"_s));
    // The checklist task came first.
    QVERIFY(tasks[0].createdAt <= payments[0].createdAt);

    const std::string id = source.id.toStdString();
    // "event" holds the source record's id. Text fields read "Fechas: C", the module name and the
    // record title. The due date copies the source date, and the amount is "5000".
    QCOMPARE(tasks[0].values.dump(), Json({{"event", id}, {"task", "Fechas: C"}, {"due_date", "2026-12-20"},
                                           {"responsible", "Fechas: C"}, {"notes", "Fechas: C"}})
                                         .dump());
    QCOMPARE(payments[0].values.dump(), Json({{"event", id}, {"concept", "Fechas: C"}, {"amount", "5000"},
                                              {"due_date", "2026-12-20"}, {"method", "Efectivo"},
                                              {"notes", "Fechas: C"}})
                                            .dump());
}

void ModuleStoreTest::automationRulesThatDoNotRun()
{
    // This test has no session, so saves and the automation run use only the local copy.
    BusinessModule source = module(u"source"_s, 1);
    BusinessModule target = module(u"target"_s, 2);
    target.fields.append(ModuleField::fromJson(Json{{"id", "title"}, {"type", "texto"}}));
    auto rule = [](const QString &id, const char *targetId) {
        return ModuleAutomation::fromJson(Json{{"id", id.toStdString()}, {"targetModuleId", targetId}});
    };
    ModuleAutomation disabled = rule(u"disabled"_s, "target");
    disabled.enabled = false;
    ModuleAutomation otherTrigger = rule(u"trigger"_s, "target");
    otherTrigger.trigger = u"record_updated"_s;
    ModuleAutomation otherAction = rule(u"action"_s, "target");
    otherAction.action = u"send_mail"_s;
    ModuleAutomation noTarget = rule(u"none"_s, "");
    // The rules are disabled, use another trigger or another action, target their own module,
    // target an unknown module, or have no target. None of them may create a record.
    source.automations = {disabled, otherTrigger, otherAction, rule(u"self"_s, "source"), rule(u"ghost"_s, "ghost"),
                          noTarget};
    waitForTask(m_store.upsertModule(source));
    waitForTask(m_store.upsertModule(target));

    waitForTask(m_store.runAutomationsForRecord(source, record(u"r"_s, u"source"_s)));
    // The source record itself was never saved, so an empty list means no rule ran.
    QVERIFY(waitForTask(m_store.loadRecords()).isEmpty());
}

void ModuleStoreTest::automationsRunInOrderWithTheirStatus()
{
    BusinessModule source = module(u"source"_s, 1);
    BusinessModule target = module(u"target"_s, 2);
    // "nuevo" is marked default, so a rule without a target status gives that status.
    target.statuses = {ModuleStatus::fromJson(Json{{"id", "abierto"}}), ModuleStatus::fromJson(Json{{"id", "nuevo"}, {"isDefault", true}})};
    target.fields.append(ModuleField::fromJson(Json{{"id", "label"}, {"type", "texto"}}));
    ModuleAutomation second = ModuleAutomation::fromJson(Json{{"id", "b"}, {"targetModuleId", "target"}, {"order", 2}});
    ModuleAutomation first = ModuleAutomation::fromJson(
        Json{{"id", "a"}, {"targetModuleId", "target"}, {"targetStatusId", "pendiente"}, {"order", 1}});
    // The rules are listed out of order, and the run follows their order field instead.
    source.automations = {second, first};
    waitForTask(m_store.upsertModule(source));
    waitForTask(m_store.upsertModule(target));

    waitForTask(m_store.runAutomationsForRecord(source, record(u"r"_s, u"source"_s)));
    QList<ModuleRecord> created = waitForTask(m_store.loadRecords(u"target"_s));
    QCOMPARE(created.size(), 2);
    // Sorting by id puts the records in creation order, which the check that rule "a" ran first
    // relies on.
    std::sort(created.begin(), created.end(), [](auto &a, auto &b) { return a.id < b.id; });
    // The rule of order 1 ran first; its status is taken as given, even though the target lacks it.
    QCOMPARE(created[0].status, u"pendiente"_s);
    QCOMPARE(created[1].status, u"nuevo"_s);
    // Nothing listed in the source has a value: the title is "Registro".
    QCOMPARE(created[0].values.dump(), Json({{"label", "source: Registro"}}).dump());

    // Records made by automations do not run automations of their own, and a second run makes a second set.
    waitForTask(m_store.runAutomationsForRecord(source, record(u"r2"_s, u"source"_s)));
    // The source records r and r2 were never saved, so the four records are two per run.
    QCOMPARE(waitForTask(m_store.loadRecords()).size(), 4);
}

void ModuleStoreTest::automationValueRules()
{
    // The record title is the first listed field in field order whose value is not blank. "blank"
    // (order 1) holds only spaces and "hidden" is not listed, so "who" gives "client-7".
    BusinessModule source = BusinessModule::fromJson(Json::parse(R"({"id": "src", "name": "Eventos", "fields": [
        {"id": "who", "type": "relacion", "showInList": true, "order": 2},
        {"id": "blank", "type": "texto", "showInList": true, "order": 1},
        {"id": "hidden", "type": "texto", "showInList": false, "order": 0},
        {"id": "deposit", "type": "moneda", "showInList": false},
        {"id": "price", "type": "moneda", "showInList": false},
        {"id": "when", "type": "fecha", "showInList": false}]})"));
    const ModuleRecord r = record(u"rec"_s, u"src"_s,
                                  Json{{"who", "client-7"}, {"blank", "  "}, {"hidden", "x"}, {"deposit", " "},
                                       {"price", 1500}, {"when", "2026-01-02"}});
    QCOMPARE(ModuleStore::recordTitle(source, r), u"client-7"_s);
    // The blank "deposit" is skipped, so the first currency value is the number 1500, returned as
    // text. No field is of type "hora", so there is no value.
    QCOMPARE(ModuleStore::firstValueOfType(source, r, u"moneda"_s), u"1500"_s);
    QCOMPARE(ModuleStore::firstValueOfType(source, r, u"hora"_s), std::nullopt);

    // The relation back to "src" gets the record id and the other relation is left out. Only the
    // first text field "t" gets the title. "amount" takes the currency value, the list takes its
    // first option, and "at", "empty" and "n" are omitted.
    const BusinessModule target = BusinessModule::fromJson(Json::parse(R"({"id": "dst", "fields": [
        {"id": "back", "type": "relacion", "relationModuleId": "src"},
        {"id": "other", "type": "relacion", "relationModuleId": "elsewhere"},
        {"id": "t", "type": "texto"}, {"id": "t", "type": "nota"},
        {"id": "amount", "type": "moneda"}, {"id": "at", "type": "hora"},
        {"id": "kind", "type": "lista", "options": ["Uno", "Dos"]}, {"id": "empty", "type": "lista"},
        {"id": "n", "type": "numero"}]})"));
    QCOMPARE(ModuleStore::automationValues(source, r, target).dump(),
             Json({{"back", "rec"}, {"t", "Eventos: client-7"}, {"amount", "1500"}, {"kind", "Uno"}}).dump());
}

void ModuleStoreTest::refusalStopsTheAutomationRun()
{
    // With a limit of two, the source record and the checklist task fit, and the payment is
    // refused with 403. The refusal ends the run with an error for the caller.
    goOnline({.maxRecords = 2});
    const BusinessTemplate events = eventsTemplate();
    waitForTask(m_store.applyTemplate(events));
    const ModuleRecord source = record(ModuleStore::newId(u"record"_s), u"dates"_s, Json{{"client", "C"}});
    waitForTask(m_store.upsertRecord(source));
    try {
        waitForTask(m_store.runAutomationsForRecord(moduleOf(events, u"dates"_s), source));
        QFAIL("the refusal did not reach the caller");
    } catch (const ApiException &error) {
        QCOMPARE(error.statusCode, 403);
    }
    // The checklist task was made before the refusal and stays; no payment exists.
    QCOMPARE(waitForTask(m_store.loadRecords(u"checklist_custom"_s)).size(), 1);
    QVERIFY(waitForTask(m_store.loadRecords(u"payments_custom"_s)).isEmpty());
}

QTEST_GUILESS_MAIN(ModuleStoreTest)
#include "module_store_test.moc"
