#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

// The program's only source of "now". Everything that stamps, orders or picks a day asks this
// clock, so that tests can pin time to a known instant.
class Clock final
{
public:
    Clock() = delete;

    // Microseconds since the Unix epoch.
    static qint64 nowMicros();
    // Local date-time, to the millisecond.
    static QDateTime now();
    static QDate today();

    // Pins the clock to a fixed instant; std::nullopt returns to the system time.
    static void setFixedForTesting(std::optional<qint64> microsSinceEpoch);
};
