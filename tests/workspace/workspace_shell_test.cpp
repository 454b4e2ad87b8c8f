/*
 * Exercises the dashboard shell hosted in a Navigator and the overview page it shows first: the
 * sidebar versus top bar switch and its drawer, menu headings, when section screens are rebuilt,
 * logout with the service down, and the overview's counters, cards and company texts. init creates
 * fresh preferences and a navigator for every test, and cleanup destroys the navigator, and with
 * it the pages it holds, before the preferences. Helpers find widgets by object name and read menu
 * texts, stat values and module card ids from them.
 */
#include "core/ui/message_bar.h"
#include "core/ui/navigator.h"
#include "core/ui/network_image.h"
#include "core/ui/pemo_ui.h"
#include "features/auth/auth_session.h"
#include "features/auth/login_page.h"
#include "features/dashboard/dashboard_page.h"
#include "features/dashboard/overview_page.h"
#include "features/modules/module_store.h"
#include "support/service_fixture.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The texts of the menu inside `container`, headings and entries, top to bottom.
QStringList menuTexts(QWidget *container)
{
    QStringList texts;
    // The order comes from findChildren, which walks children in the order they were added, so
    // top-to-bottom holds only while the menu adds its widgets in display order.
    for (QWidget *child : container->findChildren<QWidget *>()) {
        if (child->objectName() == u"menuHeading")
            texts << static_cast<QLabel *>(child)->text();
        else if (child->objectName() == u"menuEntry")
            texts << static_cast<QAbstractButton *>(child)->text();
    }
    return texts;
}

QAbstractButton *menuEntry(QWidget *container, const QString &label)
{
    // Returns the first entry with that exact label, or nullptr when none matches.
    for (auto *button : container->findChildren<QAbstractButton *>(u"menuEntry"_s)) {
        if (button->text() == label)
            return button;
    }
    return nullptr;
}

QList<int> statValues(QWidget *overview)
{
    QList<int> values;
    // Each statValue label is parsed as an int, so text that is not a number reads as 0.
    for (auto *label : overview->findChildren<QLabel *>(u"statValue"_s))
        values << label->text().toInt();
    return values;
}

QStringList moduleCardIds(QWidget *overview)
{
    QStringList ids;
    // Each card carries its module id in the dynamic property "moduleId".
    for (auto *card : overview->findChildren<PemoCard *>(u"moduleCard"_s))
        ids << card->property("moduleId").toString();
    return ids;
}

} // namespace

class WorkspaceShellTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sidebarFrom940DrawerBelow();
    void menuHeadingsGroupTheSections();
    void sectionsAreCreatedAnewOnlyWhenTheSelectionChanges();
    void logoutWithServiceStoppedLeavesOnlyTheLoginScreen();

    void overviewInLocalModeWithSeededCatalogue();
    void overviewWithEveryModuleDisabled();
    void overviewGreetsTheSignedInAccount();

private:
    DashboardPage *showDashboard(int width, int height = 800);

    std::unique_ptr<TempPreferences> m_prefs;
    std::unique_ptr<Navigator> m_navigator;
};

void WorkspaceShellTest::init()
{
    m_prefs = std::make_unique<TempPreferences>();
    m_navigator = std::make_unique<Navigator>();
}

void WorkspaceShellTest::cleanup()
{
    m_navigator.reset();
    m_prefs.reset();
}

DashboardPage *WorkspaceShellTest::showDashboard(int width, int height)
{
    m_navigator->resize(width, height);
    m_navigator->show();
    // Created with new; pushAndClear hands it to the navigator, which owns it from then on.
    auto *page = new DashboardPage;
    m_navigator->pushAndClear(page);
    // Wrapped in a lambda because QTRY_VERIFY returns from the enclosing function on failure with
    // a bare return, which would not compile in a function returning a pointer.
    [&] { QTRY_VERIFY(!page->isLoading()); }();
    return page;
}

void WorkspaceShellTest::sidebarFrom940DrawerBelow()
{
    DashboardPage *page = showDashboard(940);
    auto *sidebar = page->findChild<QWidget *>(u"sidebar"_s);
    auto *topBar = page->findChild<QWidget *>(u"topBar"_s);
    QVERIFY(sidebar->isVisible());
    QVERIFY(!topBar->isVisible());

    m_navigator->resize(939, 800);
    // The new size takes effect through events, so the layout switch is polled for.
    QTRY_VERIFY(topBar->isVisible());
    QVERIFY(!sidebar->isVisible());
    QCOMPARE(page->topBarTitle(), u"Panel"_s);

    // The drawer opens from the top bar; choosing an entry (here with Return) closes it and
    // shows the section.
    page->findChild<QAbstractButton *>(u"menuButton"_s)->click();
    QVERIFY(page->isDrawerOpen());
    auto *drawer = page->findChild<QWidget *>(u"drawer"_s);
    // Pressing Return on an entry activates it like a click.
    QTest::keyClick(menuEntry(drawer, u"Configuración"_s), Qt::Key_Return);
    QVERIFY(!page->isDrawerOpen());
    QCOMPARE(page->topBarTitle(), u"Configuración"_s);
    // Section screens are named by title and menu index, here "Configuración" at index 3.
    QCOMPARE(page->currentSection()->objectName(), u"Configuración-3"_s);

    // Escape closes an open drawer without changing the section.
    page->openDrawer();
    QTest::keyClick(drawer, Qt::Key_Escape);
    QVERIFY(!page->isDrawerOpen());
    QCOMPARE(page->selectedIndex(), 3);

    // Widening the window brings the sidebar back.
    m_navigator->resize(1200, 800);
    QTRY_VERIFY(sidebar->isVisible());
    QVERIFY(!topBar->isVisible());
}

