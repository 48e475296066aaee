#pragma once

// Felling sites, acts, powers and violations of known content on a fresh copy
// of the demo database, with the program's globals and a message recorder.
#include "acts/DBAct.h"
#include "db/DBMain.h"
#include "support/AppGlobals.h"
#include "support/MessageRecorder.h"

#include <QStringList>
#include <QVariantMap>
#include <memory>

struct ActFixture {
    AppGlobals globals;
    MessageRecorder messages;

    TestDatabase &db() { return *globals.db; }

    // Inserts a row of table from columns, every value bound.
    void insert(const QString &table, const QVariantMap &columns)
    {
        QStringList marks;
        QVariantMap binds;
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            marks << QLatin1Char(':') + it.key();
            binds.insert(it.key(), it.value());
        }
        db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.keys().join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                  binds);
    }

    int nextKey(const QString &table, const QString &key)
    {
        return db().scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(key, table)).toInt();
    }

    // A felling site of forest enterprise 61 with 5 ha and 100 m³ of large
    // timber planned, accounting method 1 (tolerance 10 %), not a thinning,
    // no undergrowth to keep; over overrides any column.
    int site(const QVariantMap &over = {})
    {
        const int id = nextKey(QStringLiteral("CUTS"), QStringLiteral("ID_CUT"));
        QVariantMap c{{"ID_CUT", id},           {"YEAR", 2024},          {"ID_REGION", 4},
                      {"ID_DISTRICT", 11},      {"ID_FORESTRY", 61},     {"ID_SUBFORESTRY", 519},
                      {"COMPARTMENT", "7"},     {"STAND", "12"},         {"CUT", 3},
                      {"PERMIT_NUMBER", "1"},   {"PERMIT_DATE", "2024-01-10 00:00:00"},
                      {"ID_USER", 1},           {"ID_CUTKIND", 1},       {"ID_CUTTYPE", 1},
                      {"ID_ACCOUNTINGTYPE", 1}, {"ID_CLEANING", 3},      {"AREA", 5.0},
                      {"VOLUME", 100.0},        {"VOLUMETIMBER", 100.0}, {"VOLUMEBIG", 100.0},
                      {"VOLUMEMED", 0.0},       {"VOLUMESML", 0.0},      {"VOLUMEFIREWOOD", 0.0},
                      {"VOLUMEBRUSH", 0.0},     {"AREAUNDER", 0.0},      {"AREAHA", 1},
                      {"AMOUNTUNDER", 0.0},     {"AMOUNTPIECES", 0},     {"TREES", 0},
                      {"CUT_END", "2024-12-31 00:00:00"}, {"FORWARD_DATE_DEF", 1},
                      {"FORWARD_END", "2025-03-31 00:00:00"}, {"FORWARDED", 1}, {"INSPECTED", 0}, {"CLOSED", 0}};
        for (auto it = over.cbegin(); it != over.cend(); ++it)
            c.insert(it.key(), it.value());
        insert(QStringLiteral("CUTS"), c);
        return id;
    }

    // A stored act of the site; the site is marked inspected.
    int act(int cut, const QVariantMap &over = {})
    {
        const int id = nextKey(QStringLiteral("INSPECTIONS"), QStringLiteral("ID_INSPECTION"));
        QVariantMap c{{"ID_INSPECTION", id}, {"ID_CUT", cut}, {"DATE", "2024-05-10 10:00:00"},
                      {"NOTIFICATION_DATE", "2024-05-08 10:00:00"}, {"ID_NOTIFICATION", 1}, {"ID_INSPECTIONTYPE", 1},
                      {"DECISION", "Акт утвердить."}};
        for (auto it = over.cbegin(); it != over.cend(); ++it)
            c.insert(it.key(), it.value());
        insert(QStringLiteral("INSPECTIONS"), c);
        db().exec(QStringLiteral("UPDATE CUTS SET INSPECTED = 1 WHERE ID_CUT = :ID"), {{"ID", cut}});
        return id;
    }

    int violation(int actID, int type)
    {
        const int id = nextKey(QStringLiteral("VIOLATIONS"), QStringLiteral("ID_VIOLATION"));
        insert(QStringLiteral("VIOLATIONS"), {{"ID_VIOLATION", id}, {"ID_INSPECTION", actID}, {"ID_VIOLATIONTYPE", type},
                                              {"NOTICE", "н"}, {"VOLUME", 1.0}, {"ID_UNIT", 2}});
        return id;
    }

    // A power of attorney of representative 1.
    int power(const QString &from, const QString &to)
    {
        const int id = nextKey(QStringLiteral("POWERS"), QStringLiteral("ID_POFATTORNEY"));
        insert(QStringLiteral("POWERS"), {{"ID_POFATTORNEY", id}, {"ID_USERPERSON", 1}, {"NUMBER", "T-1"},
                                          {"DATE", from}, {"DATE_END", to}});
        return id;
    }

    // The main lists read again, as after a change made elsewhere.
    void reload()
    {
        DBModule->UpdateTable(ActsId);
        DBModule->UpdateTable(CutsId);
    }

    void selectAct(int id) { DBModule->MainInspections->locate(QStringLiteral("ID_INSPECTION"), id); }

    QVariant stored(const QString &sql, const QVariantMap &binds = {}) { return db().scalar(sql, binds); }
    int count(const QString &sql, const QVariantMap &binds = {}) { return stored(sql, binds).toInt(); }
};
