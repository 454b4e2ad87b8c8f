/*
 * Fills a workspace section that has no screen yet with the given title as a page header over an
 * empty state with the given icon, inside a ResponsiveContent of width 1250.
 */
#include "features/dashboard/section_placeholder.h"

#include "core/ui/pemo_ui.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SectionPlaceholder::SectionPlaceholder(const QString &title, const QString &iconName, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new ResponsiveContent(1250, this);
    content->addWidget(new PageHeader(title));
    content->addWidget(new EmptyState(iconName, u"Sección en preparación"_s,
                                      u"Esta sección estará disponible muy pronto. Mientras tanto, usa el Panel "
                                      u"y la Configuración."_s));
    // The stretch keeps the header and empty state at the top.
    content->columnLayout()->addStretch(1);
    layout->addWidget(content);
}
