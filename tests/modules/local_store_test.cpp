// The store without a session: everything happens in the local preferences file.

#include "features/modules/module_store.h"
#include "features/modules/module_store_local.h"

#include "core/platform/clock.h"
#include "core/platform/preferences_store.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Reads a preferences key as text. A key with no value comes back as "<absent>", so absence can be
// compared with QCOMPARE like any other text.
QString stored(const char *key)
{
    return PreferencesStore::instance().value(QString::fromLatin1(key)).value_or(u"<absent>"_s);
}

// Writes raw text under a key, so a test can plant malformed or hand-made JSON before the store
// reads it.
void store(const char *key, const QString &text)
{
    PreferencesStore::instance().setValue(QString::fromLatin1(key), text);
}

// Collects the id of each item in iteration order, so one comparison checks both which items came
// back and their order. It works for modules and records alike.
QStringList idsOf(const auto &items)
{
    QStringList ids;
    for (const auto &item : items)
        ids.append(item.id);
    return ids;
}

// Both timestamps are set to the given microsecond count, so a larger number makes a newer record
// in the newest-first lists. The values hold only a name equal to the id.
ModuleRecord record(const QString &id, const QString &moduleId, qint64 updatedMicros)
{
    ModuleRecord r;
    r.id = id;
    r.moduleId = moduleId;
    r.values = Json{{"name", id.toStdString()}};
    r.createdAt = Timestamp::fromMicros(updatedMicros);
    r.updatedAt = r.createdAt;
    return r;
}

// The name equals the id and the order is as given. Every other member keeps its default.
BusinessModule module(const QString &id, int order)
{
    BusinessModule m;
    m.id = id;
    m.name = id;
    m.order = order;
    return m;
}

} // namespace

// No session is set up here, so every store call resolves against the preferences file. Each test
// gets a fresh temporary file in init, and cleanup drops it.
class LocalStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new TempPreferences per test means no key carries over from one test to the next, which
    // the first-run test depends on.
    void init() { m_prefs = std::make_unique<TempPreferences>(); }
    void cleanup() { m_prefs.reset(); }

    void firstRunSeedsTheEventsCatalogue();
    void storedTextDecidesBetweenCatalogueAndSeed_data();
    void storedTextDecidesBetweenCatalogueAndSeed();
    void unusableRecordTextsReadAsEmpty();
    void upsertModuleReplacesInPlaceOrAppendsAfterEqualOrder();
    void upsertRecordReplacesInPlace();
    void recordsAreNewestFirstAndFilteredByModule();
    void removalsTouchOnlyWhatTheyName();
    void mergeReplacesAModulesRecordsButKeepsOthers();
    void unwritableFileIsAClearError();

private:
    std::unique_ptr<TempPreferences> m_prefs;
    // This is the shared singleton. Isolation between tests comes only from the preferences file
    // swapped in init.
    ModuleStore &m_store = ModuleStore::instance();
};

// With the modules key absent, the first load returns a five-module seed in a fixed order and
// writes it back. Element 1 of the written array must equal the second loaded module's JSON, so
// what is saved is what was returned.
void LocalStoreTest::firstRunSeedsTheEventsCatalogue()
{
    QCOMPARE(stored(LocalModuleStore::modulesKey), u"<absent>"_s);
    const QList<BusinessModule> modules = waitForTask(m_store.loadModules());
    QCOMPARE(idsOf(modules), (QStringList{u"clients_custom"_s, u"dates"_s, u"payments_custom"_s,
                                          u"checklist_custom"_s, u"documents_custom"_s}));
    const Json written = Json::parse(stored(LocalModuleStore::modulesKey).toStdString());
    QCOMPARE(written.size(), 5u);
    QVERIFY(written[1] == modules[1].toJson());
    // The records key is never seeded.
    QCOMPARE(stored(LocalModuleStore::recordsKey), u"<absent>"_s);
}

void LocalStoreTest::storedTextDecidesBetweenCatalogueAndSeed_data()
{
    // Each row gives the planted text, the expected module count and whether the load must
    // overwrite the key. Only a JSON array is kept as the catalogue, even an empty one. An object,
    // broken JSON or empty text brings the five-module seed and a rewrite.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("empty list stays empty") << u"[]"_s << 0 << false;
    QTest::newRow("object reseeds") << u"{}"_s << 5 << true;
    QTest::newRow("not json reseeds") << u"[{"_s << 5 << true;
    QTest::newRow("empty text reseeds") << u""_s << 5 << true;
    // Only two of the six elements survive. The number, the string, the null and the object with
    // an empty id are dropped. "module_key" serves as the id, and the text "1" is read as order 1,
    // so "a" sorts before "b" (order 2). The key is still not rewritten.
    QTest::newRow("junk elements skipped")
        << uR"([1, "x", null, {"id": ""}, {"module_key": "b", "order": 2}, {"id": "a", "order": "1"}])"_s << 2
        << false;
}

