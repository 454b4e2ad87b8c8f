/*
 * Table-driven tests of auth_rules, with no widgets involved. They cover the layout breakpoints
 * and desktop card size, and when login, registration and verification input count as complete.
 * They also cover the business type choice and list, and the logo MIME type and file name helpers.
 * Each _data slot fills rows that the matching slot fetches and compares.
 */
#include "features/auth/auth_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;

class AuthRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void breakpoints_data();
    void breakpoints();
    void desktopCard_data();
    void desktopCard();
    void loginInput_data();
    void loginInput();
    void registrationInput_data();
    void registrationInput();
    void resolvedBusinessType_data();
    void resolvedBusinessType();
    void businessTypes();
    void mimeFromName_data();
    void mimeFromName();
    void logoFileName_data();
    void logoFileName();
    void verificationCode_data();
    void verificationCode();
};

void AuthRulesTest::breakpoints_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<bool>("narrow");
    // The rows straddle each edge. Narrow holds below 380, compact holds below 600, and the
    // desktop shell starts at 900. The 899.5 row shows that the edge is not reached by rounding.
    QTest::newRow("379") << 379.0 << false << true << true;
    QTest::newRow("380") << 380.0 << false << true << false;
    QTest::newRow("599") << 599.0 << false << true << false;
    QTest::newRow("600") << 600.0 << false << false << false;
    QTest::newRow("899") << 899.0 << false << false << false;
    QTest::newRow("899.5") << 899.5 << false << false << false;
    QTest::newRow("900") << 900.0 << true << false << false;
}

void AuthRulesTest::breakpoints()
{
    QFETCH(double, width);
    QFETCH(bool, desktop);
    QFETCH(bool, compact);
    QFETCH(bool, narrow);
    QCOMPARE(auth_rules::useDesktopShell(width), desktop);
    QCOMPARE(auth_rules::isCompact(width), compact);
    QCOMPARE(auth_rules::isNarrowMobile(width), narrow);
}

void AuthRulesTest::desktopCard_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("marginX");
    QTest::addColumn<double>("marginY");
    QTest::addColumn<double>("cardWidth");
    QTest::addColumn<double>("cardHeight");
    // Proportional height below the space available.
    QTest::newRow("1500x900") << 1500.0 << 900.0 << 32.0 << 24.0 << 1436.0 << 832.88;
    // The 620 floor wins over 0.58 x width.
    QTest::newRow("1000x700") << 1000.0 << 700.0 << 18.0 << 16.0 << 964.0 << 620.0;
    // The space available is the limit.
    QTest::newRow("900x500") << 900.0 << 500.0 << 18.0 << 16.0 << 864.0 << 468.0;
    // Width capped at 1440 from 1500 wide, 1340 below; 700 floor from 780 high.
    QTest::newRow("2400x1400") << 2400.0 << 1400.0 << 32.0 << 24.0 << 1440.0 << 835.2;
    // 1499 - 2 x 26 = 1447 is capped at 1340, and 0.58 x 1340 = 777.2 clears the 700 floor.
    QTest::newRow("1499x1000") << 1499.0 << 1000.0 << 26.0 << 24.0 << 1340.0 << 777.2;
    // 1200 - 2 x 26 = 1148, whose 0.58 share of 665.84 is raised to the 700 floor.
    QTest::newRow("1200x780") << 1200.0 << 780.0 << 26.0 << 16.0 << 1148.0 << 700.0;
    // 1199 - 2 x 18 = 1163, and 0.58 x 1163 = 674.54 is above the 620 floor, so it is used as is.
    QTest::newRow("1199x779") << 1199.0 << 779.0 << 18.0 << 16.0 << 1163.0 << 674.54;
    // Never negative in a tiny area.
    QTest::newRow("20x10") << 20.0 << 10.0 << 18.0 << 16.0 << 0.0 << 0.0;
}

void AuthRulesTest::desktopCard()
{
    QFETCH(double, w);
    QFETCH(double, h);
    const auto card = auth_rules::desktopCard(w, h);
    QFETCH(double, marginX);
    QFETCH(double, marginY);
    QFETCH(double, cardWidth);
    QFETCH(double, cardHeight);
    QCOMPARE(card.marginX, marginX);
    QCOMPARE(card.marginY, marginY);
    QCOMPARE(card.width, cardWidth);
    // Height is compared within 1e-9 because products such as 0.58 x 1436 are not exact in binary
    // floating point. The other three fields are compared exactly.
    QVERIFY2(qAbs(card.height - cardHeight) < 1e-9, qPrintable(QString::number(card.height, 'f', 6)));
}

void AuthRulesTest::loginInput_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("complete");
    QTest::newRow("both") << u"a@b.mx"_s << u"secreto"_s << true;
    QTest::newRow("empty e-mail") << QString() << u"secreto"_s << false;
    QTest::newRow("spaces e-mail") << u"   "_s << u"secreto"_s << false;
    QTest::newRow("empty password") << u"a@b.mx"_s << QString() << false;
    // The e-mail is judged without its blanks, while the password is not: three spaces count as a
    // password.
    QTest::newRow("spaces password") << u"a@b.mx"_s << u"   "_s << true;
}

void AuthRulesTest::loginInput()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, complete);
    QCOMPARE(auth_rules::loginInputComplete(email, password), complete);
}

