/*
 * Checks the business templates returned by ModuleStore::templates(). It covers the structural
 * rules every template must keep, and the exact name, description and module order of each of the
 * five templates. It also covers the events dates module in detail, the modules shared between
 * templates, the modules that reuse the built-in status list, and whether each call hands out
 * independent objects. The anonymous-namespace helpers find modules, fields and statuses by id
 * with a linear scan and report nullptr or false when nothing matches, so a test can assert
 * presence before dereferencing. Tests address templates by position 0 to 4, so they rely on
 * templates() always returning them in the same sequence.
 */
#include "features/modules/module_store.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Returns a pointer into t.modules, which stays valid only while t lives unchanged; if ids
// repeated, the first match would win.
const BusinessModule *findModule(const BusinessTemplate &t, const QString &id)
{
    for (const BusinessModule &m : t.modules)
        if (m.id == id)
            return &m;
    return nullptr;
}

// Same scan over a module's fields; nullptr when no field has that id, which the relation checks
// turn into a failure message.
const ModuleField *findField(const BusinessModule &m, const QString &id)
{
    for (const ModuleField &f : m.fields)
        if (f.id == id)
            return &f;
    return nullptr;
}

// Presence test only; automations may name a target status, and this confirms that status exists
// in the target module.
bool hasStatus(const BusinessModule &m, const QString &id)
{
    for (const ModuleStatus &s : m.statuses)
        if (s.id == id)
            return true;
    return false;
}

// Produces one "id order" string per module, for example "dates 2", so a single QCOMPARE checks
// both the sequence of ids and their order numbers against a data table.
QStringList moduleIdsWithOrder(const BusinessTemplate &t)
{
    QStringList out;
    for (const BusinessModule &m : t.modules)
        out << u"%1 %2"_s.arg(m.id).arg(m.order);
    return out;
}

} // namespace

// Qt Test runs each private slot as a test function, and a slot ending in _data supplies the rows
// for the slot of the same name.
class ModuleTemplatesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void invariantsHoldInEveryTemplate();
    void templatesInOrder_data();
    void templatesInOrder();
    void eventsDatesModule();
    void sharedBuilders();
    void builtInStatusModules_data();
    void builtInStatusModules();
    void everyCallBuildsFreshObjects();
};

