// Storage of forest users: the main data module's operations on its Users list.
#include "db/DBMain.h"
#include "db/SqlScripts.h"
#include "db/Transaction.h"

#include <QScopeGuard>

void TDBModule::UserAdd(TUser &Value)
{
    // The felling-site dialog adds forest users while the users view may never
    // have been shown; leave the list as closed as it was, also after an error.
    const bool openedHere = !Users->isOpen();
    if (openedHere)
        OpenUsers();
    const auto closeAgain = qScopeGuard([this, openedHere] {
        if (openedHere)
            CloseUsers();
    });

    Value.SetID(UsersMaxID());
    TPendingScope pending(Users);
    Users->append();
    Users->setValue(QStringLiteral("ID_USER"), Value.ID());
    Users->setValue(QStringLiteral("NAME"), Value.Name);
    Users->post();
    Value.SetID(int(Users->postedKey()));
}

void TDBModule::UserEdit(const TUser &Value)
{
    TPendingScope pending(Users);
    const int id = Users->asInteger(QStringLiteral("ID_USER"));
    Users->edit();
    Users->setValue(QStringLiteral("NAME"), Value.Name);
    Users->post();
    // Lists that show the forest user's name; closed ones stay closed.
    RefreshRowsOf(Cuts, CUTS_OF_USER, id);
    RefreshRowsOf(MainInspections, ACTS_OF_USER, id);
    RefreshRowsOf(UserPersons, USERPERSONS_OF_USER, id);
    RefreshRowsOf(Powers, POWERS_OF_USER, id);
}

bool TDBModule::UserUsed(int ID)
{
    return FindsRow(USERS_USED, QStringLiteral("IDUSER"), ID);
}

bool TDBModule::UserDelete()
{
    const int id = Users->asInteger(QStringLiteral("ID_USER"));
    if (UserUsed(id))
        return false;
    Users->deleteCurrent();
    return true;
}

void TDBModule::UserValue(TUser &Value)
{
    Value.Name = Users->asString(QStringLiteral("NAME"));
}

int TDBModule::UsersCount()
{
    return Users->isOpen() ? Users->rowCount() : 0;
}
