/*
 * Shows each PemoDialog inside its own ModalLayer, a child of the window that covers it whole,
 * tints it and keeps the dialog centred. open() builds the layer, moves focus into the dialog and
 * awaits the dialog's finished signal, which PemoDialog emits at most once, from done(), dismiss()
 * or its destructor. The layer then hides, deletes itself along with the dialog and gives focus
 * back to the widget that had it. Each placement computes the size from LayoutRules and the
 * dialog's preferredHeight() and emits windowWidthChanged so the dialog can adjust. Clicks outside
 * and Escape dismiss only a barrier-dismissible dialog.
 */
#include "core/ui/modal_layer.h"

#include "core/theme/pemo_theme.h"
#include "core/ui/completion.h"
#include "core/ui_rules/layout_rules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// ---------------------------------------------------------------------------------------------
// PemoDialog

PemoDialog::PemoDialog(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    // Lets the dialog itself hold focus when none of its widgets can, which open() relies on.
    setFocusPolicy(Qt::StrongFocus);
}

PemoDialog::~PemoDialog()
{
    // A dialog deleted while open counts as dismissed.
    if (!m_finished) {
        m_finished = true;
        Q_EMIT finished(std::nullopt);
    }
}

void PemoDialog::setMaximumDialogWidth(int width)
{
    // Before the dialog is in a layer its parent is not a ModalLayer, so only the value is stored.
    m_maxWidth = width;
    if (auto *layer = qobject_cast<ModalLayer *>(parentWidget()))
        layer->placeDialog();
}

void PemoDialog::setMaximumHeightFactor(double factor)
{
    m_heightFactor = factor;
    if (auto *layer = qobject_cast<ModalLayer *>(parentWidget()))
        layer->placeDialog();
}

int PemoDialog::windowWidth() const
{
    // The layer's width, which matches the window; 0 before the dialog is in a layer.
    if (auto *layer = qobject_cast<ModalLayer *>(parentWidget()))
        return layer->width();
    return 0;
}

int PemoDialog::preferredHeight(int width) const
{
    if (QLayout *layout = this->layout()) {
        // activate() brings the layout's hints up to date before they are read.
        layout->activate();
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    }
    return sizeHint().height();
}

void PemoDialog::updatePlacement()
{
    if (auto *layer = qobject_cast<ModalLayer *>(parentWidget()))
        layer->placeDialog();
}

void PemoDialog::done(const QVariant &result)
{
    finish(result);
}

void PemoDialog::dismiss()
{
    finish(std::nullopt);
}

void PemoDialog::finish(std::optional<QVariant> result)
{
    // The guard silences every later done(), dismiss() or destruction, so listeners get one answer
    // at most.
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished(result);
}

void PemoDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel border on pixel centres, so it is not clipped at the
    // edges.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(0, 0, 0, 18), 1));
    p.setBrush(PemoTheme::light().surface);
    p.drawRoundedRect(r, PemoTheme::dialogRadius, PemoTheme::dialogRadius);
}

void PemoDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_barrierDismissible)
            dismiss();
        // Accepted even when the dialog is not dismissible, so Escape does not reach the window
        // behind.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PemoDialog::focusNextPrevChild(bool next)
{
    // Tab moves through the dialog's own widgets only, round and round.
    QList<QWidget *> chain;
    // Walks the focus chain from the dialog until it comes back round, keeping only the dialog's
    // visible, enabled, tab-focusable descendants.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    }
    // With nothing to focus, Tab is still swallowed so focus cannot leave the dialog.
    if (chain.isEmpty())
        return true;
    QWidget *focused = QApplication::focusWidget();
    qsizetype index = chain.indexOf(focused);
    // When focus is outside the chain, Tab goes to the first widget and Shift+Tab to the last.
    // Example: with 3 widgets, Tab from the third wraps to index 0, and Shift+Tab from the first
    // gives (0 − 1 + 3) % 3 = 2.
    if (index < 0)
        index = next ? -1 : 0;
    index = (index + (next ? 1 : -1) + chain.size()) % chain.size();
    chain.at(index)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// ---------------------------------------------------------------------------------------------
// ModalLayer

ModalLayer::ModalLayer(QWidget *window, PemoDialog *dialog)
    : QWidget(window)
    , m_dialog(dialog)
    , m_previousFocus(QApplication::focusWidget())
{
    // Clicks on the tint are not passed on to the window under the layer.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    // Reparenting ties the dialog's lifetime to the layer's.
    dialog->setParent(this);
    // The window's resizes reach eventFilter(), which keeps the layer covering the window.
    window->installEventFilter(this);
    setGeometry(window->rect());
    placeDialog();
    // Raised above the window's other children, earlier layers included, so the newest dialog is
    // on top.
    raise();
    show();
    dialog->show();
}

ModalLayer::~ModalLayer()
{
    // The dialog dies with the layer; its last signal must not reach a half-destroyed layer.
    if (m_dialog)
        disconnect(m_dialog, nullptr, this, nullptr);
}

QCoro::Task<std::optional<QVariant>> ModalLayer::open(QWidget *anyWidgetInWindow, PemoDialog *dialog)
{
    // A missing window or dialog answers no result at once; a given dialog is deleted, since
    // nothing else would own it.
    if (!anyWidgetInWindow || !dialog) {
        delete dialog;
        co_return std::nullopt;
    }
    QWidget *window = anyWidgetInWindow->window();
    auto *layer = new ModalLayer(window, dialog);
    // The lambda below may run after the layer is gone, so it checks this guard before touching
    // the layer.
    QPointer<ModalLayer> guard(layer);

    Completion<std::optional<QVariant>> result;
    // Connected with the layer as context, so the connection ends when the layer is destroyed; the
    // destroyed connection below covers that case.
    connect(dialog, &PemoDialog::finished, layer, [guard, result](const std::optional<QVariant> &value) mutable {
        result.complete(value);
        if (guard) {
            // Hidden at once so the tint goes away; deleteLater() frees the layer, and the dialog
            // with it, after this handler has returned.
            guard->hide();
            guard->deleteLater();
            // Focus goes back to the widget that had it when the layer was created, if that widget
            // still exists.
            if (guard->m_previousFocus)
                guard->m_previousFocus->setFocus(Qt::OtherFocusReason);
        }
    });
    // The window (and the layer with it) may go away while the dialog is open.
    connect(layer, &QObject::destroyed, [result]() mutable { result.complete(std::nullopt); });

    // Focus the first widget that takes keyboard focus, else the dialog itself.
    QWidget *first = nullptr;
    // Buttons are passed over so a field takes focus rather than the close button; among the rest,
    // the order of findChildren() decides.
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (w->isVisibleTo(dialog) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->inherits("QAbstractButton")) {
            first = w;
            break;
        }
    }
    (first ? first : static_cast<QWidget *>(dialog))->setFocus(Qt::PopupFocusReason);

    // Suspends until one of the two callbacks above completes the result.
    co_return co_await result;
}

PemoDialog *ModalLayer::topDialog(const QWidget *anyWidgetInWindow)
{
    const auto dialogs = openDialogs(anyWidgetInWindow);
    // The last entry in child order is the newest dialog.
    return dialogs.isEmpty() ? nullptr : dialogs.constLast();
}

QList<PemoDialog *> ModalLayer::openDialogs(const QWidget *anyWidgetInWindow)
{
    QList<PemoDialog *> list;
    if (!anyWidgetInWindow)
        return list;
    // Layers are children of the window, newest last.
    for (QObject *child : anyWidgetInWindow->window()->children()) {
        auto *layer = qobject_cast<ModalLayer *>(child);
        // Finished dialogs are left out even while their layer waits for deletion.
        if (layer && layer->isVisible() && layer->m_dialog && !layer->m_dialog->isFinished())
            list.append(layer->m_dialog);
    }
    return list;
}

bool ModalLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // Keeps the tint covering the whole window.
        setGeometry(parentWidget()->rect());
        placeDialog();
    }
    return QWidget::eventFilter(watched, event);
}

void ModalLayer::placeDialog()
{
    if (!m_dialog)
        return;
    const int w = LayoutRules::dialogWidth(width(), m_dialog->maximumDialogWidth());
    const int maxH = LayoutRules::dialogMaxHeight(height(), m_dialog->maximumHeightFactor());
    int h = m_dialog->preferredHeight(w);
    // Example: with maxH 600, a preferred height of 80 becomes 120 and one of 900 becomes 600,
    // leaving the body to scroll; if maxH is only 100, the minimum drops to 100 as well.
    h = std::clamp(h, std::min(120, maxH), maxH);
    m_dialog->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    // Emitted on every placement, not only on width changes, so a dialog learns the width from its
    // first placement.
    Q_EMIT m_dialog->windowWidthChanged(width());
}

void ModalLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A translucent dark tint over the window behind.
    p.fillRect(rect(), QColor(7, 10, 18, 110));
}

void ModalLayer::mousePressEvent(QMouseEvent *event)
{
    // Accepted in every case so no press reaches the window; the position is in layer coordinates,
    // the same ones the dialog's geometry uses.
    event->accept();
    if (m_dialog && !m_dialog->geometry().contains(event->position().toPoint()) && m_dialog->isBarrierDismissible())
        m_dialog->dismiss();
}

void ModalLayer::keyPressEvent(QKeyEvent *event)
{
    // Reached when the layer itself has focus, and handled just like Escape in the dialog.
    if (event->key() == Qt::Key_Escape && m_dialog) {
        if (m_dialog->isBarrierDismissible())
            m_dialog->dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Covers resizes made to the layer directly as well as those made through the window filter.
    placeDialog();
}