// Structural rules every template must keep, or applying it would leave dangling connections,
// automations into nowhere, or modules that do not survive a save and load.
void ModuleTemplatesTest::invariantsHoldInEveryTemplate()
{
    const QList<BusinessTemplate> all = ModuleStore::templates();
    // Exactly five templates; templatesInOrder_data has one row for each index from 0 to 4.
    QCOMPARE(all.size(), 5);

    for (const BusinessTemplate &t : all) {
        // where, and the at, fat and aat strings built from it, name the template, module, field
        // or automation in every failure message.
        const QString where = t.name;
        QVERIFY2(!t.modules.isEmpty(), qPrintable(where));

        QSet<QString> moduleIds;
        for (qsizetype mi = 0; mi < t.modules.size(); ++mi) {
            const BusinessModule &m = t.modules[mi];
            const QString at = where + u" / "_s + m.id;
            QVERIFY2(!moduleIds.contains(m.id), qPrintable(at + u": duplicate module id"_s));
            moduleIds.insert(m.id);
            // Orders are 1-based and must match list position: the module at index 0 has order 1,
            // the next order 2, with no gaps.
            QCOMPARE(m.order, int(mi + 1));
            QVERIFY2(m.enabled, qPrintable(at));
            QVERIFY2(!m.name.isEmpty() && !m.description.isEmpty() && !m.icon.isEmpty(), qPrintable(at));

            QSet<QString> fieldIds;
            for (qsizetype fi = 0; fi < m.fields.size(); ++fi) {
                const ModuleField &f = m.fields[fi];
                const QString fat = at + u"."_s + f.id;
                QVERIFY2(!fieldIds.contains(f.id), qPrintable(fat + u": duplicate field id"_s));
                fieldIds.insert(f.id);
                // A field type outside FieldTypes::all() fails here, and the message names the
                // unknown type.
                QVERIFY2(FieldTypes::all().contains(f.type), qPrintable(fat + u": unknown type "_s + f.type));
                QCOMPARE(f.order, int(fi + 1));
                QVERIFY2(f.showInList, qPrintable(fat));
                // Only fields of type "lista" carry options, and each of them has at least one;
                // every other type must have an empty option list.
                QCOMPARE(f.options.isEmpty(), f.type != u"lista"_s);

                const bool isRelation = f.type == u"relacion"_s;
                // Relation fields, and only they, carry both a target module id and a display
                // field id. Both are resolved inside the same template, so applying one template
                // never leaves a connection pointing outside it.
                QCOMPARE(f.relationModuleId.has_value(), isRelation);
                QCOMPARE(f.relationDisplayFieldId.has_value(), isRelation);
                if (isRelation) {
                    const BusinessModule *target = findModule(t, *f.relationModuleId);
                    QVERIFY2(target, qPrintable(fat + u": connection to missing module "_s + *f.relationModuleId));
                    QVERIFY2(findField(*target, *f.relationDisplayFieldId),
                             qPrintable(fat + u": display field missing in target"_s));
                }

                // Only the first two fields of clients_custom are shared and have a shared key;
                // any other field with either flag fails.
                const bool sharedField = m.id == u"clients_custom"_s && fi < 2;
                QCOMPARE(f.isShared, sharedField);
                QCOMPARE(f.sharedKey.has_value(), sharedField);
            }

            QVERIFY2(!m.statuses.isEmpty(), qPrintable(at));
            QSet<QString> statusIds;
            int defaults = 0;
            for (qsizetype si = 0; si < m.statuses.size(); ++si) {
                const ModuleStatus &s = m.statuses[si];
                QVERIFY2(!statusIds.contains(s.id), qPrintable(at + u": duplicate status "_s + s.id));
                statusIds.insert(s.id);
                QCOMPARE(s.order, int(si + 1));
                defaults += s.isDefault ? 1 : 0;
            }
            // The count is taken across the whole list, so two defaults fail here even when the
            // first status is one of them.
            QVERIFY2(defaults == 1, qPrintable(at + u": expected exactly one default status"_s));
            // In every table the default status is listed first.
            QVERIFY2(m.statuses.first().isDefault, qPrintable(at));

            // Every automation must be enabled, use the single trigger and action pair the
            // templates know, and target a module in the same template. The order rule is the same
            // 1-based one as for modules and fields.
            for (qsizetype ai = 0; ai < m.automations.size(); ++ai) {
                const ModuleAutomation &a = m.automations[ai];
                const QString aat = at + u" automation "_s + a.id;
                QVERIFY2(a.enabled, qPrintable(aat));
                QCOMPARE(a.trigger, u"record_created"_s);
                QCOMPARE(a.action, u"create_record"_s);
                QCOMPARE(a.order, int(ai + 1));
                QVERIFY2(a.targetModuleId.has_value(), qPrintable(aat));
                const BusinessModule *target = findModule(t, *a.targetModuleId);
                QVERIFY2(target, qPrintable(aat + u": target module missing"_s));
                // An absent targetStatusId becomes an empty string and passes; a present one must
                // be a status of the target module.
                const QString statusId = a.targetStatusId.value_or(QString());
                QVERIFY2(statusId.isEmpty() || hasStatus(*target, statusId),
                         qPrintable(aat + u": target status missing"_s));
            }

            // A template module is saved and read back through its JSON form; it must come back whole.
            QCOMPARE(BusinessModule::fromJson(m.toJson()), m);
        }
    }
}

// One row per template. index is the position in templates(), and modules lists the expected
// strings in the "id order" form built by moduleIdsWithOrder.
void ModuleTemplatesTest::templatesInOrder_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("modules");

    QTest::newRow("events") << 0 << u"Eventos y reservaciones"_s
                            << u"Clientes, fechas, pagos, paquetes y checklist automático."_s
                            << QStringList{u"clients_custom 1"_s, u"dates 2"_s, u"payments_custom 3"_s,
                                           u"checklist_custom 4"_s, u"documents_custom 5"_s};
    QTest::newRow("cleaning") << 1 << u"Limpieza y operación"_s
                              << u"Servicios, zonas, operadores, incidencias, evidencias e insumos."_s
                              << QStringList{u"clients_custom 1"_s, u"services_cleaning 2"_s, u"operators 3"_s,
                                             u"incidents 4"_s};
    QTest::newRow("services") << 2 << u"Servicios generales"_s
                              << u"Clientes, solicitudes, pagos y tareas para negocios de servicio."_s
                              << QStringList{u"clients_custom 1"_s, u"dates 2"_s, u"payments_custom 3"_s};
    QTest::newRow("workshop") << 3 << u"Taller / mantenimiento"_s
                              << u"Clientes, unidades, órdenes de servicio, pagos y refacciones."_s
                              << QStringList{u"clients_custom 1"_s, u"vehicles 2"_s, u"work_orders 3"_s,
                                             u"payments_custom 4"_s};
    QTest::newRow("school") << 4 << u"Escuela / cursos"_s << u"Alumnos, grupos, clases, pagos y recordatorios."_s
                            << QStringList{u"students 1"_s, u"dates 2"_s, u"payments_custom 3"_s};
}

