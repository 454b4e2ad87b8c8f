#include "features/modules/module_models.h"

#include "core/platform/clock.h"

#include <QTest>

using namespace Qt::StringLiterals;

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
};

void ModuleModelsTest::asInt_data()
{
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

QTEST_GUILESS_MAIN(ModuleModelsTest)
#include "module_models_test.moc"
