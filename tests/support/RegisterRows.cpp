/*
 * Turns column maps into INSERT statements and runs them through the test database. Each row maker
 * hands its defaults to add(), which lays the caller's columns over them, settles the key and
 * passes the finished row to insert(). The key that comes back links the rows: the one from site()
 * goes into act() and cleaning(), the one from act() into violation().
 */
#include "support/RegisterRows.h"

#include <QStringList>

void RegisterRows::insert(const QString &table, const QVariantMap &columns) const
{
    QStringList marks;
    // A QVariantMap is walked in key order and keys() lists the same order, so each mark stands
    // opposite its column. ID_POST and NAME give "(ID_POST, NAME) VALUES (:ID_POST, :NAME)".
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        marks << QLatin1Char(':') + it.key();
    FDb.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(table, columns.keys().join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
             columns);
}

int RegisterRows::nextKey(const QString &table, const QString &key) const
{
    // On an empty table MAX is NULL and COALESCE makes it 0, so the first key is 1. With keys 1, 2
    // and 7 the next is 8: gaps are not filled. Nothing is reserved, so two calls without an
    // insert between them give the same number.
    return FDb.scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(key, table)).toInt();
}

int RegisterRows::add(const QString &table, const QString &key, QVariantMap row, const QVariantMap &over) const
{
    for (auto it = over.cbegin(); it != over.cend(); ++it)
        row.insert(it.key(), it.value());
    // Checked after the merge, so that a key given in `over` counts and the table is not asked for
    // one.
    if (!row.contains(key))
        row.insert(key, nextKey(table, key));
    insert(table, row);
    return row.value(key).toInt();
}

int RegisterRows::site(const QVariantMap &over) const
{
    // A test that passes {{"AREA", 2.5}} changes that one column and keeps the other defaults.
    return add(QStringLiteral("CUTS"), QStringLiteral("ID_CUT"),
               {{"YEAR", 2024},
                {"ID_REGION", 4},
                {"ID_DISTRICT", 11},
                {"ID_FORESTRY", 61},
                {"ID_SUBFORESTRY", 519},
                {"COMPARTMENT", "7"},
                {"STAND", "12"},
                {"CUT", 3},
                {"PERMIT_NUMBER", "1"},
                {"PERMIT_DATE", "2024-01-10 00:00:00"},
                {"ID_USER", 1},
                {"ID_CUTKIND", 1},
                {"ID_CUTTYPE", 1},
                {"ID_ACCOUNTINGTYPE", 1},
                {"ID_CLEANING", 3},
                {"AREA", 5.0},
                {"VOLUME", 100.0},
                {"VOLUMETIMBER", 100.0},
                {"VOLUMEBIG", 100.0},
                {"VOLUMEMED", 0.0},
                {"VOLUMESML", 0.0},
                {"VOLUMEFIREWOOD", 0.0},
                {"VOLUMEBRUSH", 0.0},
                {"AREAUNDER", 0.0},
                {"AREAHA", 1},
                {"AMOUNTUNDER", 0.0},
                {"AMOUNTPIECES", 0},
                {"TREES", 0},
                {"CUT_END", "2024-12-31 00:00:00"},
                {"FORWARD_DATE_DEF", 1},
                {"FORWARD_END", "2025-03-31 00:00:00"},
                {"FORWARDED", 1},
                {"INSPECTED", 0},
                {"CLOSED", 0}},
               over);
}

int RegisterRows::act(int cut, const QVariantMap &over) const
{
    const int id = add(QStringLiteral("INSPECTIONS"), QStringLiteral("ID_INSPECTION"),
                       {{"ID_CUT", cut},
                        {"DATE", "2024-05-10 10:00:00"},
                        {"NOTIFICATION_DATE", "2024-05-08 10:00:00"},
                        {"ID_NOTIFICATION", 1},
                        {"ID_INSPECTIONTYPE", 1},
                        {"DECISION", "Акт утвердить."}},
                       over);
    // Runs after the insert: when that throws, the site keeps its old mark.
    FDb.exec(QStringLiteral("UPDATE CUTS SET INSPECTED = 1 WHERE ID_CUT = :ID"), {{"ID", cut}});
    return id;
}

int RegisterRows::violation(int act, int type, const QVariantMap &over) const
{
    return add(QStringLiteral("VIOLATIONS"), QStringLiteral("ID_VIOLATION"),
               {{"ID_INSPECTION", act}, {"ID_VIOLATIONTYPE", type}, {"NOTICE", "н"}, {"VOLUME", 1.0}, {"ID_UNIT", 2}},
               over);
}

int RegisterRows::power(const QVariantMap &over) const
{
    return add(QStringLiteral("POWERS"), QStringLiteral("ID_POFATTORNEY"),
               {{"ID_USERPERSON", 1},
                {"NUMBER", "T-1"},
                {"DATE", "2024-01-10 00:00:00"},
                {"DATE_END", "2025-01-10 00:00:00"}},
               over);
}

int RegisterRows::cleaning(int cut, const QVariantMap &over) const
{
    return add(QStringLiteral("CLEANING"), QStringLiteral("ID_CLEANING"),
               {{"ID_CUT", cut}, {"ID_CLEANINGTYPE", 1}, {"OPERATION", 0}}, over);
}
