/*
 * Ranks modules so the five standard ones come first, maps icon keys to Material Icons ligature
 * names and counts a module's connection fields; the overview uses these to order and label its
 * module cards.
 */
#include "features/dashboard/module_presentation.h"

#include <algorithm>

using namespace Qt::StringLiterals;

int systemModuleOrder(const QString &moduleId)
{
    static const QStringList standard{u"clients_custom"_s, u"dates"_s, u"payments_custom"_s,
                                      u"checklist_custom"_s, u"documents_custom"_s};
    const qsizetype index = standard.indexOf(moduleId);
    // Example: "dates" is at index 1, so it ranks 2; an unknown id ranks 1000, after every
    // standard one.
    return index < 0 ? 1000 : int(index) + 1;
}

QString iconFor(const QString &iconKey)
{
    if (iconKey == u"event")
        return u"event"_s;
    if (iconKey == u"people")
        return u"groups"_s;
    if (iconKey == u"work")
        return u"work"_s;
    if (iconKey == u"inventory")
        return u"inventory_2"_s;
    if (iconKey == u"payments")
        return u"payments"_s;
    if (iconKey == u"checklist")
        return u"checklist"_s;
    if (iconKey == u"documents")
        return u"description"_s;
    if (iconKey == u"calendar")
        return u"calendar_month"_s;
    // This includes BusinessModule's own default icon key "view_module", which no branch above
    // matches.
    return u"dashboard_customize"_s;
}

QList<BusinessModule> activeModulesInSystemOrder(const QList<BusinessModule> &modules)
{
    QList<BusinessModule> active;
    for (const BusinessModule &module : modules) {
        if (module.enabled)
            active.append(module);
    }
    // stable_sort keeps the input order among modules of equal rank, such as all custom modules at
    // 1000.
    std::stable_sort(active.begin(), active.end(), [](const BusinessModule &a, const BusinessModule &b) {
        return systemModuleOrder(a.id) < systemModuleOrder(b.id);
    });
    return active;
}

int connectionCount(const BusinessModule &module)
{
    return int(std::count_if(module.fields.cbegin(), module.fields.cend(),
                             [](const ModuleField &field) { return field.type == u"relacion"; }));
}