void LocalStoreTest::storedTextDecidesBetweenCatalogueAndSeed()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(bool, rewritten);
    store(LocalModuleStore::modulesKey, text);
    const QList<BusinessModule> modules = waitForTask(m_store.loadModules());
    QCOMPARE(modules.size(), count);
    // A reseed always differs from the planted text, so comparing the stored text with the planted
    // one detects whether the load rewrote the key.
    QCOMPARE(stored(LocalModuleStore::modulesKey) != text, rewritten);
    // Only the junk row yields two modules, so this order check applies to that row alone.
    if (count == 2)
        QCOMPARE(idsOf(modules), (QStringList{u"a"_s, u"b"_s}));
}

void LocalStoreTest::unusableRecordTextsReadAsEmpty()
{
    // For each unusable records text, both the unfiltered and the per-module load return empty
    // lists. The planted text is left exactly as it was.
    for (const QString &text : {u"garbage"_s, u"{}"_s, u"[3, \"x\"]"_s, u""_s}) {
        store(LocalModuleStore::recordsKey, text);
        QVERIFY(waitForTask(m_store.loadRecords()).isEmpty());
        QVERIFY(waitForTask(m_store.loadRecords(u"dates"_s)).isEmpty());
        QCOMPARE(stored(LocalModuleStore::recordsKey), text); // nothing written by a load
    }
}

void LocalStoreTest::upsertModuleReplacesInPlaceOrAppendsAfterEqualOrder()
{
    // Planting an empty array prevents the seed, so the catalogue holds only what this test adds.
    store(LocalModuleStore::modulesKey, u"[]"_s);
    waitForTask(m_store.upsertModule(module(u"a"_s, 1)));
    waitForTask(m_store.upsertModule(module(u"b"_s, 2)));
    // "c" has the same order as "a" and arrives later. It lands after "a" but before "b", giving
    // a, c, b.
    waitForTask(m_store.upsertModule(module(u"c"_s, 1)));
    QCOMPARE(idsOf(waitForTask(m_store.loadModules())), (QStringList{u"a"_s, u"c"_s, u"b"_s}));

    BusinessModule renamed = module(u"a"_s, 1);
    renamed.name = u"Clientes"_s;
    // Upserting an existing id replaces that entry where it stands. The order stays a, c, b and
    // only the name changes.
    waitForTask(m_store.upsertModule(renamed));
    const QList<BusinessModule> modules = waitForTask(m_store.loadModules());
    QCOMPARE(idsOf(modules), (QStringList{u"a"_s, u"c"_s, u"b"_s}));
    QCOMPARE(modules.first().name, u"Clientes"_s);

    // Deleting everything leaves an empty catalogue, not a new seed.
    for (const QString &id : {u"a"_s, u"b"_s, u"c"_s})
        waitForTask(m_store.deleteModule(id));
    QVERIFY(waitForTask(m_store.loadModules()).isEmpty());
    // The key holds an empty array rather than disappearing, which is why the next load does not
    // reseed.
    QCOMPARE(stored(LocalModuleStore::modulesKey), u"[]"_s);
}

void LocalStoreTest::upsertRecordReplacesInPlace()
{
    // No modules key is planted, and the records are saved and listed without any check against
    // the catalogue.
    waitForTask(m_store.upsertRecord(record(u"r1"_s, u"m"_s, 1000)));
    waitForTask(m_store.upsertRecord(record(u"r2"_s, u"m"_s, 2000)));
    ModuleRecord changed = record(u"r1"_s, u"m"_s, 1000);
    changed.status = u"completado"_s;
    // The changed copy keeps r1's update time of 1000. It therefore stays after r2 (2000), and
    // only one r1 remains.
    waitForTask(m_store.upsertRecord(changed));
    const QList<ModuleRecord> records = waitForTask(m_store.loadRecords());
    QCOMPARE(idsOf(records), (QStringList{u"r2"_s, u"r1"_s}));
    QCOMPARE(records.last().status, u"completado"_s);
}

void LocalStoreTest::recordsAreNewestFirstAndFilteredByModule()
{
    // Undated records take the fixed "now", which must be later than both dated records for the
    // order asserted below.
    Clock::setFixedForTesting(9'000'000'000'000'000);
    // The list mixes key spellings. "module_key" and a space-separated "updated_at" are read like
    // "moduleId" and "updatedAt", and the entry with an empty id is dropped.
    store(LocalModuleStore::recordsKey,
          uR"([{"id": "old", "moduleId": "a", "updatedAt": "2020-01-01T00:00:00.000"},
              {"id": "undated", "moduleId": "b"},
              {"id": "", "moduleId": "a"},
              {"id": "new", "module_key": "a", "updated_at": "2024-01-01 08:00:00"}])"_s);
    const QList<ModuleRecord> all = waitForTask(m_store.loadRecords());
    const QList<ModuleRecord> ofA = waitForTask(m_store.loadRecords(u"a"_s));
    // The clock is reset before any assertion, because a failing QCOMPARE returns early and would
    // otherwise leave the clock fixed for later tests.
    Clock::setFixedForTesting(std::nullopt);
    // A record without an update time reads "now" and so comes first.
    QCOMPARE(idsOf(all), (QStringList{u"undated"_s, u"new"_s, u"old"_s}));
    QCOMPARE(idsOf(ofA), (QStringList{u"new"_s, u"old"_s}));
}

