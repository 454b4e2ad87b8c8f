/*
 * Keeps a stack of screens in a QStackedLayout and pairs each with a shared Entry whose Completion
 * carries the result that push awaits. add() registers a screen, watches for its deletion and
 * shows the top one. close() unhooks, hides and defers deletion of the screen, then completes its
 * entry. Callers take entries out of m_entries before closing them, so the list and the visible
 * screen are already updated before any result is completed.
 */
#include "core/ui/navigator.h"

#include "core/ui/completion.h"

#include <QPainter>
#include <QStackedLayout>

struct Navigator::Entry
{
    QPointer<QWidget> screen;
    Completion<QVariant> result;
};

Navigator::Navigator(QWidget *parent)
    : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setStackingMode(QStackedLayout::StackOne);
    setAutoFillBackground(false);
}

Navigator::~Navigator()
{
    // Whoever still awaits a push learns that its screen is gone.
    const auto entries = m_entries;
    m_entries.clear();
    for (const auto &entry : entries)
        entry->result.complete(QVariant());
}

QCoro::Task<QVariant> Navigator::push(QWidget *screen)
{
    auto entry = std::make_shared<Entry>();
    add(screen, entry);
    co_return co_await entry->result;
}

void Navigator::replace(QWidget *screen)
{
    // On an empty stack, replace just adds the screen.
    std::shared_ptr<Entry> old = m_entries.isEmpty() ? nullptr : m_entries.takeLast();
    add(screen, std::make_shared<Entry>());
    // The old screen is closed after the new one is shown, so the stack never has to show nothing.
    if (old)
        close(old, QVariant());
}

void Navigator::pushAndClear(QWidget *screen)
{
    const auto old = m_entries;
    m_entries.clear();
    add(screen, std::make_shared<Entry>());
    // Closes from the old top downwards, so the deepest screen's awaiter is completed last.
    for (auto it = old.crbegin(); it != old.crend(); ++it)
        close(*it, QVariant());
}

void Navigator::pop(const QVariant &result)
{
    if (!canPop())
        return;
    const auto entry = m_entries.takeLast();
    // The new top is shown before the popped screen's result is delivered, so awaiting code
    // resumes with the right screen current.
    showTop();
    close(entry, result);
}

bool Navigator::canPop() const
{
    // At least two entries are needed, because the bottom screen is never popped.
    return m_entries.size() > 1;
}

QWidget *Navigator::current() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.constLast()->screen.data();
}

QList<QWidget *> Navigator::screens() const
{
    QList<QWidget *> list;
    for (const auto &entry : m_entries) {
        if (entry->screen)
            list.append(entry->screen);
    }
    return list;
}

Navigator *Navigator::of(const QWidget *w)
{
    // Starts at the parent, so a Navigator passed in is not returned as its own holder.
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto *nav = qobject_cast<Navigator *>(p))
            return nav;
    }
    // The window itself may hold a navigator (a widget outside the stack, such as a dialog).
    if (w) {
        if (auto *nav = w->window()->findChild<Navigator *>())
            return nav;
    }
    return nullptr;
}

void Navigator::add(QWidget *screen, std::shared_ptr<Entry> entry)
{
    entry->screen = screen;
    // A screen that is deleted by someone else leaves the stack too.
    connect(screen, &QObject::destroyed, this, [this, raw = entry.get()] {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).get() == raw) {
                const auto gone = m_entries.takeAt(i);
                gone->result.complete(QVariant());
                showTop();
                return;
            }
        }
    });
    m_stack->addWidget(screen);
    m_entries.append(std::move(entry));
    showTop();
}

void Navigator::close(const std::shared_ptr<Entry> &entry, const QVariant &result)
{
    if (QWidget *screen = entry->screen) {
        // Drops the destroyed hook before deleteLater, so the later deletion does not run the
        // removal lambda for this screen.
        disconnect(screen, &QObject::destroyed, this, nullptr);
        m_stack->removeWidget(screen);
        screen->hide();
        screen->deleteLater();
    }
    entry->result.complete(result);
}

void Navigator::showTop()
{
    QWidget *top = current();
    if (!top)
        return;
    // Switching and focusing happen only when the top actually changes, but currentChanged is
    // emitted on every call.
    if (m_stack->currentWidget() != top) {
        m_stack->setCurrentWidget(top);
        top->setFocus(Qt::OtherFocusReason);
    }
    Q_EMIT currentChanged(top);
}
