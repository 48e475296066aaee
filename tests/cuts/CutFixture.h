#pragma once

#include "support/RegisterRows.h"
#include "support/TestDatabase.h"

#include <QVariantMap>

// A felling site row that CUTS_LIST lists, as the felling-site tests know it:
// no forest user, 2,5 ha, nothing planned, not hauled; columns in `values`
// replace these.
inline void addCut(const TestDatabase &db, int id, const QVariantMap &values = {})
{
    QVariantMap row{{"ID_CUT", id},         {"COMPARTMENT", "12"},  {"STAND", "3"},
                    {"CUT", 1},             {"PERMIT_NUMBER", "77"}, {"PERMIT_DATE", "2024-05-17 00:00:00"},
                    {"ID_USER", QVariant()}, {"AREA", 2.5},          {"VOLUME", 0.0},
                    {"VOLUMETIMBER", 0.0},  {"VOLUMEBIG", 0.0},      {"AMOUNTPIECES", 1},
                    {"FORWARDED", 0}};
    for (auto it = values.begin(); it != values.end(); ++it)
        row[it.key()] = it.value();
    RegisterRows(db).site(row);
}

inline void addCleaning(const TestDatabase &db, int id, int cutId, int type = 1, int operation = 0)
{
    RegisterRows(db).cleaning(cutId, {{"ID_CLEANING", id}, {"ID_CLEANINGTYPE", type}, {"OPERATION", operation}});
}

// An act row of a site with nothing else filled in; the site stays as it is.
inline void addAct(const TestDatabase &db, int id, int cutId)
{
    RegisterRows(db).insert(QStringLiteral("INSPECTIONS"), {{"ID_INSPECTION", id}, {"ID_CUT", cutId}});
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
