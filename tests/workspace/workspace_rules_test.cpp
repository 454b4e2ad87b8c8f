/*
 * Checks the pure dashboard and settings rule functions without any widgets: module ordering,
 * icons, grid breakpoints and tile ratios, overview counters, greeting and company texts, logo
 * size limits, MIME guessing and logo uploads. Small helpers build modules with a chosen number of
 * relation fields and records with fresh ids, and data-driven slots feed tables of inputs and
 * expected outputs through QTest columns.
 */
#include "features/dashboard/dashboard_rules.h"
#include "features/dashboard/module_presentation.h"
#include "features/modules/module_store.h"
#include "features/settings/settings_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Registers std::optional<Json> with the meta-type system so it can be used as a QTest data
// column.
Q_DECLARE_METATYPE(std::optional<Json>)

namespace {

// Builds a module whose name equals its id, with connections + 1 fields: the first `connections`
// have type "relacion" and the last "texto". For example, connections 2 gives f0 and f1 as
// relations and f2 as text, three fields in all.
BusinessModule module(const QString &id, int order, bool enabled = true, int connections = 0)
{
    BusinessModule m;
    m.id = id;
    m.name = id;
    m.order = order;
    m.enabled = enabled;
    for (int i = 0; i <= connections; ++i) {
        ModuleField field;
        field.id = u"f%1"_s.arg(i);
        field.name = field.id;
        field.type = i < connections ? u"relacion"_s : u"texto"_s;
        m.fields.append(field);
    }
    return m;
}

ModuleRecord record(const QString &moduleId)
{
    ModuleRecord r;
    // Each record gets a new id, so several records for one module stay distinct.
    r.id = ModuleStore::newId(u"record"_s);
    r.moduleId = moduleId;
    return r;
}

QStringList ids(const QList<BusinessModule> &modules)
{
    QStringList out;
    for (const auto &m : modules)
        out << m.id;
    return out;
}

} // namespace

class WorkspaceRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void systemOrderPutsStandardModulesFirst();
    void iconForKnownAndUnknownKeys();
    void gridColumnsAtBreakpoints_data();
    void gridColumnsAtBreakpoints();
    void sidebarFrom940();
    void countersOverSeedCatalogue();
    void countersWithDisabledModules();
    void greetingAndCompanyTexts_data();
    void greetingAndCompanyTexts();
    void logoSizeLimit();
    void mimeFromName_data();
    void mimeFromName();
    void emptyLogoSendsNothing();
};

void WorkspaceRulesTest::systemOrderPutsStandardModulesFirst()
{
    // A user module with order 0 comes after the standard ones; equal ranks keep the given order;
    // disabled modules are left out.
    const QList<BusinessModule> catalogue{
        module(u"module_mine"_s, 0),         module(u"documents_custom"_s, 1), module(u"module_other"_s, 2),
        module(u"dates"_s, 3, false),         module(u"payments_custom"_s, 4),  module(u"clients_custom"_s, 5),
        module(u"checklist_custom"_s, 6),
    };
    // The four standard ids rank first by their system order; module_mine and module_other keep
    // their given order after them, and the disabled "dates" is dropped. The two checks below show
    // the lookup is case-sensitive, with 1000 for an id it does not know.
    QCOMPARE(ids(activeModulesInSystemOrder(catalogue)),
             (QStringList{u"clients_custom"_s, u"payments_custom"_s, u"checklist_custom"_s,
                          u"documents_custom"_s, u"module_mine"_s, u"module_other"_s}));
    QCOMPARE(systemModuleOrder(u"dates"_s), 2);
    QCOMPARE(systemModuleOrder(u"Dates"_s), 1000);
}

void WorkspaceRulesTest::iconForKnownAndUnknownKeys()
{
    QCOMPARE(iconFor(u"people"_s), u"groups"_s);
    QCOMPARE(iconFor(u"documents"_s), u"description"_s);
    QCOMPARE(iconFor(u"inventory"_s), u"inventory_2"_s);
    // The module dialog's own default and anything unknown share the generic pictogram.
    QCOMPARE(iconFor(u"view_module"_s), iconFor(u""_s));
    QCOMPARE(iconFor(u"nonsense"_s), u"dashboard_customize"_s);
}

