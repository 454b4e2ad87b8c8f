/*
 * Table-driven checks of the LayoutRules width breakpoints and dialog sizes and of TimeText clock
 * text, each _data slot feeding its rows to the slot of the same name.
 */
#include "core/ui_rules/layout_rules.h"
#include "core/ui_rules/time_text.h"

#include <QTest>

using namespace Qt::StringLiterals;

class LayoutRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void widthBreakpoints_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("padding");
        QTest::addColumn<bool>("compactHeader");
        QTest::addColumn<bool>("compactDialog");
        // Rows sit on both sides of each breakpoint: compact header and dialog end at 640, while
        // padding only grows from 18 to 28 at 700, so widths 640 to 699 are wide yet keep the
        // small padding.
        QTest::newRow("390") << 390 << 18 << true << true;
        QTest::newRow("639") << 639 << 18 << true << true;
        QTest::newRow("640") << 640 << 18 << false << false;
        QTest::newRow("699") << 699 << 18 << false << false;
        QTest::newRow("700") << 700 << 28 << false << false;
        QTest::newRow("1440") << 1440 << 28 << false << false;
    }
    void widthBreakpoints()
    {
        QFETCH(int, width);
        QFETCH(int, padding);
        QFETCH(bool, compactHeader);
        QFETCH(bool, compactDialog);
        QCOMPARE(LayoutRules::contentPadding(width), padding);
        QCOMPARE(LayoutRules::isCompactHeader(width), compactHeader);
        QCOMPARE(LayoutRules::isCompactDialog(width), compactDialog);
    }

    void dialogSize_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("maxHeight");
        // Wide window: the maximum width holds; 88 % of 900 is 792.
        QTest::newRow("wide") << 1440 << 900 << 760 << 0.88 << 760 << 792;
        // 700 wide: 700 - 2 * 32 leaves 636.
        QTest::newRow("medium") << 700 << 600 << 760 << 0.88 << 636 << 528;
        // Narrow window: 390 - 2 * 16 leaves 358.
        QTest::newRow("narrow") << 390 << 844 << 620 << 0.9 << 358 << 759;
        // A share above what the vertical margins leave is capped by the margins.
        QTest::newRow("tall share") << 1000 << 400 << 500 << 1.0 << 500 << 352;
    }
    void dialogSize()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, windowHeight);
        QFETCH(int, maxWidth);
        QFETCH(double, factor);
        QFETCH(int, width);
        QFETCH(int, maxHeight);
        QCOMPARE(LayoutRules::dialogWidth(windowWidth, maxWidth), width);
        // The fraction is dropped, not rounded up: 0.9 × 844 = 759.6 gives 759 in the narrow row,
        // and in the tall share row 48 of the 400 go to the margins.
        QCOMPARE(LayoutRules::dialogMaxHeight(windowHeight, factor), maxHeight);
        // Title size follows the 640 breakpoint: the 390 row expects 24, every other row 28.
        QCOMPARE(LayoutRules::dialogTitlePixelSize(windowWidth), windowWidth < 640 ? 24 : 28);
    }

    void timeDisplay_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("use24");
        QTest::addColumn<QString>("text");
        QTest::newRow("evening 12h") << QTime(21, 5) << false << u"9:05 PM"_s;
        // Hour 0 shows as 12 AM and hour 12 as 12 PM; 12-hour text has no leading zero, while
        // 24-hour text keeps one, as in 07:00.
        QTest::newRow("midnight 12h") << QTime(0, 0) << false << u"12:00 AM"_s;
        QTest::newRow("noon 12h") << QTime(12, 30) << false << u"12:30 PM"_s;
        QTest::newRow("morning 12h") << QTime(9, 7) << false << u"9:07 AM"_s;
        QTest::newRow("evening 24h") << QTime(21, 5) << true << u"21:05"_s;
        QTest::newRow("morning 24h") << QTime(7, 0) << true << u"07:00"_s;
        // An invalid time gives an empty string in either format.
        QTest::newRow("invalid") << QTime() << true << QString();
    }
    void timeDisplay()
    {
        QFETCH(QTime, time);
        QFETCH(bool, use24);
        QFETCH(QString, text);
        QCOMPARE(TimeText::display(time, use24), text);
    }
};

QTEST_GUILESS_MAIN(LayoutRulesTest)
#include "layout_rules_test.moc"
