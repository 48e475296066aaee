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
                    {"VOLUME", 0.0},
                    {"VOLUMETIMBER", 0.0},
                    {"VOLUMEBIG", 0.0},
                    {"VOLUMEMED", 0.0},
                    {"VOLUMESML", 0.0},
                    {"VOLUMEFIREWOOD", 0.0},
                    {"VOLUMEBRUSH", 0.0},
                    {"AREAUNDER", 0.0},
                    {"AMOUNTUNDER", 0.0},
                    {"TREES", 0},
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

#include "cuts/DBCut.h"
#include "db/DBMain.h"

#include <memory>

// The main data module and the felling-site editing module on a database
// file, as the program's start-up makes them; the globals are cleared again.
struct CutModules {
    explicit CutModules(const TestDatabase &db)
        : module(std::make_unique<TDBModule>(db.path())), dmCut((DBModule = module.get(), std::make_unique<TDMCut>()))
    {
        DMCut = dmCut.get();
    }
    ~CutModules()
    {
        DMCut = nullptr;
        dmCut.reset();
        DBModule = nullptr;
        module.reset();
    }
    CutModules(const CutModules &) = delete;
    CutModules &operator=(const CutModules &) = delete;

    std::unique_ptr<TDBModule> module;
    std::unique_ptr<TDMCut> dmCut;
};