void WorkspaceRulesTest::gridColumnsAtBreakpoints_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("statColumns");
    QTest::addColumn<int>("moduleColumns");
    // Rows sit on each side of the breakpoints: stat columns go from 1 to 2 at 620 and to 4 at
    // 980; module columns go from 1 to 2 at 660 and to 3 at 1040.
    QTest::newRow("narrow") << 300 << 1 << 1;
    QTest::newRow("619") << 619 << 1 << 1;
    QTest::newRow("620") << 620 << 2 << 1;
    QTest::newRow("659") << 659 << 2 << 1;
    QTest::newRow("660") << 660 << 2 << 2;
    QTest::newRow("979") << 979 << 2 << 2;
    QTest::newRow("980") << 980 << 4 << 2;
    QTest::newRow("1039") << 1039 << 4 << 2;
    QTest::newRow("1040") << 1040 << 4 << 3;
}

void WorkspaceRulesTest::gridColumnsAtBreakpoints()
{
    QFETCH(int, width);
    QFETCH(int, statColumns);
    QFETCH(int, moduleColumns);
    QCOMPARE(dashboard_rules::statGridColumns(width), statColumns);
    QCOMPARE(dashboard_rules::moduleGridColumns(width), moduleColumns);
    // Each tile ratio depends only on whether there is a single column.
    QCOMPARE(dashboard_rules::statTileRatio(statColumns), statColumns == 1 ? 3.7 : 2.2);
    QCOMPARE(dashboard_rules::moduleTileRatio(moduleColumns), moduleColumns == 1 ? 2.8 : 2.1);
}

void WorkspaceRulesTest::sidebarFrom940()
{
    // 940 is the first width that uses the sidebar.
    QVERIFY(dashboard_rules::usesSidebar(940));
    QVERIFY(!dashboard_rules::usesSidebar(939));
}

void WorkspaceRulesTest::countersOverSeedCatalogue()
{
    // The first template is what a fresh store is seeded with.
    const QList<BusinessModule> seed = ModuleStore::templates().first().modules;
    // With no records the seed catalogue gives {5, 0, 0, 7}.
    QCOMPARE(dashboard_rules::overviewCounters(seed, {}), (dashboard_rules::OverviewCounters{5, 0, 0, 7}));

    const QList<ModuleRecord> records{record(u"dates"_s), record(u"dates"_s), record(u"clients_custom"_s),
                                      record(u"gone"_s)};
    // Four records raise the second counter to 4, so the record for "gone", a module not in the
    // catalogue, is counted as well.
    QCOMPARE(dashboard_rules::overviewCounters(seed, records), (dashboard_rules::OverviewCounters{5, 4, 2, 7}));
    // Counts only records whose moduleId matches: one for clients_custom.
    QCOMPARE(dashboard_rules::recordCountFor(u"clients_custom"_s, records), 1);
}

void WorkspaceRulesTest::countersWithDisabledModules()
{
    // Both modules are disabled and have 2 and 1 relation fields; the fourth counter is 3 and the
    // first is 0 with nothing enabled.
    const QList<BusinessModule> catalogue{module(u"dates"_s, 1, false, 2), module(u"a"_s, 2, false, 1)};
    const QList<ModuleRecord> records{record(u"dates"_s), record(u"a"_s)};
    QCOMPARE(dashboard_rules::overviewCounters(catalogue, records), (dashboard_rules::OverviewCounters{0, 2, 1, 3}));
    QVERIFY(activeModulesInSystemOrder(catalogue).isEmpty());
    // Three fields (two relations and one text) and two connections.
    QCOMPARE(dashboard_rules::moduleSummary(catalogue.first()), u"3 campos · 2 conexiones"_s);
}

