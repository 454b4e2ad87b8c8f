#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// Shows text in the window's transient message bar at the bottom of the window. One bar at a
// time: a new message replaces the one shown. It goes away after about four seconds.
void showMessage(const QWidget *anyWidgetInWindow, const QString &text);

class MessageBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageBar)

public:
    static constexpr int displayMilliseconds = 4000;

    // The bar of the window of anyWidgetInWindow, created on first use.
    static MessageBar *of(const QWidget *anyWidgetInWindow);
    // Text currently shown in that window's bar; empty when none is shown.
    static QString currentText(const QWidget *anyWidgetInWindow);

    void show(const QString &text);
    void hideNow();
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit MessageBar(QWidget *window);
    void place();

    QLabel *m_label = nullptr;
    QTimer *m_timer = nullptr;
};
