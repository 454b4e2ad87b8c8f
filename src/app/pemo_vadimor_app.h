#pragma once

#include <QMainWindow>

class Navigator;

// The root of the program: the main window with its title and theme, holding the screen stack
// (whose first screen is the login screen). Dialogs and the message bar are drawn over it.
class PemoVadimorApp final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PemoVadimorApp)

public:
    explicit PemoVadimorApp(QWidget *parent = nullptr);
    ~PemoVadimorApp() override;

    Navigator *navigator() const { return m_navigator; }

Q_SIGNALS:
    // The first screen has been painted once.
    void firstScreenPainted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Navigator *m_navigator = nullptr;
    QWidget *m_firstScreen = nullptr;
    bool m_painted = false;
};
