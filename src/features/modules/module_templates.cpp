// The five business templates. Filled in by the templates work.
#include "features/modules/module_store.h"

QList<BusinessTemplate> ModuleStore::templates()
{
    return {};
}
