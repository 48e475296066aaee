#include "cuts/CutDeadline.h"

#include "db/DataList.h"
#include "foundation/DateTime.h"

bool IsPastForwardEnd(const QDate &forwardEnd, const QDate &today)
{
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

TCutDue TCutDueReader::operator()(int rawRow, const QDate &today) const
{
    TCutDue result;
    if (!isValid() || rawRow < 0 || rawRow >= FList.rawRowCount())
        return result;
    result.inspected = FList.rawValue(rawRow, FInspected).toInt() != 0;
    const bool forwarded = FList.rawValue(rawRow, FForwarded).toInt() != 0;
    result.forwardEnd = TDateTime::fromIso(FList.rawValue(rawRow, FForwardEnd).toString()).date();
    result.due = IsCutDue(result.inspected, forwarded, result.forwardEnd, today);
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