void WorkspaceShellTest::menuHeadingsGroupTheSections()
{
    DashboardPage *page = showDashboard(1200);
    // Three headings, each followed by its entries; the sidebar and the drawer must list the same
    // texts.
    const QStringList expected{u"INICIO"_s,     u"Panel"_s,          u"OPERACIÓN"_s,     u"Módulos"_s,
                               u"Calendario"_s, u"ADMINISTRACIÓN"_s, u"Configuración"_s};
    QCOMPARE(menuTexts(page->findChild<QWidget *>(u"sidebar"_s)), expected);
    QCOMPARE(menuTexts(page->findChild<QWidget *>(u"drawer"_s)), expected);
}

void WorkspaceShellTest::sectionsAreCreatedAnewOnlyWhenTheSelectionChanges()
{
    // 900 is below the sidebar width, so the top bar is in use.
    DashboardPage *page = showDashboard(900);
    QCOMPARE(page->currentSection()->objectName(), u"Panel-0"_s);
    auto *overview = qobject_cast<OverviewPage *>(page->currentSection());
    QVERIFY(overview);
    QTRY_VERIFY(!overview->isLoading());

    // "Ir a módulos" switches to the modules section and marks its entry.
    overview->findChild<QAbstractButton *>(u"openModulesButton"_s)->click();
    QCOMPARE(page->selectedIndex(), 1);
    QCOMPARE(page->topBarTitle(), u"Módulos"_s);
    QCOMPARE(page->currentSection()->objectName(), u"Módulos-1"_s);
    auto *sidebar = page->findChild<QWidget *>(u"sidebar"_s);
    // The selected entry is marked through its accessible description, and the others have none.
    QCOMPARE(menuEntry(sidebar, u"Módulos"_s)->accessibleDescription(), u"seleccionado"_s);
    QVERIFY(menuEntry(sidebar, u"Panel"_s)->accessibleDescription().isEmpty());

    // The refresh button reloads the catalogue and keeps the shown screen.
    page->selectSection(2);
    // A QPointer turns null when its widget is destroyed, which lets the test see whether the
    // screen was replaced.
    QPointer<QWidget> calendar = page->currentSection();
    page->findChild<QAbstractButton *>(u"topBarRefreshButton"_s)->click();
    // A short fixed wait lets the refresh run before checking that the same section object is
    // still shown.
    QTest::qWait(50);
    QCOMPARE(page->currentSection(), calendar.data());

    // Leaving and coming back makes a new screen; the old one is gone.
    page->selectSection(0);
    page->selectSection(2);
    // The old screen may be deleted later, so the pointer is polled until it turns null.
    QTRY_VERIFY(calendar.isNull());
    QCOMPARE(page->currentSection()->objectName(), u"Calendario-2"_s);
}

void WorkspaceShellTest::logoutWithServiceStoppedLeavesOnlyTheLoginScreen()
{
    ServiceFixture service;
    service.loginAs(service.createVerifiedAccount());
    QVERIFY(AuthSession::instance().isLoggedIn());
    DashboardPage *page = showDashboard(1200);
    // Guards the shell so its destruction after logout can be detected.
    QPointer<DashboardPage> shell(page);
    // Logout has to complete even though the service no longer answers.
    service.stop();

    QAbstractButton *logout = nullptr;
    for (auto *button : page->findChild<QWidget *>(u"sidebar"_s)->findChildren<QAbstractButton *>()) {
        if (button->text() == u"Salir")
            logout = button;
    }
    QVERIFY(logout);
    logout->click();

    // After logout the navigator holds only the login screen, with nothing to go back to, and the
    // session has no user or company.
    QTRY_VERIFY(qobject_cast<LoginPage *>(m_navigator->current()));
    QCOMPARE(m_navigator->screens().size(), 1);
    QVERIFY(!m_navigator->canPop());
    QVERIFY(!AuthSession::instance().isLoggedIn());
    QVERIFY(!AuthSession::instance().user());
    QVERIFY(!AuthSession::instance().company());
    QTRY_VERIFY(shell.isNull());
}

