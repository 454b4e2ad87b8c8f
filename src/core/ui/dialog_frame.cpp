/*
 * Builds the standard dialog as a vertical stack of three parts: a title row with a close button,
 * a body held in a scroll area, and a right-aligned row of action buttons that stays hidden until
 * the first action is added. The modal layer sizes the dialog from preferredHeight() and reports
 * the window width through windowWidthChanged, which applyWindowWidth() turns into margins and a
 * title size. Layout changes in the body are caught by an event filter and ask the layer to place
 * the dialog again. Enter clicks the default action, which is the last filled button added unless
 * setDefaultAction() picks another. confirmDialog() builds one of these dialogs and awaits its
 * answer.
 */
#include "core/ui/dialog_frame.h"

#include "core/theme/pemo_theme.h"
#include "core/ui/pemo_ui.h"
#include "core/ui_rules/layout_rules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The body takes whatever height the dialog has left after the title and the actions; the
// dialog's own height comes from preferredHeight(), so the scroll area asks for little: at most
// 40, and no more than its content, so that a one-line body does not push the actions out.
class BodyScroll final : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    // Both hints report the capped height, so the outer layout never asks for the body's full
    // height; the stretch factor set in the constructor hands the body whatever height is left.
    QSize sizeHint() const override { return {200, minimumHeight()}; }
    QSize minimumSizeHint() const override { return {100, minimumHeight()}; }

private:
    // Example: a body whose hint is 22 high gives 22, one whose hint is 300 high gives 40, and a
    // scroll area with no widget gives 0.
    int minimumHeight() const
    {
        const QWidget *content = widget();
        return content ? std::min(40, content->sizeHint().height()) : 0;
    }
};

} // namespace

DialogFrame::DialogFrame(const QString &title, int maximumWidth, QWidget *parent)
    : PemoDialog(parent)
{
    // Stored on PemoDialog; the layer reads it when it works out the dialog width.
    setMaximumDialogWidth(maximumWidth);

    m_outer = new QVBoxLayout(this);
    // This spacing separates the title row, the body and the action row; preferredHeight() adds it
    // once for each gap it counts.
    m_outer->setSpacing(18);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    m_title = new QLabel(title, this);
    m_title->setWordWrap(true);
    PemoTheme::apply(m_title, TextStyle::HeadlineMedium);
    m_close = new PemoIconButton(u"close"_s, u"Cerrar"_s, this);
    connect(m_close, &QAbstractButton::clicked, this, &PemoDialog::dismiss);
    // Stretch 1 gives the wrapped title all the width the close button leaves; the button is
    // aligned to the top so a two-line title does not push it down.
    titleRow->addWidget(m_title, 1, Qt::AlignVCenter);
    titleRow->addWidget(m_close, 0, Qt::AlignTop);
    m_outer->addLayout(titleRow);

    m_scroll = new BodyScroll(this);
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Focus goes to the body's own widgets; the scroll area follows them and takes no Tab stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Created without a parent; setWidget() below makes the scroll area its owner.
    m_bodyWidget = new QWidget;
    m_bodyWidget->setAutoFillBackground(false);
    m_body = new QVBoxLayout(m_bodyWidget);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(14);
    // With setWidgetResizable(true) the body follows the viewport width, so word-wrapped labels
    // wrap to the dialog width instead of scrolling sideways.
    m_scroll->setWidget(m_bodyWidget);
    // QScrollArea paints its content with the window colour; the dialog is white underneath.
    m_bodyWidget->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Any layout request from the body, such as widgets being added, removed or resized, reaches
    // eventFilter(), which asks the layer to place the dialog again so it grows or shrinks with
    // its content.
    m_bodyWidget->installEventFilter(this);
    // Stretch 1 gives the body any height the layer grants beyond the title and actions; when the
    // dialog is capped, that is the room the body scrolls in.
    m_outer->addWidget(m_scroll, 1);

    m_actionsWidget = new QWidget(this);
    m_actions = new QHBoxLayout(m_actionsWidget);
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_actions->setSpacing(10);
    // The leading stretch pushes every button added later to the right end.
    m_actions->addStretch(1);
    // Stays hidden until addActionWidget() shows it; preferredHeight() leaves it out while hidden.
    m_actionsWidget->hide();
    m_outer->addWidget(m_actionsWidget);

    // The layer emits this signal each time it places the dialog.
    connect(this, &PemoDialog::windowWidthChanged, this, &DialogFrame::applyWindowWidth);
    // Uses margins and a title size for a width of 1024 until the layer reports the real window
    // width.
    applyWindowWidth(1024);
}

DialogFrame::~DialogFrame() = default;

void DialogFrame::setTitle(const QString &title)
{
    m_title->setText(title);
}

void DialogFrame::setTitleFont(const QFont &font)
{
    // The pin stops applyWindowWidth() from replacing this font on later width changes.
    m_titleFontPinned = true;
    m_title->setFont(font);
}

void DialogFrame::setShowCloseButton(bool show)
{
    m_close->setVisible(show);
}

void DialogFrame::addBodyWidget(QWidget *widget)
{
    m_body->addWidget(widget);
}

