#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <compare>
#include <functional>

// A calendar date with time of day, counted as days since 30 December 1899
// with the time as a fraction of a day. It is naive wall-clock time: no time
// zone takes part, so whole-day arithmetic never shifts across a
// daylight-saving change. An empty value (0) is 30 December 1899.
class TDateTime
{
public:
    TDateTime() = default;
    // A value outside the calendar's years 1..9999 (or not a number), as a
    // damaged file may hold, is the empty date: converting it to a day number
    // would overflow.
    explicit TDateTime(double days) : FValue(inCalendar(days) ? days : 0.0) {}

    static TDateTime fromDate(const QDate &date);
    static TDateTime fromDateTime(const QDate &date, const QTime &time);
    static TDateTime fromDateTime(const QDateTime &dt); // wall-clock fields of dt
    static TDateTime encode(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int msec = 0);

    // Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" (also with 'T' and milliseconds);
    // empty or unreadable text gives the empty value.
    static TDateTime fromIso(const QString &text);
    QString toIso() const; // "YYYY-MM-DD HH:MM:SS"

    // The current local date and time; tests may replace the clock.
    static TDateTime now();
    // Midnight of today. Grids ask it for every cell they colour, so the real
    // clock (which re-reads the time zone) is asked at most once a second.
    static TDateTime today();
    static void setClock(std::function<QDateTime()> clock); // empty function restores the real clock

    double value() const { return FValue; }
    bool isEmpty() const { return FValue == 0.0; }

    QDate date() const;
    QTime time() const;
    QDateTime toQDateTime() const; // local-time QDateTime with the same wall-clock fields
    int year() const { return date().year(); }

    TDateTime datePart() const; // midnight of the same day
    TDateTime addDays(int days) const;
    TDateTime addMonths(int months) const; // keeps the time; a missing day becomes the month's last
    TDateTime addYears(int years) const { return addMonths(12 * years); }

    // Whole days from this date to other (date parts only).
    int daysTo(const TDateTime &other) const;

    auto operator<=>(const TDateTime &other) const = default;

private:
    static constexpr double kFirstDay = -693593.0; // 1 January 0001 (-693594 is 31 December of 1 BC)
    static constexpr double kPastLastDay = 2958466.0; // 1 January 10000
    static constexpr bool inCalendar(double days) { return days >= kFirstDay && days < kPastLastDay; }

    double FValue = 0.0;
};
