/*
 * Builds the "Panel" section. On construction it shows a busy indicator and starts load, which
 * fetches the module catalogue and then every record from ModuleStore and hands them to rebuild.
 * rebuild swaps in a fresh body made by buildBody from the stored lists and the signed-in session,
 * keeping the scroll position. The body stacks a header with refresh and open buttons, the company
 * card, an AspectGrid of four counter cards, and either an empty state or an AspectGrid of module
 * cards. Its open buttons and module cards lead to the modules section through the callback given
 * at construction.
 */
#include "features/dashboard/overview_page.h"

#include "core/api/api_exception.h"
#include "core/theme/pemo_theme.h"
#include "core/ui/buttons.h"
#include "core/ui/controls.h"
#include "core/ui/icons.h"
#include "core/ui/message_bar.h"
#include "core/ui/network_image.h"
#include "core/ui/pemo_ui.h"
#include "features/auth/auth_session.h"
#include "features/dashboard/dashboard_rules.h"
#include "features/dashboard/module_presentation.h"
#include "features/modules/module_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Tiles in as many columns as the grid's own width allows, each as high as its width divided by
// the ratio for that many columns (never lower than the tile's content needs).
class AspectGrid final : public QWidget
{
public:
    // The two functions give the column count for a width and the width-to-height ratio for a
    // column count. Both must return at least 1 column and a non-zero ratio, since heightForWidth
    // and tileHeight divide by them.
    AspectGrid(int (*columnsFor)(int), double (*ratioFor)(int), QWidget *parent = nullptr)
        : QWidget(parent), m_columnsFor(columnsFor), m_ratioFor(ratioFor)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Height-for-width lets the enclosing layout ask heightForWidth for the grid's height at
        // the width it grants.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void addTile(QWidget *tile)
    {
        // Tiles are children placed by hand in place(), not in a layout; updateGeometry makes the
        // parent layout ask for the new height.
        tile->setParent(this);
        m_tiles.append(tile);
        updateGeometry();
    }

    int columns() const { return m_columnsFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int columns = m_columnsFor(width);
        // Rows come from ceiling division. Example: 4 tiles in 2 columns at width 800 give 2 rows
        // of tiles (800 − 16) / 2 = 392 wide and round(392 / 2.2) = 178 high, so 2 × 178 + 16 =
        // 372.
        const int rows = (int(m_tiles.size()) + columns - 1) / columns;
        return rows == 0 ? 0 : rows * tileHeight(width, columns) + (rows - 1) * spacing;
    }
    QSize sizeHint() const override { return {600, heightForWidth(600)}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void showEvent(QShowEvent *) override { place(); }

private:
    static constexpr int spacing = 16;

    int tileWidth(int width, int columns) const { return (width - (columns - 1) * spacing) / columns; }
    int tileHeight(int width, int columns) const
    {
        // Every tile gets the same height: the ratio height, raised to the tallest minimumSizeHint
        // among all tiles so that no tile's content is cut.
        int height = int(std::lround(tileWidth(width, columns) / m_ratioFor(columns)));
        for (const QWidget *tile : m_tiles)
            height = std::max(height, tile->minimumSizeHint().height());
        return height;
    }

    void place()
    {
        const int columns = m_columnsFor(width());
        const int w = tileWidth(width(), columns);
        const int h = tileHeight(width(), columns);
        for (int i = 0; i < m_tiles.size(); ++i) {
            const int row = i / columns;
            const int column = i % columns;
            // Tiles fill rows left to right; tile i sits in row i / columns and column i %
            // columns, e.g. tile 2 of 4 in 2 columns at (0, h + 16).
            m_tiles[i]->setGeometry(column * (w + spacing), row * (h + spacing), w, h);
        }
    }

    int (*m_columnsFor)(int);
    double (*m_ratioFor)(int);
    QList<QWidget *> m_tiles;
};

// An accent-coloured icon on a soft accent square of the given side, with corner radius 14.
IconLabel *tintedTile(const QString &icon, int side, int iconSize)
{
    const PemoPalette &palette = PemoTheme::light();
    auto *tile = new IconLabel(icon, iconSize, palette.accent);
    tile->setTile(side, palette.accentSoft, 14);
    return tile;
}

QWidget *makeStatCard(const QString &label, int value, const QString &icon)
{
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(tintedTile(icon, 46, 24), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Stretches above and below the number and caption centre them vertically in the card.
    texts->addStretch(1);
    auto *number = makeLabel(QString::number(value), TextStyle::HeadlineSmall, inner);
    number->setObjectName(u"statValue"_s);
    number->setWordWrap(false);
    auto *caption = makeLabel(label, TextStyle::LabelMedium, inner, PemoTheme::light().muted);
    caption->setObjectName(u"statLabel"_s);
    QFont font = caption->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    caption->setFont(font);
    texts->addWidget(number);
    texts->addWidget(caption);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    auto *card = new PemoCard(inner, 18);
    card->setObjectName(u"statCard"_s);
    return card;
}

QWidget *makeModuleCard(const BusinessModule &module, int recordCount, const std::function<void()> &onTap)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(tintedTile(iconFor(module.icon), 44, 24), 0, Qt::AlignTop);
    top->addStretch(1);
    auto *count = makeLabel(QString::number(recordCount), TextStyle::HeadlineSmall, inner);
    count->setObjectName(u"moduleRecordCount"_s);
    count->setWordWrap(false);
    top->addWidget(count, 0, Qt::AlignTop);
    column->addLayout(top);
    // The stretch pushes the name and summary to the bottom of the card, under the icon and count
    // row.
    column->addStretch(1);

    auto *name = makeLabel(module.name, TextStyle::TitleMedium, inner);
    name->setObjectName(u"moduleName"_s);
    QFont font = name->font();
    font.setPixelSize(17);
    name->setFont(font);
    column->addWidget(name);
    auto *summary = makeLabel(dashboard_rules::moduleSummary(module), TextStyle::BodyMedium, inner,
                              PemoTheme::light().muted);
    column->addWidget(summary);

    auto *card = new PemoCard(inner, 18);
    card->setObjectName(u"moduleCard"_s);
    // The module id is stored as a property on the card, but a tap only runs onTap, which
    // buildBody makes open the modules section rather than this module.
    card->setProperty("moduleId", module.id);
    card->setToolTip(u"Abrir módulos"_s);
    card->setOnTap(onTap);
    return card;
}

QWidget *makeCompanyHero(const std::optional<Json> &company)
{
    constexpr int logoSide = 84;
    const PemoPalette &palette = PemoTheme::light();
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);