void DialogFrame::clearBody()
{
    while (QLayoutItem *item = m_body->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hiding removes the widget from view at once; deleteLater() waits until control
            // returns to the event loop, so a body widget whose own signal led to this call is not
            // deleted inside its handler.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

PemoButton *DialogFrame::addAction(PemoButton::Kind kind, const QString &text, const QString &iconName)
{
    auto *button = new PemoButton(kind, text, iconName, m_actionsWidget);
    addActionWidget(button);
    // Each filled button replaces the previous default, so with two filled buttons the later one
    // answers Enter.
    if (kind == PemoButton::Kind::Filled)
        m_default = button;
    return button;
}

void DialogFrame::setDefaultAction(PemoButton *button)
{
    // Overrides the choice made by addAction(); because m_default is a QPointer, a deleted default
    // reads as null and Enter then clicks nothing.
    m_default = button;
}

void DialogFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A busy or disabled default action ignores the key, as it ignores clicks.
        if (m_default && m_default->isVisibleTo(this))
            m_default->click();
        // Accepted even when there is no default, so Enter stops at the dialog instead of passing
        // on to the layer and the window.
        event->accept();
        return;
    }
    // Other keys, Escape among them, go to PemoDialog's handling.
    PemoDialog::keyPressEvent(event);
}

void DialogFrame::addActionWidget(QWidget *widget)
{
    m_actions->addWidget(widget);
    // Shown only once there is an action, so dialogs without actions give the row no space.
    m_actionsWidget->show();
}

PemoButton *DialogFrame::addCancelAction(const QString &text)
{
    PemoButton *cancel = addAction(PemoButton::Kind::Text, text);
    // A cancel button finishes the dialog with no result, just as the close button does.
    connect(cancel, &QAbstractButton::clicked, this, &PemoDialog::dismiss);
    return cancel;
}

// Adds up the height each part needs at the given dialog width, following the outer layout, so the
// layer can size the dialog before laying it out. Example: width 460 with margins 28, 24, 28, 28
// leaves an inner width of 404; with a 40-wide close button the title wraps at 404 − 40 − 12 =
// 352.
int DialogFrame::preferredHeight(int width) const
{
    const QMargins m = m_outer->contentsMargins();
    const int inner = width - m.left() - m.right();
    int h = m.top() + m.bottom();
    const int titleWidth = inner - (m_close->isVisible() ? m_close->sizeHint().width() + 12 : 0);
    // The title row is as tall as the wrapped title or the close button, whichever is taller.
    h += std::max(m_title->heightForWidth(titleWidth), m_close->isVisible() ? m_close->sizeHint().height() : 0);
    h += m_outer->spacing();
    // A body that reports height for width is measured at the inner width; otherwise its plain
    // hint is used.
    const int body = m_bodyWidget->hasHeightForWidth() ? m_bodyWidget->heightForWidth(inner)
                                                       : m_bodyWidget->sizeHint().height();
    // The body is counted whole, not capped; the layer clamps the total to the window, and the
    // scroll area scrolls whatever does not fit.
    h += std::max(body, m_scroll->minimumSizeHint().height());
    // The spacing before the actions is added only when the row shows, matching the layout, which
    // leaves out the hidden row.
    if (!m_actionsWidget->isHidden())
        h += m_outer->spacing() + m_actionsWidget->sizeHint().height();
    return h;
}

bool DialogFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bodyWidget && event->type() == QEvent::LayoutRequest)
        updatePlacement();
    // The event is passed on rather than consumed, so the body still runs its own layout.
    return PemoDialog::eventFilter(watched, event);
}

void DialogFrame::applyWindowWidth(int width)
{
    const bool compact = LayoutRules::isCompactDialog(width);
    const int pad = compact ? 20 : 28;
    // The top margin is 4 less than the others: 28, 24, 28, 28 on a wide window and 20, 16, 20, 20
    // on a compact one.
    m_outer->setContentsMargins(pad, pad - 4, pad, pad);
    if (!m_titleFontPinned)
        m_title->setFont(PemoTheme::font(TextStyle::HeadlineMedium, LayoutRules::dialogTitlePixelSize(width)));
}

// The parameters are taken by value so they stay alive across the co_await in this coroutine.
QCoro::Task<bool> confirmDialog(QWidget *anchor, QString title, QString message, QString actionVerb)
{
    // Created without a parent; ModalLayer::open() places it in a layer over anchor's window, or
    // deletes it if anchor is null.
    auto *dialog = new DialogFrame(title, 460);
    dialog->setBarrierDismissible(true);
    auto *text = makeLabel(message, TextStyle::BodyLarge, dialog);
    // Plain text, so the message is shown as written and never read as markup.
    text->setTextFormat(Qt::PlainText);
    dialog->addBodyWidget(text);
    dialog->addCancelAction();
    PemoButton *confirm = dialog->addAction(PemoButton::Kind::Filled, actionVerb);
    // Only this button answers true; Cancel, the close button, Escape and a click outside all
    // finish with no result.
    QObject::connect(confirm, &QAbstractButton::clicked, dialog, [dialog] { dialog->done(true); });
    const std::optional<QVariant> result = co_await ModalLayer::open(anchor, dialog);
    // No result and a false result both give false.
    co_return result.has_value() && result->toBool();
}
