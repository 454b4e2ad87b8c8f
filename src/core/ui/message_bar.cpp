/*
 * Keeps one transient message bar per top-level window, created as a direct child of the window
 * the first time a message is shown there. Showing text places the bar at the bottom centre,
 * raises it and restarts a single-shot timer that hides the bar and clears its text. An event
 * filter on the window re-places the bar after resizes and keeps it above children added while it
 * shows.
 */
#include "core/ui/message_bar.h"

#include "core/theme/pemo_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

void showMessage(const QWidget *anyWidgetInWindow, const QString &text)
{
    if (MessageBar *bar = MessageBar::of(anyWidgetInWindow))
        bar->show(text);
}

MessageBar::MessageBar(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("PemoMessageBar"));
    // The bar takes mouse events itself, so clicks on it do not reach the widgets underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 14);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(PemoTheme::font(TextStyle::BodyMedium, 14));
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(pal);
    layout->addWidget(m_label);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(displayMilliseconds);
    // show() restarts the timer, so each new message gets the full display time.
    connect(m_timer, &QTimer::timeout, this, &MessageBar::hideNow);

    window->installEventFilter(this);
    // Starts hidden; show(text) makes it visible.
    QWidget::hide();
}

MessageBar *MessageBar::of(const QWidget *anyWidgetInWindow)
{
    if (!anyWidgetInWindow)
        return nullptr;
    QWidget *window = anyWidgetInWindow->window();
    // Only direct children are searched, which is where the constructor puts a bar, so a window
    // gets one bar through this path.
    if (auto *bar = window->findChild<MessageBar *>(QString(), Qt::FindDirectChildrenOnly))
        return bar;
    return new MessageBar(window);
}

QString MessageBar::currentText(const QWidget *anyWidgetInWindow)
{
    if (!anyWidgetInWindow)
        return {};
    // Looks without creating, so asking for the text never adds a bar to a window.
    auto *bar = anyWidgetInWindow->window()->findChild<MessageBar *>(QString(), Qt::FindDirectChildrenOnly);
    return bar && !bar->isHidden() ? bar->text() : QString();
}

void MessageBar::show(const QString &text)
{
    m_label->setText(text);
    setAccessibleDescription(text);
    // Placed and raised before it is shown, so it appears in position and above siblings created
    // since.
    place();
    raise();
    QWidget::show();
    m_timer->start();
}

void MessageBar::hideNow()
{
    m_timer->stop();
    QWidget::hide();
    // Cleared so text() is empty once the bar is hidden.
    m_label->clear();
}

QString MessageBar::text() const
{
    return m_label->text();
}

void MessageBar::place()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    // Example: a window 1000 wide gives margin 24, width 640 and x 180; a window 400 wide gives
    // margin 12, width 376 and x 12.
    const int margin = window->width() < 640 ? 12 : 24;
    const int w = std::min(window->width() - 2 * margin, 640);
    // Wrapped text needs the height for the chosen width rather than the one-line hint.
    const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : sizeHint().height();
    setGeometry((window->width() - w) / 2, window->height() - margin - h, w, h);
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden())
        place();
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded && !isHidden())
        QTimer::singleShot(0, this, [this] { raise(); });
    return QWidget::eventFilter(watched, event);
}

void MessageBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    // The shadow shape sits 2 lower than the body shape, leaving a 2-pixel dark edge along the
    // bottom.
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, 0), 14, 14);
    p.setBrush(PemoTheme::light().body);
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 14, 14);
}
