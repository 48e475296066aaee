/*
 * Holds three lookup lists on the main connection; the constructor gives them their SQL and Open()
 * reads them.
 */
#include "DBPerson.h"

#include "db/DBMain.h"
#include "foundation/BasicTypes.h"

TDMPerson::TDMPerson(QObject *parent) : QObject(parent)
{
    // DBModule must already exist here.
    const QSqlDatabase db = DBModule->MainConnection;
    Posts = new TDataList(db, this);
    Posts->setSql(QStringLiteral("select * from Posts"));
    Forestres = new TDataList(db, this);
    Forestres->setSql(QStringLiteral("SELECT * FROM FORESTRES\nWHERE ID_PLHO=:PLHOID\nORDER BY NAME"));
    Users = new TDataList(db, this);
    Users->setSql(QStringLiteral("SELECT * FROM USERS"));
}

void TDMPerson::Open()
{
    if (!Posts->isOpen())
        Posts->open();
    // The parameter is set only while the list is closed, so a changed PLHOID needs Close() before
    // Open().
    if (!Forestres->isOpen()) {
        Forestres->setParam(QStringLiteral("PLHOID"), ProgramOptions->PLHOID());
        Forestres->open();
    }
    if (!Users->isOpen())
        Users->open();
}

void TDMPerson::Close()
{
    Posts->close();
    Forestres->close();
    Users->close();
}
