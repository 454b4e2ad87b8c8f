/*
 * Builds the signed-in shell: a stacked layout shows a spinner until the module store has loaded,
 * then a shell with either a fixed sidebar menu or a top bar whose button opens a sliding drawer,
 * chosen by window width. The sidebar and the drawer each own a ShellMenu built from the same
 * destination list, so selections and the logout busy state are applied to both. rebuild() is the
 * central step after loading, a selection or a refresh. showSection makes the chosen section's
 * widget from its factory and cross-fades it over the previous one, which is deleted when the fade
 * ends.
 */
#include "features/dashboard/dashboard_page.h"

#include "core/api/api_exception.h"
#include "core/theme/pemo_theme.h"
#include "core/ui/buttons.h"
#include "core/ui/controls.h"
#include "core/ui/icons.h"
#include "core/ui/message_bar.h"
#include "core/ui/navigator.h"
#include "features/auth/auth_session.h"
#include "features/auth/login_page.h"
#include "features/dashboard/dashboard_rules.h"
#include "features/dashboard/overview_page.h"
#include "features/dashboard/section_placeholder.h"
#include "features/modules/module_store.h"
#include "features/settings/settings_page.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace {

// Fixed width of the sidebar; the drawer panel is capped at this plus 18.
constexpr int sidebarWidth = 286;
// Length of the cross-fade between sections.
constexpr int fadeMilliseconds = 180;

const QColor shellBackground{0x0E, 0x16, 0x28};
const QColor shellText{0xD5, 0xDC, 0xE8};
const QColor shellMuted{0x8A, 0x96, 0xAD};
// White at alpha 30, a faint outline on the dark shell background.
const QColor shellOutline{255, 255, 255, 30};

