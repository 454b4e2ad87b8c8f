/*
 * Shared building blocks for screens. It provides plain-text labels, a scrolling centred column
 * whose padding follows the window width, a page header that moves its actions below the title on
 * narrow widths, a card with a faint shadow that can act as a button, and an empty-state card
 * built from that card. Width thresholds come from LayoutRules, and colours and fonts come from
 * PemoTheme's light palette. PageHeader has no layout of its own: it places its children by hand
 * in arrange() and reports its height through heightForWidth, which may switch its fonts in order
 * to measure.
 */
#include "core/ui/pemo_ui.h"

#include "core/theme/pemo_theme.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui_rules/layout_rules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

QLabel *makeLabel(const QString &text, TextStyle style, QWidget *parent, const QColor &color)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text format, so markup characters in the text are shown as they are.
    label->setTextFormat(Qt::PlainText);
    PemoTheme::apply(label, style, color);
    return label;
}

// ---------------------------------------------------------------------------------------------
// ResponsiveContent

ResponsiveContent::ResponsiveContent(int maximumWidth, QWidget *parent)
    : QWidget(parent)
    , m_maxWidth(maximumWidth)
{
    // The widgets nest as outer layout, scroll area, canvas, then a row of spacer, column widget
    // and spacer, with the column layout inside the column widget.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PemoTransparentScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own: it scrolls to the focused child, and keys its children leave
    // (Page Up/Down) still reach it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(m_scroll);

    m_canvas = new QWidget;
    auto *row = new QHBoxLayout(m_canvas);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_columnWidget = new QWidget(m_canvas);
    m_columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_columnWidget->setMaximumWidth(m_maxWidth);
    // Once the column reaches its maximum width, the two spacers share the rest of the row, which
    // centres the column.
    row->addStretch(0);
    row->addWidget(m_columnWidget, 1, Qt::AlignTop);
    row->addStretch(0);
    m_column = new QVBoxLayout(m_columnWidget);
    m_column->setSpacing(18);
    m_column->setContentsMargins(m_padding, m_padding, m_padding, m_padding);
    // This trailing stretch is kept as the last item and the add methods insert before it, so
    // content stays packed at the top.
    m_column->addStretch(1);
    m_scroll->setWidget(m_canvas);
    m_canvas->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
}

void ResponsiveContent::addWidget(QWidget *widget, int stretch)
{
    // count() − 1 is the position of the trailing stretch.
    m_column->insertWidget(m_column->count() - 1, widget, stretch);
}

void ResponsiveContent::addLayout(QLayout *layout, int stretch)
{
    m_column->insertLayout(m_column->count() - 1, layout, stretch);
}

void ResponsiveContent::addSpacing(int size)
{
    m_column->insertSpacing(m_column->count() - 1, size);
}

void ResponsiveContent::setSpacing(int spacing)
{
    m_column->setSpacing(spacing);
}

void ResponsiveContent::setMaximumContentWidth(int width)
{
    m_maxWidth = width;
    m_columnWidget->setMaximumWidth(width);
}

void ResponsiveContent::relayout()
{
    // Padding follows the window's width rather than this widget's own width, so every screen in a
    // window uses the same padding.
    const int padding = LayoutRules::contentPadding(window()->width());
    // Margins are reset only on a change, which avoids an extra relayout on every resize.
    if (padding != m_padding) {
        m_padding = padding;
        m_column->setContentsMargins(padding, padding, padding, padding);
    }
}

void ResponsiveContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ResponsiveContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWidget *win = window();
    // The window may differ after reparenting, so the filter is moved to it. For a top-level
    // ResponsiveContent, its own resizeEvent already covers window resizes.
    if (win != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = win;
        if (win != this)
            win->installEventFilter(this);
    }
    relayout();
}