void AuthRulesTest::registrationInput_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("business");
    QTest::addColumn<bool>("complete");
    QTest::newRow("complete") << u"Ana"_s << u"a@b.mx"_s << u"123456"_s << u"123456"_s << u"Salón Ana"_s << true;
    // Five characters fails where six passes, even when the confirmation matches.
    QTest::newRow("five characters") << u"Ana"_s << u"a@b.mx"_s << u"12345"_s << u"12345"_s << u"Salón"_s << false;
    QTest::newRow("confirmation differs in one")
        << u"Ana"_s << u"a@b.mx"_s << u"123456"_s << u"123457"_s << u"Salón"_s << false;
    QTest::newRow("business of spaces") << u"Ana"_s << u"a@b.mx"_s << u"123456"_s << u"123456"_s << u"   "_s << false;
    QTest::newRow("name of spaces") << u" "_s << u"a@b.mx"_s << u"123456"_s << u"123456"_s << u"Salón"_s << false;
    QTest::newRow("no e-mail") << u"Ana"_s << QString() << u"123456"_s << u"123456"_s << u"Salón"_s << false;
    // Passwords are taken as typed: six spaces is a six-character password.
    QTest::newRow("password of spaces") << u"Ana"_s << u"a@b.mx"_s << u"      "_s << u"      "_s << u"Salón"_s << true;
}

void AuthRulesTest::registrationInput()
{
    QFETCH(QString, fullName);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, business);
    QFETCH(bool, complete);
    QCOMPARE(auth_rules::registrationInputComplete(fullName, email, password, confirmation, business), complete);
}

void AuthRulesTest::resolvedBusinessType_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("expected");
    // The other text matters only when the choice is "Otro". It is then trimmed, and blank text
    // leaves "Otro" itself.
    QTest::newRow("plain choice ignores other text") << u"Limpieza"_s << u"Panadería"_s << u"Limpieza"_s;
    QTest::newRow("other, empty") << u"Otro"_s << QString() << u"Otro"_s;
    QTest::newRow("other, spaces") << u"Otro"_s << u"   "_s << u"Otro"_s;
    QTest::newRow("other, typed") << u"Otro"_s << u"  Panadería "_s << u"Panadería"_s;
}

void AuthRulesTest::resolvedBusinessType()
{
    QFETCH(QString, choice);
    QFETCH(QString, other);
    QFETCH(QString, expected);
    QCOMPARE(auth_rules::resolvedBusinessType(choice, other), expected);
}

void AuthRulesTest::businessTypes()
{
    const QStringList types = auth_rules::businessTypes();
    QCOMPARE(types.size(), 10);
    QCOMPARE(types.first(), u"Eventos / salón"_s);
    QCOMPARE(types.last(), auth_rules::otherBusinessType());
    QVERIFY(types.contains(auth_rules::defaultBusinessType()));
}

void AuthRulesTest::mimeFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mime");
    QTest::newRow("LOGO.JPEG") << u"LOGO.JPEG"_s << u"image/jpeg"_s;
    QTest::newRow("jpg") << u"foto.jpg"_s << u"image/jpeg"_s;
    QTest::newRow("webp") << u"a.WebP"_s << u"image/webp"_s;
    QTest::newRow("gif") << u"a.gif"_s << u"image/gif"_s;
    QTest::newRow("png") << u"a.png"_s << u"image/png"_s;
    QTest::newRow("svg falls back") << u"logo.svg"_s << u"image/png"_s;
    // Only the ending counts, so "jpeg.txt" falls back to PNG just like an unknown or missing
    // extension.
    QTest::newRow("jpeg only inside the name") << u"jpeg.txt"_s << u"image/png"_s;
    QTest::newRow("no extension") << u"logo"_s << u"image/png"_s;
}

void AuthRulesTest::mimeFromName()
{
    QFETCH(QString, name);
    QFETCH(QString, mime);
    QCOMPARE(auth_rules::mimeFromName(name), mime);
}

void AuthRulesTest::logoFileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"logo.jpg"_s << u"logo.jpg"_s;
    // Folders are stripped with either separator, and a name that is only a folder falls back to
    // "logo.png" just like an empty one.
    QTest::newRow("unix folders") << u"/home/ana/Imágenes/marca.png"_s << u"marca.png"_s;
    QTest::newRow("windows folders") << u"C:\\fotos\\marca.webp"_s << u"marca.webp"_s;
    QTest::newRow("empty") << QString() << u"logo.png"_s;
    QTest::newRow("folder only") << u"/tmp/"_s << u"logo.png"_s;
}

void AuthRulesTest::logoFileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QCOMPARE(auth_rules::logoFileName(chosen), expected);
}

void AuthRulesTest::verificationCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("complete");
    QTest::newRow("six digits") << u"123456"_s << true;
    QTest::newRow("six letters") << u"abcdef"_s << true;
    QTest::newRow("five") << u"12345"_s << false;
    // Six characters of any kind pass, but blanks do not count toward the six, so six spaces or a
    // space with five digits fall short.
    QTest::newRow("six spaces") << u"      "_s << false;
    QTest::newRow("five padded") << u" 12345"_s << false;
}

void AuthRulesTest::verificationCode()
{
    QFETCH(QString, code);
    QFETCH(bool, complete);
    QCOMPARE(auth_rules::verificationCodeComplete(code), complete);
}

QTEST_GUILESS_MAIN(AuthRulesTest)
#include "auth_rules_test.moc"