// One entry of the menu: pictogram and label, a light filled box while selected.
class MenuEntry final : public QAbstractButton
{
public:
    // Two icon names: one drawn normally and one drawn while the entry is selected.
    MenuEntry(const QString &label, const QString &icon, const QString &selectedIcon, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_selectedIcon(selectedIcon)
    {
        setText(label);
        setObjectName(u"menuEntry"_s);
        setCursor(Qt::PointingHandCursor);
        // StrongFocus lets Tab and clicks reach the entries for keyboard use.
        setFocusPolicy(Qt::StrongFocus);
        // Hover events make the widget repaint as the mouse enters and leaves, which the hover
        // fill in paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setSelected(bool selected)
    {
        m_selected = selected;
        // Screen readers hear the selection through the accessible description; it is cleared when
        // deselected.
        setAccessibleDescription(selected ? u"seleccionado"_s : QString());
        update();
    }
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override { return {220, 48}; }
    QSize minimumSizeHint() const override { return {120, 48}; }

protected:
    // Return and Enter choose the entry too, not only Space.
    void keyPressEvent(QKeyEvent *event) override
    {
        // Auto-repeats are ignored, so holding Return clicks once.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
            event->accept();
            click();
            return;
        }
        // Other keys, Space among them, keep the base button behaviour.
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        const PemoPalette &palette = PemoTheme::light();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1 px outline on whole pixels so it is not clipped at
        // the edges.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette.surface);
        } else {
            // Unselected: the outline brightens when focused, and a faint white fill appears under
            // the mouse.
            p.setPen(QPen(hasFocus() ? shellMuted : shellOutline, 1));
            p.setBrush(underMouse() ? QColor(255, 255, 255, 16) : QColor(Qt::transparent));
        }
        p.drawRoundedRect(box, 14, 14);
        // A selected, focused entry gets an inner accent ring one pixel inside, radius 13 to
        // follow the outer corner.
        if (m_selected && hasFocus()) {
            p.setPen(QPen(palette.accent, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 13, 13);
        }

        // A 22 px icon 14 px from the left, centred vertically: at the hinted height 48 its top is
        // at 13.
        const QRectF iconRect(14, (height() - 22) / 2.0, 22, 22);
        paintPemoIcon(p, iconRect, m_selected ? m_selectedIcon : m_icon, m_selected ? palette.accent : shellText);
        p.setFont(PemoTheme::font(TextStyle::TitleSmall, 15));
        p.setPen(m_selected ? palette.ink : shellText);
        // Text starts at x 48 and is elided to width minus 60; at the hinted width 220 it gets 160
        // px.
        p.drawText(QRectF(48, 0, width() - 60, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 60));
    }

private:
    QString m_icon;
    QString m_selectedIcon;
    bool m_selected = false;
};

QWidget *makeBrand(QWidget *parent)
{
    auto *brand = new QWidget(parent);
    auto *row = new QHBoxLayout(brand);
    row->setContentsMargins(6, 0, 0, 0);
    row->setSpacing(12);

    auto *tile = new QLabel(u"P"_s, brand);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(42, 42);
    tile->setFont(PemoTheme::font(TextStyle::TitleLarge, 20));
    const PemoPalette &palette = PemoTheme::light();
    // The tile colours come from the light palette's soft and full accent.
    tile->setStyleSheet(u"background: %1; color: %2; border-radius: 12px;"_s.arg(palette.accentSoft.name(),
                                                                                  palette.accent.name()));
    row->addWidget(tile);

    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    auto *name = new QLabel(u"Pemo"_s, brand);
    name->setFont(PemoTheme::font(TextStyle::TitleLarge, 20));
    name->setStyleSheet(u"color: #FFFFFF;"_s);
    auto *sub = new QLabel(u"Vadimor"_s, brand);
    sub->setFont(PemoTheme::font(TextStyle::BodySmall, 13));
    sub->setStyleSheet(u"color: %1;"_s.arg(shellMuted.name()));
    names->addWidget(name);
    names->addWidget(sub);
    // Stretch 1 lets the name column take the rest of the row beside the fixed 42 px tile.
    row->addLayout(names, 1);
    return brand;
}

QLabel *makeHeading(const QString &text, QWidget *parent)
{
    auto *heading = new QLabel(text.toUpper(), parent);
    heading->setObjectName(u"menuHeading"_s);
    QFont font = PemoTheme::font(TextStyle::LabelMedium, 11);
    // Small uppercase headings get 1.6 px extra letter spacing.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    heading->setFont(font);
    heading->setStyleSheet(u"color: %1;"_s.arg(shellMuted.name()));
    heading->setContentsMargins(8, 14, 0, 4);
    return heading;
}

} // namespace

// Brand, menu and logout button; the same content in the sidebar and in the drawer.
class ShellMenu final : public QWidget
{
public:
    // onSelect is kept for the entries built later; onLogout is only needed by the logout button
    // and is moved into its lambda.
    ShellMenu(std::function<void(int)> onSelect, std::function<void()> onLogout, QWidget *parent)
        : QWidget(parent), m_onSelect(std::move(onSelect))
    {
        // A plain QWidget paints a stylesheet background only with this attribute.
        setAttribute(Qt::WA_StyledBackground);
        setObjectName(u"shellMenu"_s);
        // The id selector keeps the dark background from cascading onto child widgets.
        setStyleSheet(u"#shellMenu { background: %1; }"_s.arg(shellBackground.name()));

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(18, 22, 18, 18);
        column->setSpacing(14);
        column->addWidget(makeBrand(this));

        // Only the entries scroll; the brand above and the logout button below stay in place.
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area and its viewport are made transparent so the menu's dark background
        // shows through.
        scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
        auto *entries = new QWidget(scroll);
        m_entries = new QVBoxLayout(entries);
        m_entries->setContentsMargins(0, 0, 0, 0);
        m_entries->setSpacing(6);
        scroll->setWidget(entries);
        column->addWidget(scroll, 1);

        m_logout = new PemoButton(PemoButton::Kind::Outlined, u"Salir"_s, u"logout"_s, this);
        m_logout->setMinimumHeight(48);
        m_logout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(m_logout, &QAbstractButton::clicked, this, [onLogout = std::move(onLogout)] { onLogout(); });
        column->addWidget(m_logout);
    }