void WorkspaceRulesTest::greetingAndCompanyTexts_data()
{
    using Opt = std::optional<Json>;
    QTest::addColumn<Opt>("user");
    QTest::addColumn<Opt>("company");
    QTest::addColumn<QString>("greeting");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("logo");

    // With no user or company the greeting keeps an empty name ("Hola ."), and the title and
    // subtitle use their fallbacks with no logo.
    QTest::newRow("local mode") << Opt() << Opt() << u"Hola . Aquí está el resumen de tu negocio."_s
                                << u"Mi negocio"_s << u"Negocio sin tipo configurado"_s << QString();
    QTest::newRow("full account")
        << Opt(Json{{"full_name", "Ana Ruiz"}})
        << Opt(Json{{"name", "Salón Aurora"}, {"business_type", "Eventos"}, {"logo_url", "https://x.test/l.png"}})
        << u"Hola Ana Ruiz. Aquí está el resumen de Salón Aurora."_s << u"Salón Aurora"_s << u"Eventos"_s
        << u"https://x.test/l.png"_s;
    QTest::newRow("nulls and empties")
        << Opt(Json{{"full_name", nullptr}})
        << Opt(Json{{"name", nullptr}, {"business_type", ""}, {"logo_url", ""}})
        << u"Hola . Aquí está el resumen de tu negocio."_s << u"Mi negocio"_s << u"Negocio sin tipo configurado"_s
        << QString();
    // Numbers for name and full_name are printed as text, while a non-string business_type or
    // logo_url falls back to the default or to no logo.
    QTest::newRow("non-text values")
        << Opt(Json{{"full_name", 42}}) << Opt(Json{{"name", 7}, {"business_type", 3}, {"logo_url", 1}})
        << u"Hola 42. Aquí está el resumen de 7."_s << u"7"_s << u"Negocio sin tipo configurado"_s << QString();
}

void WorkspaceRulesTest::greetingAndCompanyTexts()
{
    using Opt = std::optional<Json>;
    QFETCH(Opt, user);
    QFETCH(Opt, company);
    QFETCH(QString, greeting);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, logo);
    QCOMPARE(dashboard_rules::greeting(user, company), greeting);
    QCOMPARE(dashboard_rules::companyTitle(company), title);
    QCOMPARE(dashboard_rules::companySubtitle(company), subtitle);
    // companyLogoUrl returns an optional; no value compares as an empty QString.
    QCOMPARE(dashboard_rules::companyLogoUrl(company).value_or(QString()), logo);
}

void WorkspaceRulesTest::logoSizeLimit()
{
    // The limit is inclusive: 0 bytes and exactly 3 MiB pass, one byte more fails.
    QVERIFY(settings_rules::logoSizeAccepted(0));
    QVERIFY(settings_rules::logoSizeAccepted(3'145'728));
    QVERIFY(!settings_rules::logoSizeAccepted(3'145'729));
    // The logo block counts as narrow below 560.
    QVERIFY(settings_rules::logoBlockIsNarrow(559));
    QVERIFY(!settings_rules::logoBlockIsNarrow(560));
}

void WorkspaceRulesTest::mimeFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mime");
    QTest::newRow("jpg") << u"foto.jpg"_s << u"image/jpeg"_s;
    QTest::newRow("JPEG upper") << u"FOTO.JPEG"_s << u"image/jpeg"_s;
    QTest::newRow("webp") << u"logo.WebP"_s << u"image/webp"_s;
    QTest::newRow("gif") << u"a.gif"_s << u"image/gif"_s;
    QTest::newRow("png") << u"a.png"_s << u"image/png"_s;
    QTest::newRow("no extension") << u"logo"_s << u"image/png"_s;
    // Only the final extension counts; ".bmp" is not recognised, so the default image/png applies,
    // as it does for no extension or an empty name.
    QTest::newRow("jpg not at the end") << u"a.jpg.bmp"_s << u"image/png"_s;
    QTest::newRow("empty") << QString() << u"image/png"_s;
}

void WorkspaceRulesTest::mimeFromName()
{
    QFETCH(QString, name);
    QFETCH(QString, mime);
    QCOMPARE(settings_rules::mimeFromName(name), mime);
}

void WorkspaceRulesTest::emptyLogoSendsNothing()
{
    // Empty bytes give no upload, even with a valid name and type.
    QVERIFY(!settings_rules::logoUpload({}, u"vacío.png"_s, u"image/png"_s));
    const auto upload = settings_rules::logoUpload(QByteArray("\x89PNG"), u"l.png"_s, u"image/png"_s);
    QVERIFY(upload);
    // The four bytes are sent as padded base64.
    QCOMPARE(upload->base64, u"iVBORw=="_s);
    // An empty name falls back to "logo.png", the same name the settings page shows.
    QCOMPARE(settings_rules::logoFileName({}), u"logo.png"_s);
}

QTEST_GUILESS_MAIN(WorkspaceRulesTest)
#include "workspace_rules_test.moc"