    auto *logo = new NetworkImage(inner);
    logo->setObjectName(u"companyLogo"_s);
    logo->setFixedSize(logoSide, logoSide);
    logo->setClip(NetworkImage::Clip::Rounded, 22);
    auto *fallback = new IconLabel(u"business"_s, 38, palette.accent);
    fallback->setObjectName(u"companyLogoFallback"_s);
    fallback->setTile(logoSide, palette.accentSoft, 22);
    logo->setFallback(fallback);
    // The logo gets a URL only when logo_url is a non-empty text; otherwise it has only the
    // fallback business icon.
    if (const auto url = dashboard_rules::companyLogoUrl(company))
        logo->setUrl(QUrl(*url));
    row->addWidget(logo, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addStretch(1);
    auto *name = makeLabel(dashboard_rules::companyTitle(company), TextStyle::HeadlineMedium, inner);
    name->setObjectName(u"companyName"_s);
    auto *type = makeLabel(dashboard_rules::companySubtitle(company), TextStyle::BodyLarge, inner, palette.muted);
    type->setObjectName(u"companyType"_s);
    texts->addWidget(name);
    texts->addWidget(type);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    auto *card = new PemoCard(inner, 24);
    card->setObjectName(u"companyHero"_s);
    return card;
}

} // namespace

OverviewPage::OverviewPage(std::function<void()> onOpenModules, QWidget *parent)
    : QWidget(parent), m_onOpenModules(std::move(onOpenModules))
{
    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_busy = makeCentredBusy(this);
    m_pages->addWidget(m_busy);
    m_content = new ResponsiveContent(1250, this);
    m_pages->addWidget(m_content);
    // The busy indicator shows until the first successful load. load is started here without
    // awaiting, so the constructor returns at the coroutine's first suspension.
    m_pages->setCurrentWidget(m_busy);
    load();
}

OverviewPage::~OverviewPage() = default;

