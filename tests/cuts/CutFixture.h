#pragma once

#include "support/TestDatabase.h"

#include <QStringList>
#include <QVariantMap>

// A felling site row that CUTS_LIST lists (its forest enterprise, forestry
// district, kind, method and accounting method exist); columns in `values`
// replace the defaults.
inline void addCut(const TestDatabase &db, int id, const QVariantMap &values = {})
{
    QVariantMap row{{"ID_CUT", id},
                    {"YEAR", 2024},
                    {"ID_REGION", 4},
                    {"ID_DISTRICT", 11},
                    {"ID_FORESTRY", 61},
                    {"ID_SUBFORESTRY", 519},
                    {"COMPARTMENT", "12"},
                    {"STAND", "3"},
                    {"CUT", 1},
                    {"PERMIT_NUMBER", "77"},
                    {"PERMIT_DATE", "2024-05-17 00:00:00"},
                    {"ID_USER", QVariant()},
                    {"ID_CUTKIND", 1},
                    {"ID_CUTTYPE", 1},
                    {"ID_ACCOUNTINGTYPE", 1},
                    {"ID_CLEANING", 3},
                    {"AREA", 2.5},
                    {"AREAHA", 1},
                    {"AMOUNTPIECES", 1},
                    {"CUT_END", "2024-12-31 00:00:00"},
                    {"FORWARD_DATE_DEF", 1},
                    {"FORWARD_END", "2025-03-31 00:00:00"},
                    {"FORWARDED", 0},
                    {"INSPECTED", 0},
                    {"CLOSED", 0}};
    for (auto it = values.begin(); it != values.end(); ++it)
        row[it.key()] = it.value();
    QStringList names, params;
    for (auto it = row.begin(); it != row.end(); ++it) {
        names << it.key();
        params << ':' + it.key();
    }
    db.exec(QStringLiteral("INSERT INTO CUTS (%1) VALUES (%2)").arg(names.join(", "), params.join(", ")), row);
}

inline void addCleaning(const TestDatabase &db, int id, int cutId, int type = 1, int operation = 0)
{
    db.exec(QStringLiteral("INSERT INTO CLEANING (ID_CLEANING, ID_CUT, ID_CLEANINGTYPE, OPERATION) "
                           "VALUES (:ID, :CUT, :TYPE, :OP)"),
            {{"ID", id}, {"CUT", cutId}, {"TYPE", type}, {"OP", operation}});
}

inline void addAct(const TestDatabase &db, int id, int cutId)
{
    db.exec(QStringLiteral("INSERT INTO INSPECTIONS (ID_INSPECTION, ID_CUT) VALUES (:ID, :CUT)"),
            {{"ID", id}, {"CUT", cutId}});
}