void ModuleTemplatesTest::templatesInOrder()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QStringList, modules);

    // Each row calls templates() again, so this also shows that every call returns the same
    // templates at the same positions.
    const BusinessTemplate t = ModuleStore::templates().at(index);
    QCOMPARE(t.name, name);
    QCOMPARE(t.description, description);
    QCOMPARE(moduleIdsWithOrder(t), modules);
}

void ModuleTemplatesTest::eventsDatesModule()
{
    // first() is the events template, index 0 in the table above.
    const BusinessTemplate events = ModuleStore::templates().first();
    const BusinessModule *dates = findModule(events, u"dates"_s);
    QVERIFY(dates);
    QCOMPARE(dates->name, u"Fechas"_s);
    QCOMPARE(dates->icon, u"event"_s);

    // id, type, required, calendar
    struct Row { const char16_t *id; const char16_t *type; bool required; bool calendar; };
    // Rows follow the field order, so expected[i] describes fields[i]: entry 0 is the relation
    // field and entry 6 the list field checked below.
    const Row expected[] = {
        {u"client", u"relacion", true, false},  {u"person_name", u"texto", false, false},
        {u"phone", u"telefono", false, false},  {u"location", u"ubicacion", false, true},
        {u"date", u"fecha", true, true},        {u"time", u"hora", true, true},
        {u"package", u"lista", false, false},   {u"total", u"moneda", false, false},
        {u"advance", u"moneda", false, false},  {u"notes", u"nota", false, false},
    };
    // Checking the size first stops the loop from reading past the end of expected when the module
    // has more fields.
    QCOMPARE(dates->fields.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < dates->fields.size(); ++i) {
        const ModuleField &f = dates->fields[i];
        QCOMPARE(f.id, QString::fromUtf16(expected[i].id));
        QCOMPARE(f.type, QString::fromUtf16(expected[i].type));
        QCOMPARE(f.required, expected[i].required);
        QCOMPARE(f.showInCalendar, expected[i].calendar);
    }
    // The client field points at the clients module and shows its name field; field 6 is the only
    // list field and carries four options.
    QCOMPARE(dates->fields[0].relationModuleId, std::optional(u"clients_custom"_s));
    QCOMPARE(dates->fields[0].relationDisplayFieldId, std::optional(u"name"_s));
    QCOMPARE(dates->fields[6].options,
             (QStringList{u"Básico"_s, u"Completo"_s, u"Premium"_s, u"Personalizado"_s}));
    // This module starts records at "cotizado", unlike the school dates module, which uses the
    // built-in list whose default is "pendiente".
    QCOMPARE(dates->defaultStatus().id, u"cotizado"_s);

    // Both automations create a record in another module of the same template, checklist first and
    // payments second, each starting at "pendiente".
    QCOMPARE(dates->automations.size(), 2);
    const ModuleAutomation &task = dates->automations[0];
    QCOMPARE(task.id, u"auto_dates_task"_s);
    QCOMPARE(task.name, u"Crear checklist al agendar"_s);
    QCOMPARE(task.targetModuleId, std::optional(u"checklist_custom"_s));
    QCOMPARE(task.targetStatusId, std::optional(u"pendiente"_s));
    const ModuleAutomation &payment = dates->automations[1];
    QCOMPARE(payment.id, u"auto_dates_payment"_s);
    QCOMPARE(payment.name, u"Crear pago pendiente al agendar"_s);
    QCOMPARE(payment.targetModuleId, std::optional(u"payments_custom"_s));
    QCOMPARE(payment.targetStatusId, std::optional(u"pendiente"_s));

    // Besides these two, only the cleaning services module carries an automation.
    QStringList withAutomations;
    // Collects "template name / module id" for every module that has any automation, across all
    // templates. Comparing the whole list fixes both the set and its order.
    for (const BusinessTemplate &t : ModuleStore::templates())
        for (const BusinessModule &m : t.modules)
            if (!m.automations.isEmpty())
                withAutomations << t.name + u" / "_s + m.id;
    QCOMPARE(withAutomations,
             (QStringList{u"Eventos y reservaciones / dates"_s, u"Limpieza y operación / services_cleaning"_s}));
}

