/*
 * Builds the period summary from two SQL statements that share the same conditions on the acts.
 * The first fills the list of acts, the set of inspected sites and an index from act key to list
 * position. The second attaches violations to those acts through the index and adds them up per
 * kind. Percentages, totals and monthly counts are then computed in memory, so both reads must be
 * finished first.
 */
#include "reports/PeriodSummary.h"

#include "db/SqlError.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariantMap>

#include <map>

namespace {

// The acts of the period: the conditions every statement of the summary shares.
const QString kPeriodWhere = QStringLiteral(
    "WHERE date(I.DATE) BETWEEN :DATE_FROM AND :DATE_TO AND C.ID_FORESTRY = :ID_FORESTRY "
    "AND (:ID_SUBFORESTRY = 0 OR C.ID_SUBFORESTRY = :ID_SUBFORESTRY) AND (:ID_USER = 0 OR C.ID_USER = :ID_USER)");

const QString &actsSql()
{
    // The reader takes columns by position, so their order here must match it. An act whose forest
    // user or district has no row stays in, with an empty name; one without a felling site drops
    // out. The act key settles the order within a day.
    static const QString sql =
        QStringLiteral("SELECT I.ID_INSPECTION, date(I.DATE), U.NAME, S.NAME, C.COMPARTMENT, C.STAND, C.CUT, C.AREA, "
                       "C.VOLUME, I.VOLUME_CUT, C.ID_CUT FROM INSPECTIONS I JOIN CUTS C ON C.ID_CUT = I.ID_CUT "
                       "LEFT JOIN USERS U ON U.ID_USER = C.ID_USER "
                       "LEFT JOIN SUBFORESTRES S ON S.ID_SUBFORESTRY = C.ID_SUBFORESTRY "
                       "%1 ORDER BY date(I.DATE), I.ID_INSPECTION")
            .arg(kPeriodWhere);
    return sql;
}

// As the printed act lists them: a violation whose kind or unit has no row is
// neither listed nor counted.
const QString &violationsSql()
{
    static const QString sql = QStringLiteral(
        "SELECT V.ID_INSPECTION, V.ID_VIOLATIONTYPE, T.NAME, V.VOLUME, V.ID_UNIT, N.NAME "
        "FROM VIOLATIONS V JOIN VIOLATIONTYPES T ON T.ID_VIOLATION = V.ID_VIOLATIONTYPE "
        "JOIN UNITS N ON N.ID_UNIT = V.ID_UNIT "
        "WHERE V.ID_INSPECTION IN (SELECT I.ID_INSPECTION FROM INSPECTIONS I JOIN CUTS C ON C.ID_CUT = I.ID_CUT %1) ORDER BY V.ID_INSPECTION, V.ID_VIOLATION")
                                   .arg(kPeriodWhere);
    return sql;
}

QVariantMap binds(const TSummaryFilter &f)
{
    // Dates go in as yyyy-MM-dd text, the form date() yields, so BETWEEN compares them in calendar
    // order.
    return {{QStringLiteral("DATE_FROM"), f.From.toString(Qt::ISODate)},
            {QStringLiteral("DATE_TO"), f.To.toString(Qt::ISODate)},
            {QStringLiteral("ID_FORESTRY"), f.ForestryID},
            {QStringLiteral("ID_SUBFORESTRY"), f.SubForestryID},
            {QStringLiteral("ID_USER"), f.UserID}};
}

// Gives an empty name when no row has the key.
QString nameOf(const QSqlDatabase &db, const QString &sql, int id)
{
    QSqlQuery q(db);
    RunSql(q, sql, {{QStringLiteral("ID"), id}});
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

QDate QuarterStart(const QDate &day)
{
    // Whole-number division drops the month within the quarter: August gives 7 / 3 * 3 + 1 = 7, so
    // 1 July.
    return QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
}

QDate QuarterEnd(const QDate &day)
{
    // Stepping back from the next quarter's first day avoids month lengths: 15 November leads to 1
    // October, 1 January and then 31 December.
    return QuarterStart(day).addMonths(3).addDays(-1);
}

TPeriodSummary BuildPeriodSummary(const QSqlDatabase &db, const TSummaryFilter &filter, int regionID)
{
    TPeriodSummary s;
    s.Filter = filter;
    s.Region = nameOf(db, QStringLiteral("SELECT NAME FROM REGIONS WHERE ID_REGION = :ID"), regionID);
    s.Forestry = nameOf(db, QStringLiteral("SELECT NAME FROM FORESTRES WHERE ID_FORESTRY = :ID"), filter.ForestryID);
    s.SubForestry = filter.SubForestryID == 0
                        ? QStringLiteral("все")
                        : nameOf(db, QStringLiteral("SELECT NAME FROM SUBFORESTRES WHERE ID_SUBFORESTRY = :ID"),
                                 filter.SubForestryID);
    s.User = filter.UserID == 0 ? QStringLiteral("все")
                                : nameOf(db, QStringLiteral("SELECT NAME FROM USERS WHERE ID_USER = :ID"), filter.UserID);

    const QVariantMap values = binds(filter);
    // Holds positions, not pointers, because appending to Acts can move its elements.
    QHash<int, int> actIndex;
    // A set, so a site inspected twice counts once.
    QSet<int> sites;
    {
        QSqlQuery q(db);
        // Set before the statement runs; rows are read once in order, so none need be kept for
        // going back.
        q.setForwardOnly(true);
        RunSql(q, actsSql(), values);
        while (q.next()) {
            TSummaryAct a;
            a.ActID = q.value(0).toInt();
            a.Date = QDate::fromString(q.value(1).toString(), Qt::ISODate);
            a.User = q.value(2).toString();
            a.SubForestry = q.value(3).toString();
            a.Compartment = q.value(4).toString();
            a.Stand = q.value(5).toString();
            a.Cut = q.value(6).toInt();
            a.Area = q.value(7).toDouble();
            a.Planned = q.value(8).toDouble();
            a.Actual = q.value(9).toDouble();
            sites.insert(q.value(10).toInt());
            actIndex.insert(a.ActID, int(s.Acts.size()));
            s.Acts.append(std::move(a));
        }
    }
    s.Sites = int(sites.size());

    std::map<int, TSummaryKind> kinds;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        RunSql(q, violationsSql(), values);
        while (q.next()) {
            const auto act = actIndex.constFind(q.value(0).toInt());
            // A violation whose act the first statement did not return is left out of the counts
            // too.
            if (act == actIndex.constEnd())
                continue;
            TSummaryViolation v;
            v.KindID = q.value(1).toInt();
            v.Name = q.value(2).toString();
            v.Size = q.value(3).toDouble();
            v.UnitID = q.value(4).toInt();
            v.Unit = q.value(5).toString();
            TSummaryKind &k = kinds[v.KindID];
            k.KindID = v.KindID;
            k.Name = v.Name;
            ++k.Cases;
            if (v.UnitID == HectareUnitID)
                k.Area += v.Size;
            else if (v.UnitID == CubicMetreUnitID)
                k.Volume += v.Size;
            s.Acts[*act].Violations.append(std::move(v));
        }
    }
    // Can exceed 100, as a site may have several violations: 3 cases on 2 sites give 150. Without
    // sites it is 0, avoiding a division by zero.
    const auto percent = [&s](int cases) { return s.Sites > 0 ? cases * 100.0 / s.Sites : 0.0; };
    // The map is ordered by key, which gives Kinds its order.
    for (auto &[id, k] : kinds) {
        k.Percent = percent(k.Cases);
        s.Total.Cases += k.Cases;
        s.Total.Area += k.Area;
        s.Total.Volume += k.Volume;
        s.Kinds.append(k);
    }
    s.Total.Percent = percent(s.Total.Cases);

    if (filter.From.isValid() && filter.To.isValid()) {
        // Starts on the first of the month so that a partial last month is kept. From 15 November
        // to 10 January gives three entries; stepping from the 15th would pass 10 January and lose
        // the last.
        for (QDate m(filter.From.year(), filter.From.month(), 1); m <= filter.To; m = m.addMonths(1))
            s.Months.append({m, 0, 0});
        for (const TSummaryAct &a : s.Acts) {
            // Months since the first entry: with From in November 2024, an act of January 2025
            // gives 12 + 1 - 11 = 2. The range check keeps a date that failed to parse, whose year
            // is 0, from indexing outside the list.
            const int i = (a.Date.year() - filter.From.year()) * 12 + a.Date.month() - filter.From.month();
            if (i >= 0 && i < s.Months.size()) {
                ++s.Months[i].Acts;
                s.Months[i].Violations += int(a.Violations.size());
            }
        }
    }
    return s;
}