    // Rebuilds the entries: a heading before every change of group, then one entry per section.
    void setDestinations(const QList<DashboardPage::Destination> &destinations, int selected)
    {
        // Empties the whole column: headings, entries and the trailing stretch, whose widget is
        // null.
        while (QLayoutItem *item = m_entries->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_buttons.clear();
        QString previousGroup;
        for (int i = 0; i < destinations.size(); ++i) {
            const auto &destination = destinations[i];
            // Consecutive entries with the same group share one heading: groups INICIO, OPERACIÓN,
            // OPERACIÓN, ADMINISTRACIÓN give three headings.
            if (i == 0 || destination.group != previousGroup)
                m_entries->addWidget(makeHeading(destination.group, m_entries->parentWidget()));
            previousGroup = destination.group;
            auto *entry = new MenuEntry(destination.label, destination.icon, destination.selectedIcon,
                                        m_entries->parentWidget());
            entry->setSelected(i == selected);
            // Each entry reports its position in the destinations list, the index the callbacks
            // expect.
            connect(entry, &QAbstractButton::clicked, this, [this, i] { m_onSelect(i); });
            m_entries->addWidget(entry);
            m_buttons.append(entry);
        }
        m_entries->addStretch(1);
    }

    void setSelected(int selected)
    {
        // The cast holds because setDestinations fills m_buttons with MenuEntry objects only.
        for (int i = 0; i < m_buttons.size(); ++i)
            static_cast<MenuEntry *>(m_buttons[i])->setSelected(i == selected);
    }

    void focusSelected()
    {
        // Moves keyboard focus to the selected entry, used when the drawer opens.
        for (QAbstractButton *button : std::as_const(m_buttons)) {
            if (static_cast<MenuEntry *>(button)->isSelected())
                button->setFocus(Qt::OtherFocusReason);
        }
    }

    PemoButton *logoutButton() const { return m_logout; }

private:
    std::function<void(int)> m_onSelect;
    QVBoxLayout *m_entries = nullptr;
    QList<QAbstractButton *> m_buttons;
    PemoButton *m_logout = nullptr;
};

// The menu sliding in from the left over a dimmed barrier; a click on the barrier or Escape
// closes it.
class ShellDrawer final : public QWidget
{
public:
    // Adding the menu to the panel's layout reparents it into the drawer.
    ShellDrawer(ShellMenu *menu, QWidget *parent) : QWidget(parent), m_menu(menu)
    {
        setObjectName(u"drawer"_s);
        setFocusPolicy(Qt::StrongFocus);
        m_panel = new QWidget(this);
        auto *layout = new QVBoxLayout(m_panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(menu);
        // Animates the panel's position, not the whole drawer, so the dimmed barrier stays put.
        m_slide = new QPropertyAnimation(m_panel, "pos", this);
        m_slide->setDuration(200);
        m_slide->setEasingCurve(QEasingCurve::OutCubic);
        // Starts hidden; isOpen simply reports visibility.
        hide();
    }

    ShellMenu *menu() const { return m_menu; }
    bool isOpen() const { return isVisible(); }

    void open()
    {
        // The drawer covers its whole parent; it sits outside any layout and is sized by hand.
        setGeometry(parentWidget()->rect());
        placePanel();
        show();
        raise();
        m_slide->stop();
        // Slides from fully off the left edge to x 0.
        m_slide->setStartValue(QPoint(-m_panel->width(), 0));
        m_slide->setEndValue(QPoint(0, 0));
        m_slide->start();
        m_menu->focusSelected();
    }

    // Stopping the animation keeps it from moving a hidden panel.
    void close()
    {
        m_slide->stop();
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Translucent dark fill that dims the page behind the panel.
        p.fillRect(rect(), QColor(7, 10, 18, 110));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only presses outside the panel reach this handler and close the drawer; presses on the
        // menu go to its widgets.
        if (!m_panel->geometry().contains(event->position().toPoint()))
            close();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            close();
        else
            QWidget::keyPressEvent(event);
    }
    // Keeps the panel sized to the drawer as it resizes.
    void resizeEvent(QResizeEvent *) override { placePanel(); }

private:
    void placePanel()
    {
        // Panel width: a 400 px drawer gives min(304, max(240, 344)) = 304; at 280 px it gives
        // max(240, 224) = 240.
        const int panelWidth = std::min(sidebarWidth + 18, std::max(240, width() - 56));
        // While sliding, the current x is kept so a resize does not jump the panel to its end
        // position.
        m_panel->setGeometry(m_slide->state() == QAbstractAnimation::Running ? m_panel->x() : 0, 0,
                             panelWidth, height());
    }

    ShellMenu *m_menu;
    QWidget *m_panel = nullptr;
    QPropertyAnimation *m_slide = nullptr;
};

DashboardPage::DashboardPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"dashboardPage"_s);
    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);

    // The spinner is the first page and stays current until loading succeeds.
    m_busy = makeCentredBusy(this);
    m_pages->addWidget(m_busy);

    m_shell = new QWidget(this);
    auto *shellRow = new QHBoxLayout(m_shell);
    shellRow->setContentsMargins(0, 0, 0, 0);
    shellRow->setSpacing(0);

    m_sidebar = new QWidget(m_shell);
    m_sidebar->setObjectName(u"sidebar"_s);
    m_sidebar->setFixedWidth(sidebarWidth);
    auto *sidebarLayout = new QVBoxLayout(m_sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    // The sidebar menu selects directly; the drawer's menu also closes the drawer first.
    m_sidebarMenu = new ShellMenu([this](int i) { selectSection(i); }, [this] { logout(); }, m_sidebar);
    sidebarLayout->addWidget(m_sidebarMenu);
    shellRow->addWidget(m_sidebar);

    auto *main = new QWidget(m_shell);
    auto *mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);

    m_topBar = new QWidget(main);
    m_topBar->setObjectName(u"topBar"_s);
    m_topBar->setAttribute(Qt::WA_StyledBackground);
    m_topBar->setStyleSheet(u"#topBar { background: %1; }"_s.arg(PemoTheme::light().page.name()));
    m_topBar->setFixedHeight(60);
    auto *barRow = new QHBoxLayout(m_topBar);
    barRow->setContentsMargins(8, 0, 8, 0);
    barRow->setSpacing(6);
    auto *menuButton = new PemoIconButton(u"menu"_s, u"Abrir menú"_s, m_topBar);
    menuButton->setObjectName(u"menuButton"_s);
    // openDrawer ignores the click while loading or when the sidebar is in use.
    connect(menuButton, &QAbstractButton::clicked, this, &DashboardPage::openDrawer);
    barRow->addWidget(menuButton);
    m_topBarTitle = new QLabel(m_topBar);
    PemoTheme::apply(m_topBarTitle, TextStyle::TopBarTitle);
    barRow->addWidget(m_topBarTitle, 1);
    auto *refresh = new PemoIconButton(u"refresh"_s, u"Actualizar"_s, m_topBar);
    refresh->setObjectName(u"topBarRefreshButton"_s);
    // A refresh reloads modules; rebuild then keeps the current section.
    connect(refresh, &QAbstractButton::clicked, this, [this] { loadModules(); });
    barRow->addWidget(refresh);
    mainColumn->addWidget(m_topBar);

    m_sectionHost = new QWidget(main);
    // Old and new section overlap while one fades out and the other in.
    auto *hostLayout = new QStackedLayout(m_sectionHost);
    // StackAll keeps every section visible, so old and new can be painted together during the
    // fade.
    hostLayout->setStackingMode(QStackedLayout::StackAll);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    mainColumn->addWidget(m_sectionHost, 1);
    shellRow->addWidget(main, 1);

    m_pages->addWidget(m_shell);
    m_pages->setCurrentWidget(m_busy);

    // The drawer's menu starts without a parent; ShellDrawer adopts it into its panel. The drawer
    // is a child of the page but not in m_pages, so it overlays everything.
    m_drawer = new ShellDrawer(new ShellMenu([this](int i) { selectFromDrawer(i); }, [this] { logout(); }, nullptr),
                               this);

    // One animation from 0 to 1 drives both opacities; showSection reconnects it for each change.
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(fadeMilliseconds);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);

    // Loading starts at construction; until it finishes, m_loading keeps the spinner shown.
    loadModules();
}

