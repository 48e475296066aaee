/*
 * Offers persons joined with their posts as one list, its query set at construction and run by
 * Open().
 */
#include "DBPower.h"

#include "db/DBMain.h"

TDMPower::TDMPower(QObject *parent) : QObject(parent)
{
    UserPersons = new TDataList(DBModule->MainConnection, this);
    DataModuleCreate();
}

void TDMPower::DataModuleCreate()
{
    // Representatives whose post exists, by full name.
    UserPersons->setSql(QStringLiteral(
        "SELECT USERPERSONS.ID_USERPERSON, USERPERSONS.ID_POST, USERPERSONS.FAMILY_NAME || ' ' || "
        "USERPERSONS.NAME || ' ' || USERPERSONS.PATRO_NAME AS FULL_NAME, POSTS.NAME AS POSTNAME "
        "FROM USERPERSONS, POSTS WHERE USERPERSONS.ID_POST = POSTS.ID_POST ORDER BY FULL_NAME"));
}

void TDMPower::Open()
{
    // A list already open is left as it is; call Close() first to have it read again.
    if (!UserPersons->isOpen())
        UserPersons->open();
}

void TDMPower::Close()
{
    UserPersons->close();
}