void WorkspaceShellTest::overviewInLocalModeWithSeededCatalogue()
{
    bool opened = false;
    // The callback is what the page calls to send the user to the modules section; here it only
    // sets a flag.
    OverviewPage page([&] { opened = true; });
    page.resize(1200, 900);
    page.show();
    QTRY_VERIFY(!page.isLoading());

    // With no session the page reads the seeded local store, giving the same counters as the seed
    // catalogue in the rules test.
    QCOMPARE(statValues(&page), (QList<int>{5, 0, 0, 7}));
    // Cards follow the system order, with "dates" in second place.
    QCOMPARE(moduleCardIds(&page), (QStringList{u"clients_custom"_s, u"dates"_s, u"payments_custom"_s,
                                                 u"checklist_custom"_s, u"documents_custom"_s}));

    auto *header = page.findChild<PageHeader *>(u"overviewHeader"_s);
    QCOMPARE(header->subtitleLabel()->text(), u"Hola . Aquí está el resumen de tu negocio."_s);
    QCOMPARE(page.findChild<QLabel *>(u"companyName"_s)->text(), u"Mi negocio"_s);
    QCOMPARE(page.findChild<QLabel *>(u"companyType"_s)->text(), u"Negocio sin tipo configurado"_s);
    QVERIFY(page.findChild<NetworkImage *>(u"companyLogo"_s)->state() != NetworkImage::State::Loaded);
    QVERIFY(page.findChild<QWidget *>(u"companyLogoFallback"_s)->isVisible());

    // A module card sends the user to the modules section; it does not open the module.
    auto *card = page.findChildren<PemoCard *>(u"moduleCard"_s).first();
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    QVERIFY(opened);

    // "Actualizar" picks up records saved since, and keeps the content on screen meanwhile.
    for (const QString &moduleId : {u"dates"_s, u"dates"_s, u"clients_custom"_s}) {
        ModuleRecord record;
        record.id = ModuleStore::newId(u"record"_s);
        record.moduleId = moduleId;
        // waitFor blocks until each record is stored.
        QCoro::waitFor(ModuleStore::instance().upsertRecord(record));
    }
    page.findChild<QAbstractButton *>(u"refreshButton"_s)->click();
    // Right after the refresh click the page is not in its loading state, so the old content stays
    // up while the new values arrive.
    QVERIFY(!page.isLoading());
    QTRY_COMPARE(statValues(&page), (QList<int>{5, 3, 2, 7}));
    QStringList counts;
    for (auto *label : page.findChildren<QLabel *>(u"moduleRecordCount"_s))
        counts << label->text();
    // Per-card record counts in card order: clients_custom 1, dates 2, the other three 0.
    QCOMPARE(counts, (QStringList{u"1"_s, u"2"_s, u"0"_s, u"0"_s, u"0"_s}));
}

void WorkspaceShellTest::overviewWithEveryModuleDisabled()
{
    // Each module is copied, disabled and stored back, so the catalogue has no enabled module.
    for (BusinessModule module : QCoro::waitFor(ModuleStore::instance().loadModules())) {
        module.enabled = false;
        QCoro::waitFor(ModuleStore::instance().upsertModule(module));
    }
    ModuleRecord record;
    record.id = ModuleStore::newId(u"record"_s);
    record.moduleId = u"dates"_s;
    QCoro::waitFor(ModuleStore::instance().upsertRecord(record));

    bool opened = false;
    OverviewPage page([&] { opened = true; });
    page.resize(800, 900);
    page.show();
    QTRY_VERIFY(!page.isLoading());

    // Records and connections still count the disabled modules.
    QCOMPARE(statValues(&page), (QList<int>{0, 1, 1, 7}));
    // With no active modules there are no cards, and an empty state offers a button that calls the
    // same callback.
    QVERIFY(moduleCardIds(&page).isEmpty());
    auto *empty = page.findChild<EmptyState *>();
    QVERIFY(empty);
    QCOMPARE(empty->titleLabel()->text(), u"No hay módulos activos"_s);
    QAbstractButton *open = nullptr;
    for (auto *button : empty->findChildren<QAbstractButton *>()) {
        if (button->text() == u"Abrir módulos")
            open = button;
    }
    QVERIFY(open);
    open->click();
    QVERIFY(opened);
}

void WorkspaceShellTest::overviewGreetsTheSignedInAccount()
{
    ServiceFixture service;
    // The fixture account is expected to carry the name "Ana Pérez" and the company "Salón Aurora"
    // of type "Eventos".
    service.loginAs(service.createVerifiedAccount());
    OverviewPage page([] {});
    page.resize(1000, 800);
    page.show();
    QTRY_VERIFY(!page.isLoading());

    QCOMPARE(page.findChild<PageHeader *>(u"overviewHeader"_s)->subtitleLabel()->text(),
             u"Hola Ana Pérez. Aquí está el resumen de Salón Aurora."_s);
    QCOMPARE(page.findChild<QLabel *>(u"companyName"_s)->text(), u"Salón Aurora"_s);
    QCOMPARE(page.findChild<QLabel *>(u"companyType"_s)->text(), u"Eventos"_s);
}

QTEST_MAIN(WorkspaceShellTest)
#include "workspace_shell_test.moc"
