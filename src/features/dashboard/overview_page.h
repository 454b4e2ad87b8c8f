#pragma once

#include "features/modules/module_models.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>

class QStackedLayout;
class ResponsiveContent;

// The "Panel" section: greeting, the company card, four counters over the whole catalogue and
// one card per active module with its record count. It edits nothing.
class OverviewPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverviewPage)

public:
    // onOpenModules switches the workspace to the modules section.
    explicit OverviewPage(std::function<void()> onOpenModules, QWidget *parent = nullptr);
    ~OverviewPage() override;

    bool isLoading() const { return m_loading; }

    // Loads the catalogue, then every record, and shows them. Also what "Actualizar" does.
    QCoro::Task<void> load();

private:
    void rebuild();
    QWidget *buildBody();

    std::function<void()> m_onOpenModules;
    QList<BusinessModule> m_modules;
    QList<ModuleRecord> m_records;
    bool m_loading = true;

    QStackedLayout *m_pages = nullptr;
    QWidget *m_busy = nullptr;
    ResponsiveContent *m_content = nullptr;
    QWidget *m_body = nullptr;
};
