/*
 * Pure rules behind the workspace and its overview: the sidebar breakpoint, the four overview
 * counters, grid column counts and tile ratios by width, and the texts of the greeting, company
 * card and module summary. The company and user texts read optional JSON objects through member
 * and nonEmptyText. These turn a missing object, a non-object or a missing member into a null
 * value, so each caller falls back to its default text.
 */
#include "features/dashboard/dashboard_rules.h"

#include "features/dashboard/module_presentation.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace dashboard_rules {

namespace {

// The member `key` of an optional JSON object; null when the object or the member is missing.
const Json &member(const std::optional<Json> &object, const char *key)
{
    // The result is returned by reference, so it must outlive every caller, which a function-local
    // static does.
    static const Json null;
    if (!object || !object->is_object())
        return null;
    const auto it = object->find(key);
    return it == object->end() ? null : *it;
}

// A member that must be a non-empty text to count.
std::optional<QString> nonEmptyText(const std::optional<Json> &object, const char *key)
{
    const Json &value = member(object, key);
    if (!value.is_string())
        return std::nullopt;
    QString text = QString::fromStdString(value.get<std::string>());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

bool usesSidebar(int windowWidth)
{
    return windowWidth >= sidebarMinWidth;
}

OverviewCounters overviewCounters(const QList<BusinessModule> &modules, const QList<ModuleRecord> &records)
{
    OverviewCounters counters;
    counters.records = int(records.size());
    // Only records whose moduleId is exactly "dates" count, whether or not that module is enabled.
    counters.dates = recordCountFor(u"dates"_s, records);
    for (const BusinessModule &module : modules) {
        if (module.enabled)
            ++counters.activeModules;
        counters.connections += connectionCount(module);
    }
    return counters;
}

int recordCountFor(const QString &moduleId, const QList<ModuleRecord> &records)
{
    return int(std::count_if(records.cbegin(), records.cend(),
                             [&](const ModuleRecord &record) { return record.moduleId == moduleId; }));
}

int statGridColumns(int width)
{
    // Example: width 800 gives 2 columns; 980 and above gives 4, and below 620 gives 1.
    if (width >= 980)
        return 4;
    return width >= 620 ? 2 : 1;
}

double statTileRatio(int columns)
{
    return columns == 1 ? 3.7 : 2.2;
}

int moduleGridColumns(int width)
{
    if (width >= 1040)
        return 3;
    return width >= 660 ? 2 : 1;
}

double moduleTileRatio(int columns)
{
    return columns == 1 ? 2.8 : 2.1;
}

QString greeting(const std::optional<Json> &user, const std::optional<Json> &company)
{
    const QString fullName = json_read::text(member(user, "full_name"));
    const Json &name = member(company, "name");
    // A name that is present but not a string, such as 42, is rendered by json_read::text as its
    // JSON text. A missing user or full_name leaves the name empty, giving "Hola . Aquí ...".
    const QString companyName = name.is_null() ? u"tu negocio"_s : json_read::text(name);
    return u"Hola "_s + fullName + u". Aquí está el resumen de "_s + companyName + u"."_s;
}

QString companyTitle(const std::optional<Json> &company)
{
    const Json &name = member(company, "name");
    return name.is_null() ? u"Mi negocio"_s : json_read::text(name);
}

QString companySubtitle(const std::optional<Json> &company)
{
    return nonEmptyText(company, "business_type").value_or(u"Negocio sin tipo configurado"_s);
}

std::optional<QString> companyLogoUrl(const std::optional<Json> &company)
{
    return nonEmptyText(company, "logo_url");
}

QString moduleSummary(const BusinessModule &module)
{
    return QString::number(module.fields.size()) + u" campos · "_s + QString::number(connectionCount(module))
        + u" conexiones"_s;
}

} // namespace dashboard_rules
