#pragma once

#include "features/modules/module_models.h"

#include <QList>
#include <QString>

// How the workspace presents modules: the rank that puts the five standard modules first and
// the pictogram of a module's icon key. Shared by the overview and the modules hub.

// 1 to 5 for "clients_custom", "dates", "payments_custom", "checklist_custom" and
// "documents_custom"; 1000 for any other id.
int systemModuleOrder(const QString &moduleId);

// Material Icons ligature name for a module's icon key; unknown keys get the generic module
// pictogram.
QString iconFor(const QString &iconKey);

// The enabled modules, stably sorted by systemModuleOrder, so that modules of equal rank keep
// the order they were given in.
QList<BusinessModule> activeModulesInSystemOrder(const QList<BusinessModule> &modules);

// Number of fields of type "relacion" (connections) of a module.
int connectionCount(const BusinessModule &module);
