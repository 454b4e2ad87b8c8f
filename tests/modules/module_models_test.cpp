/*
 * These tests check the lenient JSON reading and writing of the module models. They cover readers
 * for integers, booleans and optional text, and the key chains that accept one property under
 * several names. They also cover defaults for missing or unusable values, timestamp parsing and
 * printing, the key order of written JSON, and id generation. Data-driven tests pair a _data
 * function that fills QTest rows with a body that fetches one row and compares a single call's
 * result. Where a default or id depends on time, Clock::setFixedForTesting pins "now" and is reset
 * before the assertions.
 */
#include "features/modules/module_models.h"

#include "core/platform/clock.h"
#include "features/modules/module_store.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Registering Json as a metatype lets it serve as a QTest column type in the data rows.
Q_DECLARE_METATYPE(Json)

class ModuleModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void asInt_data();
    void asInt();
    void asBool_data();
    void asBool();
    void nullIfEmpty_data();
    void nullIfEmpty();
    void moduleKeyChains_data();
    void moduleKeyChains();
    void statusesFallBackToDefaults_data();
    void statusesFallBackToDefaults();
    void fieldReading();
    void recordDefaults();
    void timestampParsing_data();
    void timestampParsing();
    void keysAreWrittenInOrderWithBothForms();
    void everyTypeSurvivesARoundTrip();
    void defaultStatus();
    void fieldTypeLabels();
    void newIdIsPrefixedAndNeverRepeats();
};

void ModuleModelsTest::asInt_data()
{
    // Only integers, and text holding a signed integer with optional surrounding spaces, read as
    // numbers. Floats, even a whole 7.0, decimal text, null, booleans, words and objects all read
    // as 0.
    QTest::addColumn<Json>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("integer") << Json(7) << 7;
    QTest::newRow("negative") << Json(-3) << -3;
    QTest::newRow("text") << Json("7") << 7;
    QTest::newRow("text with spaces") << Json("  7 ") << 7;
    QTest::newRow("signed text") << Json("+12") << 12;
    QTest::newRow("fraction") << Json(7.5) << 0;
    QTest::newRow("whole float") << Json(7.0) << 0;
    QTest::newRow("fraction as text") << Json("2.0") << 0;
    QTest::newRow("null") << Json() << 0;
    QTest::newRow("boolean") << Json(true) << 0;
    QTest::newRow("garbage") << Json("siete") << 0;
    QTest::newRow("object") << Json::object() << 0;
}

void ModuleModelsTest::asInt()
{
    QFETCH(Json, value);
    QFETCH(int, expected);
    QCOMPARE(json_read::asInt(value), expected);
}

void ModuleModelsTest::asBool_data()
{
    // Columns are the value, the fallback and the expected result. Booleans pass through, and
    // numbers are true unless zero. Trimmed text is read without regard to case, so "No " and "0"
    // are false while "sí", " SI " and "yes" are true. "maybe" and null with fallback true read
    // true, and the array with fallback false reads false.
    QTest::addColumn<Json>("value");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << Json(true) << false << true;
    QTest::newRow("false") << Json(false) << true << false;
    QTest::newRow("zero") << Json(0) << true << false;
    QTest::newRow("number") << Json(2.5) << false << true;
    QTest::newRow("No with space") << Json("No ") << true << false;
    QTest::newRow("maybe") << Json("maybe") << true << true;
    QTest::newRow("sí") << Json("sí") << false << true;
    QTest::newRow("SI") << Json(" SI ") << false << true;
    QTest::newRow("yes") << Json("yes") << false << true;
    QTest::newRow("text 0") << Json("0") << true << false;
    QTest::newRow("null") << Json() << true << true;
    QTest::newRow("array") << Json::array() << false << false;
}

void ModuleModelsTest::asBool()
{
    QFETCH(Json, value);
    QFETCH(bool, fallback);
    QFETCH(bool, expected);
    QCOMPARE(json_read::asBool(value, fallback), expected);
}

