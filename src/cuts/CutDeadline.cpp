/*
 * Works out whether felling sites wait for inspection, and counts them. CountDueCuts builds one
 * TCutDueReader, which looks up its three columns once, and calls it for each stored row. The
 * reader fetches the flags and the deadline through FlagAt and DateAt and applies IsCutDue and
 * IsPastForwardEnd to them.
 */
#include "cuts/CutDeadline.h"

#include "db/DataList.h"
#include "foundation/DateTime.h"
#include "widgets/CellText.h"

bool IsPastForwardEnd(const QDate &forwardEnd, const QDate &today)
{
    // The deadline day itself is still in time: with a deadline of 10 May, 10 May gives false and
    // 11 May gives true.
    return today > forwardEnd;
}

bool IsCutDue(bool inspected, bool forwarded, const QDate &forwardEnd, const QDate &today)
{
    return !inspected && (forwarded || IsPastForwardEnd(forwardEnd, today));
}

TCutDueReader::TCutDueReader(const TDataList &list)
    : FList(list), FInspected(list.fieldIndex(QStringLiteral("INSPECTED"))),
      FForwarded(list.fieldIndex(QStringLiteral("FORWARDED"))),
      FForwardEnd(list.fieldIndex(QStringLiteral("FORWARD_END")))
{
}

namespace {

// The counts go over every site and the colours over every row painted: the
// stored integer and the date's digits are read straight from the store; any
// other cell goes the long way, which reads it the same.
bool FlagAt(const TDataList &list, int rawRow, int column)
{
    qint64 value = 0;
    // When the store has no integer to give for the cell, the value is converted through QVariant,
    // where a null counts as false.
    if (list.store().keyAt(rawRow, column, value))
        return int(value) != 0;
    return list.rawValue(rawRow, column).toInt() != 0;
}

QDate DateAt(const TDataList &list, int rawRow, int column)
{
    const QByteArray bytes = list.store().textBytes(rawRow, column);
    if (CellText::isIsoDate(bytes)) {
        const auto number = [&bytes](int from, int digits) {
            int n = 0;
            for (int i = from; i < from + digits; ++i)
                n = n * 10 + (bytes[i] - '0');
            return n;
        };
        // For 2024-05-10 the three calls give 2024, 5 and 10.
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        // Digits in the right places can still name no real day, such as 2024-02-30; those go on
        // to the general conversion.
        if (date.isValid())
            return date;
    }
    return TDateTime::fromIso(list.rawValue(rawRow, column).toString()).date();
}

} // namespace

TCutDue TCutDueReader::operator()(int rawRow, const QDate &today) const
{
    TCutDue result;
    // A missing column or a row out of range gives the default state, neither due nor overdue.
    if (!isValid() || rawRow < 0 || rawRow >= FList.rawRowCount())
        return result;
    result.inspected = FlagAt(FList, rawRow, FInspected);
    const bool forwarded = FlagAt(FList, rawRow, FForwarded);
    result.forwardEnd = DateAt(FList, rawRow, FForwardEnd);
    result.due = IsCutDue(result.inspected, forwarded, result.forwardEnd, today);
    // A site already hauled but not inspected is due before its deadline without being overdue.
    result.overdue = result.due && IsPastForwardEnd(result.forwardEnd, today);
    return result;
}

TDueCounts CountDueCuts(const TDataList &list, const QDate &today)
{
    TDueCounts counts;
    const TCutDueReader read(list);
    if (!read.isValid())
        return counts;
    for (int raw = 0; raw < list.rawRowCount(); ++raw) {
        const TCutDue state = read(raw, today);
        counts.due += state.due ? 1 : 0;
        counts.overdue += state.overdue ? 1 : 0;
    }
    return counts;
}
