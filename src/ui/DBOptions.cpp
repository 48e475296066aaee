/*
 * Builds the lookup lists on the main connection and links them into two chains, regions to
 * districts and PLHO through forestry to subforestry. DBModule must exist before the constructor
 * runs; Open then has to be called to load the lists.
 */
#include "ui/DBOptions.h"

#include "db/DBMain.h"
#include "db/DataList.h"
#include "db/SqlScripts.h"

TDMOptions *DMOptions = nullptr;

TDMOptions::TDMOptions(QObject *parent) : QObject(parent)
{
    auto make = [this](const QString &sql) {
        auto *list = new TDataList(DBModule->MainConnection, this);
        list->setSql(sql);
        return list;
    };
    Regions = make(REGIONS_LIST);
    Districts = make(DISTRICTS_LIST);
    PLHO = make(PLHO_LIST);
    Forestry = make(FORESTRY_LIST);
    SubForestry = make(SUBFORESTRY_LIST);
    Districts->setMaster(Regions, QStringLiteral("ID_REGION"));
    Forestry->setMaster(PLHO, QStringLiteral("ID_PLHO"));
    SubForestry->setMaster(Forestry, QStringLiteral("ID_FORESTRY"));
}

void TDMOptions::Open()
{
    // Masters come before the lists that follow them.
    for (TDataList *list : {Regions, Districts, PLHO, Forestry, SubForestry})
        list->open();
}

void TDMOptions::Close()
{
    for (TDataList *list : {Regions, Districts, PLHO, Forestry, SubForestry})
        list->close();
}