void ModuleModelsTest::nullIfEmpty_data()
{
    // Null, empty text, blank text and the literal text "null" all mean no value. Other text is
    // trimmed, and the number 12 comes back as "12".
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("expected"); // "<none>" for no value
    QTest::newRow("null") << Json() << u"<none>"_s;
    QTest::newRow("empty") << Json("") << u"<none>"_s;
    QTest::newRow("blank") << Json("   ") << u"<none>"_s;
    QTest::newRow("null text") << Json("null") << u"<none>"_s;
    QTest::newRow("padded") << Json(" dates ") << u"dates"_s;
    QTest::newRow("number") << Json(12) << u"12"_s;
}

void ModuleModelsTest::nullIfEmpty()
{
    QFETCH(Json, value);
    QFETCH(QString, expected);
    QCOMPARE(json_read::nullIfEmpty(value).value_or(u"<none>"_s), expected);
}

void ModuleModelsTest::moduleKeyChains_data()
{
    // The id is read from the first key present in a chain of names. A null value falls through to
    // the next key, but an empty string counts as a value, stops the chain and leaves the id
    // empty. The order follows asInt: " 7 " reads 7 and 7.0 reads 0. A null "order" falls through
    // to "sort_order", and a non-object gives an empty id and order 0.
    QTest::addColumn<Json>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("order");
    QTest::newRow("null id falls through") << Json{{"id", nullptr}, {"module_key", "x"}} << u"x"_s << 0;
    QTest::newRow("empty id stops the chain") << Json{{"id", ""}, {"module_key", "x"}} << u""_s << 0;
    QTest::newRow("third key") << Json{{"moduleId", "m"}} << u"m"_s << 0;
    QTest::newRow("numeric id") << Json{{"id", 12}} << u"12"_s << 0;
    QTest::newRow("order as text") << Json{{"id", "a"}, {"order", " 7 "}} << u"a"_s << 7;
    QTest::newRow("order as float") << Json{{"id", "a"}, {"order", 7.0}} << u"a"_s << 0;
    QTest::newRow("order null, sort_order") << Json{{"id", "a"}, {"order", nullptr}, {"sort_order", 3}} << u"a"_s << 3;
    QTest::newRow("not an object") << Json::array({1, 2}) << u""_s << 0;
}

void ModuleModelsTest::moduleKeyChains()
{
    QFETCH(Json, json);
    QFETCH(QString, id);
    QFETCH(int, order);
    const BusinessModule module = BusinessModule::fromJson(json);
    QCOMPARE(module.id, id);
    QCOMPARE(module.order, order);
}

void ModuleModelsTest::statusesFallBackToDefaults_data()
{
    // A missing statuses key, a non-array, an empty array, or entries that carry no id all fall
    // back to the default statuses.
    QTest::addColumn<Json>("json");
    QTest::newRow("missing") << Json{{"id", "m"}};
    QTest::newRow("not an array") << Json{{"id", "m"}, {"statuses", "pendiente"}};
    QTest::newRow("empty") << Json{{"id", "m"}, {"statuses", Json::array()}};
    QTest::newRow("no ids") << Json{{"id", "m"}, {"statuses", Json::array({Json{{"name", "A"}}, 3, "x"})}};
}

void ModuleModelsTest::statusesFallBackToDefaults()
{
    QFETCH(Json, json);
    const BusinessModule module = BusinessModule::fromJson(json);
    // The same JSON, with only an id, also checks the module's default name, icon and enabled
    // flag.
    QCOMPARE(module.statuses, ModuleStatus::defaults());
    QCOMPARE(module.defaultStatus().id, u"pendiente"_s);
    QCOMPARE(module.name, u"Módulo"_s);
    QCOMPARE(module.icon, u"view_module"_s);
    QVERIFY(module.enabled);
}

