/*
 * Stores a moment as one double, whole days plus a fraction of a day, and converts it back. The
 * factories subtract the epoch's Julian day, and date() and time() split the number again at its
 * floor. Input without a valid date gives the empty value, not an error. A clock set through
 * setClock takes precedence; without one, today() serves the day from a cache shared by all
 * threads.
 */
#include "DateTime.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace {

constexpr qint64 kEpochJulianDay = 2415019; // 30 December 1899
constexpr double kMsecPerDay = 86400000.0;

std::function<QDateTime()> &testClock()
{
    static std::function<QDateTime()> c;
    return c;
}

} // namespace

TDateTime TDateTime::fromDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    return TDateTime(double(date.toJulianDay() - kEpochJulianDay));
}

TDateTime TDateTime::fromDateTime(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        return {};
    double days = double(date.toJulianDay() - kEpochJulianDay);
    // An invalid time counts as midnight. Noon on 1 January 1900 gives 2415021 - 2415019 = 2 days
    // plus 43200000 / 86400000, so 2.5.
    if (time.isValid())
        days += time.msecsSinceStartOfDay() / kMsecPerDay;
    return TDateTime(days);
}

TDateTime TDateTime::fromDateTime(const QDateTime &dt)
{
    return fromDateTime(dt.date(), dt.time());
}

TDateTime TDateTime::encode(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return fromDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

TDateTime TDateTime::fromIso(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QString datePart = t.left(10);
    const QDate d = QDate::fromString(datePart, Qt::ISODate);
    if (!d.isValid())
        return {};
    // Midnight stands when the time is absent or unreadable; the date is still kept.
    QTime time(0, 0);
    if (t.size() > 10) {
        QString rest = t.mid(11);
        QTime parsed = QTime::fromString(rest, Qt::ISODateWithMs);
        if (!parsed.isValid())
            parsed = QTime::fromString(rest, Qt::ISODate);
        if (parsed.isValid())
            time = parsed;
    }
    return fromDateTime(d, time);
}

QString TDateTime::toIso() const
{
    return date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + time().toString(QStringLiteral("HH:mm:ss"));
}

TDateTime TDateTime::now()
{
    if (testClock())
        return fromDateTime(testClock()());
    return fromDateTime(QDateTime::currentDateTime());
}

TDateTime TDateTime::today()
{
    if (testClock())
        return now().datePart();
    using Clock = std::chrono::steady_clock;
    static std::atomic<Clock::rep> askedAt{0};
    static std::atomic<double> day{0.0};
    const Clock::rep tick = Clock::now().time_since_epoch().count();
    const Clock::rep was = askedAt.load(std::memory_order_acquire);
    // The day is stored before askedAt is released, so a thread that sees a new tick also sees its
    // day. After midnight the old day may last up to a second.
    if (was == 0 || tick - was > std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)).count()) {
        day.store(now().datePart().value(), std::memory_order_relaxed);
        askedAt.store(tick, std::memory_order_release);
    }
    return TDateTime(day.load(std::memory_order_relaxed));
}

void TDateTime::setClock(std::function<QDateTime()> c)
{
    testClock() = std::move(c);
}

QDate TDateTime::date() const
{
    // Floor, not truncation, keeps values before the epoch on their own day: -1.25 is day -2 plus
    // 0.75, so 28 December 1899, 18:00.
    return QDate::fromJulianDay(kEpochJulianDay + qint64(std::floor(FValue)));
}

QTime TDateTime::time() const
{
    double frac = FValue - std::floor(FValue);
    int ms = int(std::llround(frac * kMsecPerDay));
    // Rounding can reach 86400000, which is no valid QTime. Since date() does not carry over to
    // the next day, the time stops at 23:59:59.999.
    if (ms >= 86400000)
        ms = 86400000 - 1;
    return QTime::fromMSecsSinceStartOfDay(ms);
}

QDateTime TDateTime::toQDateTime() const
{
    return QDateTime(date(), time());
}

TDateTime TDateTime::datePart() const
{
    return TDateTime(std::floor(FValue));
}

TDateTime TDateTime::addDays(int days) const
{
    return TDateTime(FValue + days);
}

TDateTime TDateTime::addMonths(int months) const
{
    // QDate::addMonths clamps a missing day to the month's last day.
    return fromDateTime(date().addMonths(months), time());
}

int TDateTime::daysTo(const TDateTime &other) const
{
    // From 10.96 to 11.04 is one day, though only about two hours pass.
    return int(std::floor(other.FValue) - std::floor(FValue));
}
