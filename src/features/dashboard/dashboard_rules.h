#pragma once

#include "features/modules/module_models.h"

#include <QList>
#include <QString>

#include <optional>

// Rules of the signed-in workspace and its overview that need no widget.

namespace dashboard_rules {

// The shell shows a permanent sidebar from this window width on, a top bar with a drawer below it.
inline constexpr int sidebarMinWidth = 940;
bool usesSidebar(int windowWidth);

// The four counters of the overview, over the whole catalogue.
struct OverviewCounters
{
    int activeModules = 0; // enabled modules
    int records = 0;       // records of every module, enabled or not
    int dates = 0;         // records of the module "dates"
    int connections = 0;   // "relacion" fields of every module, enabled or not

    friend bool operator==(const OverviewCounters &, const OverviewCounters &) = default;
};
OverviewCounters overviewCounters(const QList<BusinessModule> &modules, const QList<ModuleRecord> &records);

// Number of records whose moduleId is the given id.
int recordCountFor(const QString &moduleId, const QList<ModuleRecord> &records);

// Columns of the counter grid for the width available to it, and the width-to-height ratio of
// its tiles for that many columns.
int statGridColumns(int width);
double statTileRatio(int columns);

// Columns of the module grid and the ratio of its tiles.
int moduleGridColumns(int width);
double moduleTileRatio(int columns);

// "Hola <full_name>. Aquí está el resumen de <name or "tu negocio">."
QString greeting(const std::optional<Json> &user, const std::optional<Json> &company);

// The company's "name", or "Mi negocio" when it is missing or null.
QString companyTitle(const std::optional<Json> &company);
// The company's "business_type" when it is a non-empty text, else "Negocio sin tipo configurado".
QString companySubtitle(const std::optional<Json> &company);
// The company's "logo_url" when it is a non-empty text.
std::optional<QString> companyLogoUrl(const std::optional<Json> &company);

// "<fields> campos · <connections> conexiones"
QString moduleSummary(const BusinessModule &module);

} // namespace dashboard_rules