void ModuleModelsTest::fieldReading()
{
    // Keys are mixed between snake_case and camelCase, and the booleans arrive as text and as a
    // number.
    const Json json = Json::parse(R"({
        "field_key": "f", "label": "Cliente", "field_type": "relacion", "is_required": "sí",
        "show_in_list": "No ", "showInCalendar": 1, "options": ["a", 2, true],
        "relationModuleId": "  ", "relation_module_key": "ignored",
        "relationDisplayFieldId": "null", "sharedKey": " cliente_nombre "
    })");
    const ModuleField field = ModuleField::fromJson(json);
    QCOMPARE(field.id, u"f"_s);
    QCOMPARE(field.name, u"Cliente"_s);
    QCOMPARE(field.type, u"relacion"_s);
    QVERIFY(field.required);
    QVERIFY(!field.showInList);
    QVERIFY(field.showInCalendar);
    // Each option is turned into text, so 2 becomes "2" and true becomes "true".
    QCOMPARE(field.options, (QStringList{u"a"_s, u"2"_s, u"true"_s}));
    // A blank text is a value: it stops the chain and then reads as no value.
    QCOMPARE(field.relationModuleId, std::nullopt);
    QCOMPARE(field.relationDisplayFieldId, std::nullopt);
    QCOMPARE(field.sharedKey, u"cliente_nombre"_s);

    // Options given as comma-separated text are not split. They read as an empty list and are
    // written back as an empty array.
    const ModuleField defaults = ModuleField::fromJson(Json{{"id", "g"}, {"options", "a,b"}});
    QCOMPARE(defaults.name, u"Campo"_s);
    QCOMPARE(defaults.type, u"texto"_s);
    QVERIFY(defaults.showInList);
    QVERIFY(defaults.options.isEmpty());
    QVERIFY(defaults.toJson()["options"] == Json::array());
}

