#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;
class QVariantAnimation;
class ShellMenu;
class ShellDrawer;

// The signed-in workspace: four sections beside a permanent sidebar from a window width of 940,
// or under a top bar with a slide-in drawer below it, and the logout action.
class DashboardPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardPage)

public:
    explicit DashboardPage(QWidget *parent = nullptr);
    ~DashboardPage() override;

    // One section of the workspace.
    struct Destination
    {
        QString label;        // menu entry and narrow-layout title
        QString group;        // menu heading it sits under
        QString icon;         // pictogram while not selected
        QString selectedIcon; // pictogram while selected
        std::function<QWidget *()> build;
    };

    int selectedIndex() const { return m_selectedIndex; }
    bool isLoading() const { return m_loading; }
    // The screen of the shown section; null while loading.
    QWidget *currentSection() const { return m_section; }
    bool usesSidebar() const;
    bool isDrawerOpen() const;
    QString topBarTitle() const;

    // Shows the section at index (what a menu entry does).
    void selectSection(int index);
    void openDrawer();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<Destination> destinations();
    QCoro::Task<void> loadModules();
    QCoro::Task<void> logout();
    // Sends the user to the modules section.
    void selectModulesSection();
    void selectFromDrawer(int index);
    void rebuild();
    void showSection(const Destination &destination, int index);
    void applyWidthLayout();

    int m_selectedIndex = 0;
    bool m_loading = true;
    bool m_loggingOut = false;

    QStackedLayout *m_pages = nullptr; // busy indicator / shell
    QWidget *m_busy = nullptr;
    QWidget *m_shell = nullptr;
    QWidget *m_sidebar = nullptr;
    ShellMenu *m_sidebarMenu = nullptr;
    QWidget *m_topBar = nullptr;
    QLabel *m_topBarTitle = nullptr;
    QWidget *m_sectionHost = nullptr;
    QPointer<QWidget> m_section;
    QPointer<QWidget> m_leaving; // the previous section while it fades out
    int m_shownIndex = -1;
    ShellDrawer *m_drawer = nullptr;
    QVariantAnimation *m_fade = nullptr;
};