DashboardPage::~DashboardPage() = default;

// Built afresh on each call, so indices follow this order; each entry gives a label, a group
// heading, two icon names and a factory for its screen.
QList<DashboardPage::Destination> DashboardPage::destinations()
{
    return {
        {u"Panel"_s, u"INICIO"_s, u"space_dashboard"_s, u"dashboard"_s,
         [this] { return new OverviewPage([this] { selectModulesSection(); }); }},
        {u"Módulos"_s, u"OPERACIÓN"_s, u"dashboard_customize"_s, u"dashboard_customize"_s,
         [] { return new SectionPlaceholder(u"Módulos"_s, u"dashboard_customize"_s); }},
        {u"Calendario"_s, u"OPERACIÓN"_s, u"calendar_today"_s, u"calendar_month"_s,
         [] { return new SectionPlaceholder(u"Calendario"_s, u"calendar_month"_s); }},
        {u"Configuración"_s, u"ADMINISTRACIÓN"_s, u"settings"_s, u"settings"_s,
         [] { return new SettingsPage(); }},
    };
}

bool DashboardPage::usesSidebar() const
{
    // Decided from the window's width, not the page's own.
    return dashboard_rules::usesSidebar(window()->width());
}

bool DashboardPage::isDrawerOpen() const
{
    return m_drawer->isOpen();
}

