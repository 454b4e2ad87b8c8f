// Cost of the local copy, which decodes and encodes whole lists on every operation.
// Records are spread over the five modules of the events catalogue.

#include "features/modules/module_store.h"
#include "features/modules/module_store_local.h"

#include "core/platform/preferences_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Builds count records by cycling through the seeded modules, so record i belongs to module i %
// modules.size(). Each field value is the field's name followed by i, and ids and times grow with
// i, so no two records collide.
QList<ModuleRecord> makeRecords(int count)
{
    const QList<BusinessModule> modules = LocalModuleStore::seedModules();
    QList<ModuleRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        const BusinessModule &module = modules[i % modules.size()];
        ModuleRecord r;
        // Uses the same base as createdAt; for example, i = 3 gives the id
        // record_1700000000000003.
        r.id = u"record_%1"_s.arg(1'700'000'000'000'000LL + i);
        r.moduleId = module.id;
        for (const ModuleField &field : module.fields)
            r.values[field.id.toStdString()] = u"%1 %2"_s.arg(field.name).arg(i).toStdString();
        r.status = module.defaultStatus().id;
        // Each record is 1000 microseconds (1 ms) newer than the one before, and updatedAt starts
        // equal to createdAt.
        r.createdAt = Timestamp::fromMicros(1'700'000'000'000'000LL + i * 1000LL);
        r.updatedAt = r.createdAt;
        records.append(std::move(r));
    }
    return records;
}

// A preferences file holding `count` records, for the life of one benchmark.
struct Fixture
{
    explicit Fixture(int count)
        : records(makeRecords(count))
    {
        // The store is pointed at a file inside this fixture's temporary folder before saving, so
        // each benchmark size starts from its own fresh file.
        PreferencesStore::useFile(QDir(dir.path()).filePath(u"preferences.sqlite3"_s));
        LocalModuleStore::saveRecords(records);
    }
    // Declared before records, so the folder exists before the constructor body uses its path and
    // is removed only after the records are destroyed.
    QTemporaryDir dir;
    QList<ModuleRecord> records;
};

void loadAllRecords(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LocalModuleStore::loadRecords(std::nullopt));
    // Counts every record decoded, so the report gives records per second across the three sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void upsertOneRecord(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    // A copy of the middle record is changed and written back, so the cost covers rewriting a list
    // that already holds it.
    ModuleRecord changed = fixture.records[fixture.records.size() / 2];
    for (auto _ : state) {
        // Alternates between two statuses, so every upsert stores a value different from the last
        // one.
        changed.status = changed.status == u"pendiente" ? u"completado"_s : u"pendiente"_s;
        LocalModuleStore::upsertRecord(changed);
    }
}

void mergeModuleList(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    // Only the records of the dates module are collected, once, outside the timed loop; each
    // iteration merges the same list back.
    QList<ModuleRecord> dates;
    for (const ModuleRecord &r : std::as_const(fixture.records))
        if (r.moduleId == u"dates")
            dates.append(r);
    for (auto _ : state)
        LocalModuleStore::mergeRecords(dates, u"dates"_s);
}

} // namespace

// Each benchmark runs at 1,000, 10,000 and 100,000 records, and a new fixture is built for every
// size.
BENCHMARK(loadAllRecords)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(upsertOneRecord)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(mergeModuleList)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The application object is created before any benchmark runs and lasts until all of them have
    // finished.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
