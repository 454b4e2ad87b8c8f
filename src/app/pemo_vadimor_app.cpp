/*
 * Builds the main window: applies the theme when running under QApplication, sets the size limits,
 * and makes a Navigator the central widget with a LoginPage as its only screen. An event filter
 * watches that page and emits firstScreenPainted once, on a queued call after its first paint
 * event.
 */
#include "app/pemo_vadimor_app.h"

#include "core/theme/pemo_theme.h"
#include "core/ui/navigator.h"
#include "features/auth/login_page.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

PemoVadimorApp::PemoVadimorApp(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(u"Pemo Vadimor"_s);
    // The cast yields null under a plain QCoreApplication, in which case no theme is installed.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        PemoTheme::install(*app);
    resize(1280, 820);
    setMinimumSize(360, 520);

    m_navigator = new Navigator(this);
    setCentralWidget(m_navigator);

    m_firstScreen = new LoginPage;
    m_firstScreen->installEventFilter(this);
    m_navigator->pushAndClear(m_firstScreen);
}

PemoVadimorApp::~PemoVadimorApp() = default;

bool PemoVadimorApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_firstScreen && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // The flag and the removed filter together ensure the signal fires only once.
        m_firstScreen->removeEventFilter(this);
        // Report after the paint has been flushed.
        QTimer::singleShot(0, this, &PemoVadimorApp::firstScreenPainted);
    }
    // Passing the event on to the base filter lets the page still paint normally.
    return QMainWindow::eventFilter(watched, event);
}