QString DashboardPage::topBarTitle() const
{
    return m_topBarTitle->text();
}

QCoro::Task<void> DashboardPage::loadModules()
{
    QPointer self(this);
    try {
        // On failure m_loading stays true, so the spinner remains and the drawer cannot open.
        co_await ModuleStore::instance().loadModules();
    } catch (const ApiException &error) {
        // Only the local store itself can fail here; the spinner then stays, as there is
        // nothing to show.
        if (self)
            showMessage(this, error.message);
        co_return;
    } catch (const std::exception &error) {
        if (self)
            showMessage(this, QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    m_loading = false;
    rebuild();
}

QCoro::Task<void> DashboardPage::logout()
{
    // A second logout while one is pending is ignored.
    if (m_loggingOut)
        co_return;
    QPointer self(this);
    m_loggingOut = true;
    // Both menus carry a logout button, so both show the busy state.
    m_sidebarMenu->logoutButton()->setBusy(true);
    m_drawer->menu()->logoutButton()->setBusy(true);
    try {
        co_await AuthSession::instance().logout();
    } catch (const ApiException &error) {
        // Logout clears the session whatever its call answers; nothing to stop for.
        if (self)
            showMessage(this, error.message);
    } catch (const std::exception &error) {
        if (self)
            showMessage(this, QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    // Going back to login replaces this page, so the flags are reset only when no navigator is
    // found.
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->pushAndClear(new LoginPage());
        co_return;
    }
    m_loggingOut = false;
    m_sidebarMenu->logoutButton()->setBusy(false);
    m_drawer->menu()->logoutButton()->setBusy(false);
}

void DashboardPage::selectSection(int index)
{
    m_selectedIndex = index;
    rebuild();
}

void DashboardPage::selectModulesSection()
{
    // Found by label; if no entry is labelled "Módulos", nothing changes.
    const auto list = destinations();
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].label == u"Módulos") {
            selectSection(i);
            return;
        }
    }
}

void DashboardPage::selectFromDrawer(int index)
{
    // The drawer closes before the section changes.
    m_drawer->close();
    selectSection(index);
}

void DashboardPage::openDrawer()
{
    if (!m_loading && !usesSidebar())
        m_drawer->open();
}