void LocalStoreTest::removalsTouchOnlyWhatTheyName()
{
    store(LocalModuleStore::modulesKey, u"[]"_s);
    waitForTask(m_store.upsertModule(module(u"a"_s, 1)));
    waitForTask(m_store.upsertModule(module(u"b"_s, 2)));
    // Times 1 to 4 make the full list b2, b1, a2, a1 before anything is removed.
    waitForTask(m_store.upsertRecord(record(u"a1"_s, u"a"_s, 1)));
    waitForTask(m_store.upsertRecord(record(u"a2"_s, u"a"_s, 2)));
    waitForTask(m_store.upsertRecord(record(u"b1"_s, u"b"_s, 3)));
    waitForTask(m_store.upsertRecord(record(u"b2"_s, u"b"_s, 4)));

    waitForTask(m_store.deleteRecord(u"b2"_s));
    QCOMPARE(idsOf(waitForTask(m_store.loadRecords())), (QStringList{u"b1"_s, u"a2"_s, u"a1"_s}));

    // Deleting module "a" also removes its records a1 and a2, leaving module b and record b1.
    waitForTask(m_store.deleteModule(u"a"_s));
    QCOMPARE(idsOf(waitForTask(m_store.loadModules())), QStringList{u"b"_s});
    QCOMPARE(idsOf(waitForTask(m_store.loadRecords())), QStringList{u"b1"_s});

    // Clearing a module's records empties them but keeps the module itself in the catalogue.
    waitForTask(m_store.clearModuleRecords(u"b"_s));
    QVERIFY(waitForTask(m_store.loadRecords()).isEmpty());
    QCOMPARE(idsOf(waitForTask(m_store.loadModules())), QStringList{u"b"_s});
}

void LocalStoreTest::mergeReplacesAModulesRecordsButKeepsOthers()
{
    // This calls the synchronous LocalModuleStore layer directly instead of going through
    // ModuleStore.
    for (const ModuleRecord &r : {record(u"x1"_s, u"x"_s, 1), record(u"x2"_s, u"x"_s, 2), record(u"y1"_s, u"y"_s, 3)})
        LocalModuleStore::upsertRecord(r);

    ModuleRecord x1 = record(u"x1"_s, u"x"_s, 10);
    x1.status = u"completado"_s;
    // The service's list of module x lacks x2: x2 goes, y1 stays.
    LocalModuleStore::mergeRecords({x1, record(u"x3"_s, u"x"_s, 5)}, u"x"_s);
    QList<ModuleRecord> records = LocalModuleStore::loadRecords(std::nullopt);
    QCOMPARE(idsOf(records), (QStringList{u"x1"_s, u"x3"_s, u"y1"_s}));
    QCOMPARE(records.first().status, u"completado"_s);

    // The list of all modules lacks y1 and x3: both stay; what it names replaces the local copy.
    ModuleRecord newer = record(u"x1"_s, u"x"_s, 20);
    newer.status = u"cancelado"_s;
    // Without a module id, listed records replace local copies with the same id and unlisted
    // records stay. x1 moves to time 20 and keeps first place.
    LocalModuleStore::mergeRecords({newer}, std::nullopt);
    records = LocalModuleStore::loadRecords(std::nullopt);
    QCOMPARE(idsOf(records), (QStringList{u"x1"_s, u"x3"_s, u"y1"_s}));
    QCOMPARE(records.first().status, u"cancelado"_s);

    // A list naming one id twice keeps the later one, in its place.
    ModuleRecord again = record(u"y1"_s, u"y"_s, 30);
    again.status = u"en_proceso"_s;
    // Scope is module "y", yet x9 from module x is stored too. Of the two y1 entries the later one
    // wins, with time 30, giving y1, x1 (20), x3 (5), x9 (1).
    LocalModuleStore::mergeRecords({record(u"y1"_s, u"y"_s, 3), record(u"x9"_s, u"x"_s, 1), again}, u"y"_s);
    records = LocalModuleStore::loadRecords(std::nullopt);
    QCOMPARE(idsOf(records), (QStringList{u"y1"_s, u"x1"_s, u"x3"_s, u"x9"_s}));
    QCOMPARE(records.first().status, u"en_proceso"_s);
}

void LocalStoreTest::unwritableFileIsAClearError()
{
    // A folder where the file should be: SQLite cannot open it.
    const QString path = QDir(m_prefs->dir()).filePath(u"blocked"_s);
    // The directory occupies the path where the preferences file would be created.
    QVERIFY(QDir().mkpath(path));
    // The next load must end in a PreferencesError, not a seed. The error message has to name the
    // path.
    PreferencesStore::useFile(path);
    try {
        waitForTask(m_store.loadModules());
        QFAIL("expected an error");
    } catch (const PreferencesError &error) {
        // QVERIFY2 prints the error text if the message does not contain the path.
        QVERIFY2(QString::fromUtf8(error.what()).contains(path), error.what());
    }
}

QTEST_GUILESS_MAIN(LocalStoreTest)
#include "local_store_test.moc"