// The clients module and the simple payments module are shared by several templates and must
// be the same there, apart from the payments module's position.
void ModuleTemplatesTest::sharedBuilders()
{
    // Index 0 is events, 1 cleaning, 2 services, 3 workshop and 4 school, as fixed by
    // templatesInOrder_data.
    const QList<BusinessTemplate> all = ModuleStore::templates();

    // The events clients module is the reference; templates 1 to 3 must hold an equal one. School
    // has students in its place.
    const BusinessModule clients = *findModule(all[0], u"clients_custom"_s);
    QCOMPARE(clients.fields[0].sharedKey, std::optional(u"cliente_nombre"_s));
    QCOMPARE(clients.fields[1].sharedKey, std::optional(u"telefono"_s));
    QCOMPARE(clients.defaultStatus().id, u"activo"_s);
    for (int i : {1, 2, 3})
        QCOMPARE(*findModule(all[i], u"clients_custom"_s), clients);

    // The workshop payments module is the reference because it sits at order 4; the others sit at
    // order 3.
    const BusinessModule workshopPayments = *findModule(all[3], u"payments_custom"_s);
    QCOMPARE(workshopPayments.order, 4);
    QCOMPARE(workshopPayments.description, u"Control de pagos pendientes, parciales y pagados."_s);
    QStringList statuses;
    for (const ModuleStatus &s : workshopPayments.statuses)
        statuses << s.id;
    QCOMPARE(statuses, (QStringList{u"pendiente"_s, u"pagado"_s, u"vencido"_s}));
    QCOMPARE(workshopPayments.defaultStatus().id, u"pendiente"_s);

    // Services and school place payments third. After their order is set to 4, every other member
    // must equal the workshop module, including description, statuses and fields.
    for (int i : {2, 4}) {
        BusinessModule payments = *findModule(all[i], u"payments_custom"_s);
        QCOMPARE(payments.order, 3);
        payments.order = 4;
        QCOMPARE(payments, workshopPayments);
    }

    // The events template has its own, larger payments module under the same id.
    const BusinessModule eventPayments = *findModule(all[0], u"payments_custom"_s);
    // Seven fields and a "parcial" status set it apart from the simple payments module, which has
    // only the three statuses listed above.
    QCOMPARE(eventPayments.fields.size(), 7);
    QVERIFY(hasStatus(eventPayments, u"parcial"_s));
}

// Each row gives a template index and a module id whose statuses must be exactly the built-in
// list. School dates is included, while events dates is not, because that one starts at
// "cotizado".
void ModuleTemplatesTest::builtInStatusModules_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("moduleId");
    QTest::newRow("operators") << 1 << u"operators"_s;
    QTest::newRow("vehicles") << 3 << u"vehicles"_s;
    QTest::newRow("students") << 4 << u"students"_s;
    QTest::newRow("school dates") << 4 << u"dates"_s;
}

void ModuleTemplatesTest::builtInStatusModules()
{
    QFETCH(int, index);
    QFETCH(QString, moduleId);
    const BusinessModule *m = findModule(ModuleStore::templates().at(index), moduleId);
    QVERIFY(m);
    // Compares the whole status list, including ids, order and default flag, against
    // ModuleStatus::defaults().
    QCOMPARE(m->statuses, ModuleStatus::defaults());
    QCOMPARE(m->defaultStatus().id, u"pendiente"_s);
}

// first is non-const so the test can edit what one call returned and then check that a later call
// is unaffected.
void ModuleTemplatesTest::everyCallBuildsFreshObjects()
{
    QList<BusinessTemplate> first = ModuleStore::templates();
    const QList<BusinessTemplate> second = ModuleStore::templates();
    // Two calls must agree member by member before any edit, so the later checks are meaningful.
    QCOMPARE(first.size(), second.size());
    for (qsizetype i = 0; i < first.size(); ++i) {
        QCOMPARE(first[i].name, second[i].name);
        QCOMPARE(first[i].description, second[i].description);
        QCOMPARE(first[i].modules, second[i].modules);
    }

    // Changing what one caller got leaves the next call untouched.
    BusinessModule &dates = first[0].modules[1];
    dates.name = u"Cambiado"_s;
    dates.fields[0].relationModuleId = u"otro"_s;
    dates.statuses.clear();
    dates.automations.clear();
    // Drops documents_custom, the fifth module, from the caller's copy only.
    first[0].modules.removeLast();

    // A fresh call must still have five modules and the original dates module, with its relation,
    // five statuses and two automations. Any state shared between calls would show the edits made
    // above.
    const BusinessTemplate again = ModuleStore::templates().first();
    QCOMPARE(again.modules.size(), 5);
    QCOMPARE(again.modules[1].name, u"Fechas"_s);
    QCOMPARE(again.modules[1].fields[0].relationModuleId, std::optional(u"clients_custom"_s));
    QCOMPARE(again.modules[1].statuses.size(), 5);
    QCOMPARE(again.modules[1].automations.size(), 2);
}

QTEST_GUILESS_MAIN(ModuleTemplatesTest)
#include "module_templates_test.moc"