void DashboardPage::rebuild()
{
    if (m_loading) {
        m_pages->setCurrentWidget(m_busy);
        return;
    }
    const QList<Destination> list = destinations();
    // An out-of-range index, such as -1 or a stale one, falls back to the first section.
    if (m_selectedIndex < 0 || m_selectedIndex >= list.size())
        m_selectedIndex = 0;

    // The menus are built only the first time; after that only their selection changes.
    if (m_shownIndex < 0) {
        m_sidebarMenu->setDestinations(list, m_selectedIndex);
        m_drawer->menu()->setDestinations(list, m_selectedIndex);
    } else {
        m_sidebarMenu->setSelected(m_selectedIndex);
        m_drawer->menu()->setSelected(m_selectedIndex);
    }
    m_topBarTitle->setText(list[m_selectedIndex].label);
    applyWidthLayout();
    m_pages->setCurrentWidget(m_shell);

    // A refresh keeps the shown section and what it has loaded; only a new selection makes a
    // new screen.
    if (m_shownIndex != m_selectedIndex || !m_section)
        showSection(list[m_selectedIndex], m_selectedIndex);
}

void DashboardPage::showSection(const Destination &destination, int index)
{
    // An unfinished fade ends at once: its leaving screen goes, its arriving one is fully shown.
    m_fade->stop();
    // A pending fade is finished now: the screen still leaving is hidden and deleted.
    if (m_leaving) {
        m_leaving->hide();
        m_leaving->deleteLater();
    }
    // The current section was fully shown, so its opacity effect is dropped before it becomes the
    // leaving screen.
    if (m_section)
        m_section->setGraphicsEffect(nullptr);

    m_leaving = m_section;
    QWidget *screen = destination.build();
    // Gives each section a distinct name, such as "Calendario-2".
    screen->setObjectName(destination.label + u"-"_s + QString::number(index));
    screen->setParent(m_sectionHost);
    // The cast holds because the constructor gave m_sectionHost a QStackedLayout.
    auto *stack = static_cast<QStackedLayout *>(m_sectionHost->layout());
    stack->addWidget(screen);
    stack->setCurrentWidget(screen);
    m_section = screen;
    m_shownIndex = index;

    // The new screen starts fully transparent and fades in.
    auto *fadeIn = new QGraphicsOpacityEffect(screen);
    fadeIn->setOpacity(0.0);
    screen->setGraphicsEffect(fadeIn);
    QGraphicsOpacityEffect *fadeOut = nullptr;
    if (m_leaving) {
        // The leaving screen takes no more input and is removed once it has faded out.
        m_leaving->setEnabled(false);
        m_leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
        fadeOut = new QGraphicsOpacityEffect(m_leaving);
        m_leaving->setGraphicsEffect(fadeOut);
    }
    // Drops the previous section's handlers, which hold effects that may already be gone.
    m_fade->disconnect();
    connect(m_fade, &QVariantAnimation::valueChanged, this, [fadeIn, fadeOut](const QVariant &value) {
        fadeIn->setOpacity(value.toDouble());
        if (fadeOut)
            fadeOut->setOpacity(1.0 - value.toDouble());
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this, screen] {
        // Removing the effect leaves the new screen drawn normally once fully opaque.
        screen->setGraphicsEffect(nullptr);
        if (m_leaving) {
            m_leaving->hide();
            m_leaving->deleteLater();
        }
    });
    // The new screen is shown explicitly so both stay painted during the fade.
    screen->show();
    m_fade->start();
}

void DashboardPage::applyWidthLayout()
{
    const bool sidebar = usesSidebar();
    // Wide windows show the sidebar; narrow ones show the top bar with its menu button.
    m_sidebar->setVisible(sidebar);
    m_topBar->setVisible(!sidebar);
    // The drawer is closed when the window becomes wide enough for the sidebar.
    if (sidebar && m_drawer->isOpen())
        m_drawer->close();
}

void DashboardPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // During loading the shell is hidden, so its layout is left alone.
    if (!m_loading)
        applyWidthLayout();
    if (m_drawer->isOpen())
        m_drawer->setGeometry(rect());
}

void DashboardPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window width is known only once shown, so the sidebar or top bar choice is made again
    // here.
    if (!m_loading)
        applyWidthLayout();
}
