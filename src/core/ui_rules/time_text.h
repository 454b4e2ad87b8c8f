#pragma once

#include <QString>
#include <QTime>

// How the time picker shows and hands back a time of day.
namespace TimeText {

// True when the system's short time format uses a 24-hour clock (no AM/PM marker).
bool systemUses24HourClock();

// "9:05 PM" (12-hour: hour without leading zero, 12 for noon and midnight) or "21:05".
QString display(QTime time, bool use24Hour);
inline QString display(QTime time) { return display(time, systemUses24HourClock()); }

} // namespace TimeText
