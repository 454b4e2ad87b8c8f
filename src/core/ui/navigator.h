#pragma once

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

#include <memory>

class QStackedLayout;

// The screen stack of the window. Screens are plain widgets owned by the navigator; only the
// top one is visible. A screen that leaves the stack is deleted later (deleteLater), so code
// still running in it after pop() may finish.
class Navigator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigator)

public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // Puts screen on top. Completes with the result given to pop() when that screen is popped,
    // or with an empty QVariant when it leaves the stack another way (replace, pushAndClear).
    QCoro::Task<QVariant> push(QWidget *screen);
    // The new screen takes the place of the current one, which is closed.
    void replace(QWidget *screen);
    // The new screen becomes the only one.
    void pushAndClear(QWidget *screen);
    // Closes the top screen, handing result to whoever awaits its push. The last screen stays.
    void pop(const QVariant &result = {});
    bool canPop() const;

    QWidget *current() const;
    QList<QWidget *> screens() const;

    // The navigator holding w, found by walking up its parents; null when there is none.
    static Navigator *of(const QWidget *w);

Q_SIGNALS:
    void currentChanged(QWidget *screen);

private:
    struct Entry;
    void add(QWidget *screen, std::shared_ptr<Entry> entry);
    void close(const std::shared_ptr<Entry> &entry, const QVariant &result);
    void showTop();

    QStackedLayout *m_stack = nullptr;
    QList<std::shared_ptr<Entry>> m_entries;
};