QCoro::Task<void> OverviewPage::load()
{
    // QPointer detects the page being destroyed while a request is pending; after each co_await
    // the coroutine stops before touching members if it was.
    QPointer self(this);
    try {
        QList<BusinessModule> modules = co_await ModuleStore::instance().loadModules();
        if (!self)
            co_return;
        QList<ModuleRecord> records = co_await ModuleStore::instance().loadRecords();
        if (!self)
            co_return;
        // Members change only after both requests succeed. A failed reload therefore keeps the
        // previous lists on screen, and a failed first load leaves the busy indicator showing.
        m_modules = std::move(modules);
        m_records = std::move(records);
        m_loading = false;
        rebuild();
    } catch (const ApiException &error) {
        if (self)
            showMessage(this, error.message);
    } catch (const std::exception &error) {
        if (self)
            showMessage(this, QString::fromUtf8(error.what()));
    }
}

void OverviewPage::rebuild()
{
    if (m_loading) {
        m_pages->setCurrentWidget(m_busy);
        return;
    }
    // A reload keeps the reader where they were.
    QScrollBar *scroll = m_content->scrollArea()->verticalScrollBar();
    const int position = scroll->value();
    if (m_body) {
        // Out of the tree at once; deleted once the event that led here (a click in it) is done.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = buildBody();
    m_content->addWidget(m_body);
    m_pages->setCurrentWidget(m_content);
    if (position > 0) {
        // Deferred to the event loop so the new body is laid out first; set now, the value would
        // be clamped to the scroll bar's range before that layout runs. Using scroll as the
        // context drops the call if the bar is gone.
        QTimer::singleShot(0, scroll, [scroll, position] { scroll->setValue(position); });
    }
}

QWidget *OverviewPage::buildBody()
{
    // The greeting and company card read the session's user and company each time the body is
    // rebuilt, so a refresh also picks up changes there.
    const AuthSession &session = AuthSession::instance();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);

    auto *refresh = new PemoButton(PemoButton::Kind::Outlined, u"Actualizar"_s, u"refresh"_s);
    refresh->setObjectName(u"refreshButton"_s);
    connect(refresh, &QAbstractButton::clicked, this, [this] { load(); });
    auto *open = new PemoButton(PemoButton::Kind::Filled, u"Ir a módulos"_s, u"dashboard_customize"_s);
    open->setObjectName(u"openModulesButton"_s);
    connect(open, &QAbstractButton::clicked, this, [this] { m_onOpenModules(); });
    auto *header = new PageHeader(u"Panel"_s, dashboard_rules::greeting(session.user(), session.company()),
                                  {refresh, open});
    header->setObjectName(u"overviewHeader"_s);
    column->addWidget(header);

    column->addWidget(makeCompanyHero(session.company()));

    const auto counters = dashboard_rules::overviewCounters(m_modules, m_records);
    auto *stats = new AspectGrid(&dashboard_rules::statGridColumns, &dashboard_rules::statTileRatio);
    stats->setObjectName(u"statGrid"_s);
    stats->addTile(makeStatCard(u"Módulos activos"_s, counters.activeModules, u"dashboard_customize"_s));
    stats->addTile(makeStatCard(u"Registros"_s, counters.records, u"notes"_s));
    stats->addTile(makeStatCard(u"Fechas"_s, counters.dates, u"event"_s));
    stats->addTile(makeStatCard(u"Conexiones"_s, counters.connections, u"link"_s));
    column->addWidget(stats);

    column->addSpacing(6);
    column->addWidget(new PageHeader(u"Tus módulos principales"_s,
                                     u"Entra a Módulos para agregar, editar o dejar en blanco clientes, fechas, "
                                     u"pagos, checklist y documentos."_s));

    // Only enabled modules get cards, standard modules first; each card's count comes from all
    // loaded records with that module id.
    const QList<BusinessModule> active = activeModulesInSystemOrder(m_modules);
    // With no enabled module, an empty state with its own button to the modules section replaces
    // the grid.
    if (active.isEmpty()) {
        auto *action = new PemoButton(PemoButton::Kind::Filled, u"Abrir módulos"_s, u"dashboard_customize"_s);
        connect(action, &QAbstractButton::clicked, this, [this] { m_onOpenModules(); });
        column->addWidget(new EmptyState(u"extension"_s, u"No hay módulos activos"_s,
                                         u"Activa o crea módulos desde la sección Módulos."_s, action));
    } else {
        auto *grid = new AspectGrid(&dashboard_rules::moduleGridColumns, &dashboard_rules::moduleTileRatio);
        grid->setObjectName(u"moduleGrid"_s);
        for (const BusinessModule &module : active) {
            grid->addTile(makeModuleCard(module, dashboard_rules::recordCountFor(module.id, m_records),
                                         [this] { m_onOpenModules(); }));
        }
        column->addWidget(grid);
    }
    return body;
}