bool ResponsiveContent::eventFilter(QObject *watched, QEvent *event)
{
    // The window can change width while this widget keeps its size, so its resize events are
    // watched as well.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        relayout();
    // The event is always passed on and never consumed.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// PageHeader

namespace {
constexpr int headerGap = 20;       // between the title block and the actions on one row
constexpr int compactGap = 14;      // between the title block and the actions below it
constexpr int subtitleGap = 6;
} // namespace

PageHeader::PageHeader(const QString &title, const QString &subtitle, const QList<QWidget *> &actions,
                       QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Asks the parent layout to query a height for each width, because the header grows when its
    // actions wrap below the title.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_titleBlock = new QWidget(this);
    auto *block = new QVBoxLayout(m_titleBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(subtitleGap);
    m_title = makeLabel(title, TextStyle::HeadlineMedium, m_titleBlock);
    block->addWidget(m_title);
    if (!subtitle.isEmpty()) {
        m_subtitle = makeLabel(subtitle, TextStyle::BodyLarge, m_titleBlock, PemoTheme::light().muted);
        block->addWidget(m_subtitle);
    }

    if (!actions.isEmpty()) {
        m_actions = new QWidget(this);
        m_actionsFlow = new FlowLayout(m_actions, 10, 10);
        for (QWidget *action : actions)
            m_actionsFlow->addWidget(action);
    }
    // Starts in the wide form; heightForWidth and arrange switch forms as widths arrive.
    applyCompact(false);
}

void PageHeader::applyCompact(bool compact)
{
    m_compact = compact;
    m_title->setFont(PemoTheme::font(compact ? TextStyle::HeadlineSmall : TextStyle::HeadlineMedium));
    if (m_subtitle)
        m_subtitle->setFont(PemoTheme::font(TextStyle::BodyLarge, compact ? 14 : 15));
    if (m_actionsFlow)
        m_actionsFlow->setAlignment(compact ? Qt::AlignLeft : Qt::AlignRight);
}

// Prefers the layout's height for the width, then the widget's own height for the width, and falls
// back to the size hint.
static int blockHeight(QWidget *w, int width)
{
    QLayout *layout = w->layout();
    if (layout && layout->hasHeightForWidth())
        return layout->totalHeightForWidth(width);
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

int PageHeader::heightForWidth(int width) const
{
    const bool compact = LayoutRules::isCompactHeader(width);
    // Measure with the fonts of that width.
    if (compact != m_compact)
        const_cast<PageHeader *>(this)->applyCompact(compact);
    if (!m_actions)
        return blockHeight(m_titleBlock, width);
    if (compact)
        return blockHeight(m_titleBlock, width) + compactGap + blockHeight(m_actions, width);
    // For example, at width 800 with an actions hint of 300, the actions get 300 and the title
    // 480. With a hint of 500, the actions are capped at 400 and the title gets 380.
    const int actionsWidth = std::min(m_actionsFlow->sizeHint().width(), width / 2);
    const int titleWidth = width - actionsWidth - headerGap;
    return std::max(blockHeight(m_titleBlock, titleWidth), blockHeight(m_actions, actionsWidth));
}

QSize PageHeader::sizeHint() const
{
    // The hint assumes at least 640 pixels, so a header that is not shown yet reports a wide-form
    // height.
    const int w = std::max(width(), 640);
    return {w, heightForWidth(w)};
}

QSize PageHeader::minimumSizeHint() const
{
    return {120, heightForWidth(std::max(width(), 120))};
}

// Mirrors heightForWidth step by step, so the placed children fill exactly the height reported for
// the same width.
void PageHeader::arrange(int width)
{
    const bool compact = LayoutRules::isCompactHeader(width);
    if (compact != m_compact) {
        applyCompact(compact);
        updateGeometry();
    }
    if (!m_actions) {
        m_titleBlock->setGeometry(0, 0, width, blockHeight(m_titleBlock, width));
        return;
    }
    if (compact) {
        const int titleH = blockHeight(m_titleBlock, width);
        m_titleBlock->setGeometry(0, 0, width, titleH);
        m_actions->setGeometry(0, titleH + compactGap, width, blockHeight(m_actions, width));
    } else {
        const int actionsWidth = std::min(m_actionsFlow->sizeHint().width(), width / 2);
        const int titleWidth = width - actionsWidth - headerGap;
        m_titleBlock->setGeometry(0, 0, titleWidth, blockHeight(m_titleBlock, titleWidth));
        m_actions->setGeometry(width - actionsWidth, 0, actionsWidth, blockHeight(m_actions, actionsWidth));
    }
}

void PageHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wasCompact = m_compact;
    arrange(width());
    // Asks the parent layout to query the height again when the form or the needed height changed,
    // for example when the actions wrap onto a second line.
    if (wasCompact != m_compact || height() != heightForWidth(width()))
        updateGeometry();
}

// ---------------------------------------------------------------------------------------------
// PemoCard

namespace {
// Pixels at the bottom kept for the shadow, both in cardRect and in the layout's bottom margin.
constexpr int shadowDepth = 3;
}

PemoCard::PemoCard()
    : PemoCard(nullptr, 22, nullptr)
{
}

PemoCard::PemoCard(QWidget *child, int padding, QWidget *parent)
    : QWidget(parent)
    , m_background(PemoTheme::light().surface)
    , m_border(PemoTheme::light().line)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(12);
    setPadding(padding);
    if (child)
        m_layout->addWidget(child);
}

void PemoCard::setChild(QWidget *child)
{
    // Clears every item, including any spacing, and deletes the old widgets later, so a call from
    // inside a child's own handler does not destroy that child while it is running.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (child)
        m_layout->addWidget(child);
}

void PemoCard::setPadding(int padding)
{
    setPadding(QMargins(padding, padding, padding, padding));
}

void PemoCard::setPadding(const QMargins &padding)
{
    m_padding = padding;
    // The extra bottom margin keeps content off the shadow strip.
    m_layout->setContentsMargins(padding.left(), padding.top(), padding.right(), padding.bottom() + shadowDepth);
}

void PemoCard::setRadius(int radius)
{
    m_radius = radius;
    update();
}

void PemoCard::setBackground(const QColor &color)
{
    m_background = color;
    update();
}

void PemoCard::setBorderColor(const QColor &color)
{
    m_border = color;
    update();
}

void PemoCard::setOnTap(std::function<void()> action)
{
    m_onTap = std::move(action);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Focusable and hover-tracked only while tappable, so cards that cannot be tapped do not take
    // Tab stops.
    setFocusPolicy(m_onTap ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_Hover, static_cast<bool>(m_onTap));
    // Clears any press in progress, so a press made under the old action does not fire the new
    // one.
    m_pressed = false;
    update();
}

QRectF PemoCard::cardRect() const
{
    // The half-pixel inset puts the 1-pixel border on pixel centres, and the bottom is shortened
    // by the shadow strip.
    return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - shadowDepth);
}

void PemoCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    const qreal r = m_radius;

    // Faint shadow: a few offset outlines fading out below the card.
    p.setPen(Qt::NoPen);
    for (int i = 1; i <= shadowDepth; ++i) {
        // Alphas of 7, 5 and 3 for offsets of 1, 2 and 3 pixels.
        p.setBrush(QColor(16, 24, 40, 9 - 2 * i));
        p.drawRoundedRect(card.translated(0, i), r, r);
    }

    QPainterPath shape;
    shape.addRoundedRect(card, r, r);
    p.fillPath(shape, m_background);
    // Press and hover feedback is the ink colour laid over the card at 6 % and 2.5 %.
    if (m_onTap && (m_pressed || m_hovered)) {
        QColor feedback = PemoTheme::light().ink;
        feedback.setAlphaF(m_pressed ? 0.06f : 0.025f);
        p.fillPath(shape, feedback);
    }
    QColor border = m_border;
    if (m_onTap && hasFocus())
        border = PemoTheme::light().accent;
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void PemoCard::mousePressEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PemoCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_onTap && m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        update();
        // A release outside the card cancels the tap, so pressing and dragging away does nothing.
        if (cardRect().contains(event->position())) {
            // Handlers of tapped() may delete the card or replace m_onTap. The copied action runs
            // only if the card still exists.
            QPointer<PemoCard> self(this);
            auto action = m_onTap;
            Q_EMIT tapped();
            if (self && action)
                action();
        }
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PemoCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    // Hover is tracked even when the card is not tappable, but only a tappable card repaints for
    // it.
    if (m_onTap)
        update();
    QWidget::enterEvent(event);
}

void PemoCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    // Leaving clears the press, so a release after the pointer has left never taps.
    m_pressed = false;
    if (m_onTap)
        update();
    QWidget::leaveEvent(event);
}

void PemoCard::keyPressEvent(QKeyEvent *event)
{
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        event->accept();
        // The key press is accepted but auto-repeats are ignored, so holding a key taps only once.
        if (event->isAutoRepeat())
            return;
        QPointer<PemoCard> self(this);
        auto action = m_onTap;
        Q_EMIT tapped();
        if (self && action)
            action();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// EmptyState

EmptyState::EmptyState(const QString &iconName, const QString &title, const QString &message, QWidget *action,
                       QWidget *parent)
    : QWidget(parent)
{
    const PemoPalette &pal = PemoTheme::light();
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // The card is capped at 420 pixels and centred by the zero-stretch spacers around it.
    auto *card = new PemoCard(nullptr, 28, this);
    card->setMaximumWidth(420);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QVBoxLayout *column = card->contentLayout();
    column->setSpacing(10);
    auto *icon = new IconLabel(iconName, 30, pal.accent, card);
    icon->setTile(60, pal.accentSoft, 18);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    m_title = makeLabel(title, TextStyle::TitleLarge, card);
    // makeLabel already applied TitleLarge; this replaces the font with the same style at size 20.
    m_title->setFont(PemoTheme::font(TextStyle::TitleLarge, 20));
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    m_message = makeLabel(message, TextStyle::BodyMedium, card, pal.muted);
    m_message->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_message);
    if (action) {
        column->addSpacing(8);
        column->addWidget(action, 0, Qt::AlignHCenter);
    }

    outer->addStretch(0);
    outer->addWidget(card, 1);
    outer->addStretch(0);
}
