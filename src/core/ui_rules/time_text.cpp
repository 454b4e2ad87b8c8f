/*
 * Reads the clock style from the system locale and formats a QTime as text: 24-hour with
 * zero-padded hours, or 12-hour with an AM/PM suffix.
 */
#include "core/ui_rules/time_text.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace TimeText {

bool systemUses24HourClock()
{
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    return !format.contains(u'a', Qt::CaseInsensitive);
}

QString display(QTime time, bool use24Hour)
{
    if (!time.isValid())
        return {};
    const QString minutes = QString::number(time.minute()).rightJustified(2, u'0');
    if (use24Hour)
        return u"%1:%2"_s.arg(QString::number(time.hour()).rightJustified(2, u'0'), minutes);
    // For example, 13:05 gives 1, and both 0:30 and 12:30 give 12 through the zero check.
    int hour = time.hour() % 12;
    if (hour == 0)
        hour = 12;
    return u"%1:%2 %3"_s.arg(QString::number(hour), minutes, time.hour() < 12 ? u"AM"_s : u"PM"_s);
}

} // namespace TimeText