void ModuleModelsTest::recordDefaults()
{
    // Pinning the clock lets the fallback timestamps be compared to an exact value.
    Clock::setFixedForTesting(1'765'000'000'123'456);
    const ModuleRecord record =
        ModuleRecord::fromJson(Json{{"record_key", "r"}, {"module_id", "m"}, {"createdAt", "ayer"}, {"values", 3}});
    Clock::setFixedForTesting(std::nullopt);
    QCOMPARE(record.id, u"r"_s);
    QCOMPARE(record.moduleId, u"m"_s);
    QCOMPARE(record.status, u"pendiente"_s);
    QVERIFY(record.values == Json::object());
    QCOMPARE(record.createdAt.toMicros(), 1'765'000'000'123'456);
    QCOMPARE(record.updatedAt.toMicros(), 1'765'000'000'123'456);
    // The clock fallback produces a timestamp that is not marked as UTC.
    QVERIFY(!record.createdAt.isUtc());
}

void ModuleModelsTest::timestampParsing_data()
{
    // Each row gives the input and the ISO text written back. A date alone means midnight, and a
    // space may replace T. Missing seconds become zero, fractions are padded to milliseconds and
    // kept to six digits, with the seventh cut. A trailing Z is kept, and an offset is converted
    // to UTC, so 10:20:30+02:00 becomes 08:20:30.000Z.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written"); // "" when the text is not a date
    QTest::newRow("date only") << u"2026-12-16"_s << u"2026-12-16T00:00:00.000"_s;
    QTest::newRow("space for T") << u"2026-12-16 10:20:30"_s << u"2026-12-16T10:20:30.000"_s;
    QTest::newRow("no seconds") << u"2026-12-16T10:20"_s << u"2026-12-16T10:20:00.000"_s;
    QTest::newRow("milliseconds") << u"2026-12-16T10:20:30.5"_s << u"2026-12-16T10:20:30.500"_s;
    QTest::newRow("microseconds") << u"2026-12-16T10:20:30.123456"_s << u"2026-12-16T10:20:30.123456"_s;
    QTest::newRow("nanoseconds cut") << u"2026-12-16T10:20:30.1234567"_s << u"2026-12-16T10:20:30.123456"_s;
    QTest::newRow("utc kept") << u"2026-12-16T10:20:30.000001Z"_s << u"2026-12-16T10:20:30.000001Z"_s;
    QTest::newRow("offset to utc") << u"2026-12-16T10:20:30+02:00"_s << u"2026-12-16T08:20:30.000Z"_s;
    QTest::newRow("bad month") << u"2026-13-01"_s << u""_s;
    QTest::newRow("words") << u"mañana"_s << u""_s;
    QTest::newRow("empty") << u""_s << u""_s;
}

void ModuleModelsTest::timestampParsing()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    const std::optional<Timestamp> parsed = Timestamp::parse(text);
    // An empty expected text marks rows that must not parse at all.
    QCOMPARE(parsed.has_value(), !written.isEmpty());
    if (parsed)
        QCOMPARE(parsed->toIsoString(), written);
}

namespace {
// The expected key lists below are not alphabetical, so they rely on the Json type keeping keys in
// insertion order.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (const auto &item : object.items())
        keys.append(QString::fromStdString(item.key()));
    return keys;
}
} // namespace

void ModuleModelsTest::keysAreWrittenInOrderWithBothForms()
{
    // Each property is written twice, camelCase first and snake_case right after. Some snake forms
    // take other names, such as field_key for id, label for name and field_type for type.
    QCOMPARE(keysOf(ModuleField{}.toJson()).join(u','),
             u"id,field_key,name,label,type,field_type,required,showInList,show_in_list,showInCalendar,"
             "show_in_calendar,order,sort_order,options,relationModuleId,relation_module_key,relationDisplayFieldId,"
             "relation_display_field_key,isShared,is_shared,sharedKey,shared_key"_s);
    QCOMPARE(keysOf(ModuleStatus{}.toJson()).join(u','),
             u"id,status_key,name,color,color_hex,order,sort_order,isDefault,is_default"_s);
    QCOMPARE(keysOf(ModuleAutomation{}.toJson()).join(u','),
             u"id,automation_key,name,trigger,action,targetModuleId,target_module_key,targetStatusId,"
             "target_status_key,enabled,order,sort_order"_s);
    QCOMPARE(keysOf(BusinessModule{}.toJson()).join(u','),
             u"id,module_key,name,description,icon,enabled,order,sort_order,fields,statuses,automations"_s);
    // The module id of a record is written under three keys: moduleId, module_id and module_key.
    QCOMPARE(keysOf(ModuleRecord{}.toJson()).join(u','),
             u"id,record_key,moduleId,module_id,module_key,values,status,createdAt,created_at,updatedAt,updated_at"_s);

    ModuleField field;
    field.relationModuleId = u"clients"_s;
    const Json json = field.toJson();
    // The relation id set on the camelCase member is also written under its snake_case key.
    QVERIFY(json["relation_module_key"] == Json("clients"));
    // An unset optional is written as JSON null rather than left out.
    QVERIFY(json["sharedKey"] == Json(nullptr));
}

void ModuleModelsTest::everyTypeSurvivesARoundTrip()
{
    // Every member gets a non-default value, so the equality check after a round trip through
    // dumped text covers them all.
    BusinessModule module;
    module.id = u"dates"_s;
    module.name = u"Fechas"_s;
    module.description = u"Eventos del mes"_s;
    module.icon = u"event"_s;
    module.enabled = false;
    module.order = 2;
    // These are positional aggregate initialisers, so reordering ModuleField's members changes
    // what these lines mean.
    ModuleField client{u"client"_s, u"Cliente"_s, u"relacion"_s, true, true, false, 1, {}, u"clients"_s,
                       u"name"_s, true, u"cliente_nombre"_s};
    ModuleField kind{u"kind"_s, u"Tipo"_s, u"lista"_s, false, false, true, 2, {u"Boda"_s, u"XV años"_s},
                     std::nullopt, std::nullopt, false, std::nullopt};
    module.fields = {client, kind};
    module.statuses = {{u"a"_s, u"A"_s, u"#111111"_s, 1, false}, {u"b"_s, u"B"_s, u"#222222"_s, 2, true}};
    module.automations = {{u"auto"_s, u"Crear pago"_s, u"record_created"_s, u"create_record"_s, u"payments"_s,
                           std::nullopt, false, 1}};
    QCOMPARE(BusinessModule::fromJson(Json::parse(module.toJson().dump())), module);

    ModuleRecord record;
    record.id = u"record_1"_s;
    record.moduleId = u"dates"_s;
    record.values = Json::parse(R"({"total": 7, "ratio": 7.0, "ok": true, "name": "Ana",
                                    "nested": {"list": [1, "2", null]}, "none": null})");
    record.status = u"b"_s;
    record.createdAt = Timestamp::fromMicros(1'765'000'000'123'456);
    // Only updatedAt is marked UTC, so the round trip must keep the UTC flag per timestamp.
    record.updatedAt = Timestamp::fromMicros(1'765'000'001'000'001, Qt::UTC);
    const std::string text = record.toJson().dump();
    const ModuleRecord back = ModuleRecord::fromJson(Json::parse(text));
    QCOMPARE(back, record);
    QVERIFY(back.updatedAt.isUtc());
    // 7 and 7.0 stay apart, and nested values are kept as they are.
    QCOMPARE(back.values.dump(), record.values.dump());
}

void ModuleModelsTest::defaultStatus()
{
    BusinessModule module;
    // The default status is the first one marked isDefault in list order, not the lowest order.
    // "b" (order 2) wins over "c" (order 1).
    module.statuses = {{u"a"_s, u"A"_s, u"#000000"_s, 3, false},
                       {u"b"_s, u"B"_s, u"#000000"_s, 2, true},
                       {u"c"_s, u"C"_s, u"#000000"_s, 1, true}};
    QCOMPARE(module.defaultStatus().id, u"b"_s);
    module.statuses[1].isDefault = false;
    module.statuses[2].isDefault = false;
    // With no status marked, the first in the list is chosen, "a", even though its order of 3 is
    // the highest.
    QCOMPARE(module.defaultStatus().id, u"a"_s);
    module.statuses.clear();
    // An empty list falls back to the built-in "pendiente".
    QCOMPARE(module.defaultStatus().id, u"pendiente"_s);
}

void ModuleModelsTest::fieldTypeLabels()
{
    // There are 12 types, from "texto" to "nota". Unknown types, the empty type and "Fecha" with a
    // capital all get the label "Texto", so lookup is exact.
    QCOMPARE(FieldTypes::all().size(), 12);
    QCOMPARE(FieldTypes::all().first(), u"texto"_s);
    QCOMPARE(FieldTypes::all().last(), u"nota"_s);
    QCOMPARE(FieldTypes::label(u"si_no"_s), u"Sí / No"_s);
    QCOMPARE(FieldTypes::label(u"relacion"_s), u"Conexión"_s);
    QCOMPARE(FieldTypes::label(u""_s), u"Texto"_s);
    QCOMPARE(FieldTypes::label(u"Fecha"_s), u"Texto"_s);
}

void ModuleModelsTest::newIdIsPrefixedAndNeverRepeats()
{
    // Both ids are made under the same fixed time, so they must differ for some reason other than
    // the clock.
    Clock::setFixedForTesting(1'765'000'000'000'000);
    const QString first = ModuleStore::newId(u"record"_s);
    const QString second = ModuleStore::newId(u"record"_s);
    Clock::setFixedForTesting(std::nullopt);
    QVERIFY(first.startsWith(u"record_"_s));
    // The "record_" prefix is 7 characters, and 16 more characters follow it.
    QCOMPARE(first.size(), 7 + 16);
    QVERIFY(first != second);
    QVERIFY(ModuleStore::newId(u"module"_s).startsWith(u"module_"_s));
}

QTEST_GUILESS_MAIN(ModuleModelsTest)
#include "module_models_test.moc"
