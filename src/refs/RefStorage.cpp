// Storage of staff members, forest-user representatives, job titles and
// powers of attorney: the main data module's operations on their lists.
#include "db/DBMain.h"
#include "db/SqlScripts.h"
#include "db/Transaction.h"
#include "foundation/Errors.h"

namespace {

// Staff members and representatives share one record and one row shape: only
// the key and the organisation column differ.
struct PersonColumns {
    QString key;
    QString company;
};
const PersonColumns kStaff{QStringLiteral("ID_PERSON"), QStringLiteral("ID_FORESTRY")};
const PersonColumns kRepresentative{QStringLiteral("ID_USERPERSON"), QStringLiteral("ID_USER")};

// Every mapped column but the key, into the row being edited or appended.
void WritePerson(TDataList *list, const PersonColumns &cols, const TCustomPerson &Value)
{
    list->setValue(cols.company, Value.CompanyID());
    list->setValue(QStringLiteral("ID_POST"), Value.PostID());
    list->setValue(QStringLiteral("FAMILY_NAME"), Value.FamilyName);
    list->setValue(QStringLiteral("NAME"), Value.Name);
    list->setValue(QStringLiteral("PATRO_NAME"), Value.PatroName);
}

void AppendPerson(TDataList *list, const PersonColumns &cols, TCustomPerson &Value)
{
    TPendingScope pending(list);
    list->append();
    list->setValue(cols.key, Value.ID());
    WritePerson(list, cols, Value);
    list->post();
    Value.SetID(int(list->postedKey()));
}

void EditPerson(TDataList *list, const PersonColumns &cols, const TCustomPerson &Value)
{
    TPendingScope pending(list);
    list->edit();
    WritePerson(list, cols, Value);
    list->post();
}

void ReadPerson(const TDataList *list, const PersonColumns &cols, TCustomPerson &Value)
{
    Value.SetID(list->asInteger(cols.key));
    Value.SetCompanyID(list->asInteger(cols.company));
    Value.SetPostID(list->asInteger(QStringLiteral("ID_POST")));
    Value.FamilyName = list->asString(QStringLiteral("FAMILY_NAME"));
    Value.Name = list->asString(QStringLiteral("NAME"));
    Value.PatroName = list->asString(QStringLiteral("PATRO_NAME"));
}

// The rows of other lists that show a changed name.
const QString kPowersOfRepresentative = QStringLiteral("SELECT ID_POFATTORNEY FROM POWERS WHERE ID_USERPERSON = :ID");
const QString kActsOfPower = QStringLiteral("SELECT ID_INSPECTION FROM INSPECTIONS WHERE ID_POWER = :ID");

} // namespace

// ---- Staff members -------------------------------------------------------

void TDBModule::PersonAdd(TPerson &Value)
{
    Value.SetID(PersonsMaxID());
    AppendPerson(Persons, kStaff, Value);
    Persons->refreshRows({Value.ID()}); // the joined post and enterprise names
}

void TDBModule::PersonEdit(const TPerson &Value)
{
    // The row written is the current one, whatever key Value carries.
    const int id = Persons->asInteger(kStaff.key);
    EditPerson(Persons, kStaff, Value);
    Persons->refreshRows({id});
}

bool TDBModule::PersonUsed(int ID)
{
    return FindsRow(PERSON_USED, QStringLiteral("IDPERSON"), ID);
}

bool TDBModule::PersonDelete()
{
    const int id = Persons->asInteger(kStaff.key);
    if (PersonUsed(id))
        return false;
    Persons->deleteCurrent();
    return true;
}

void TDBModule::PersonValue(TPerson &Value)
{
    ReadPerson(Persons, kStaff, Value);
}

int TDBModule::PersonsCount()
{
    return Persons->isOpen() ? Persons->rowCount() : 0;
}

bool TDBModule::LocatePerson(int PersonID)
{
    // locate() moves only on a match, so a missing key leaves the row where it was.
    if (!Persons->locate(kStaff.key, PersonID))
        throw AppError(QStringLiteral("Сотрудник с ID=%1 не найден.").arg(PersonID));
    return true;
}

// ---- Representatives of forest users -------------------------------------

void TDBModule::UserPersonAdd(TUserPerson &Value)
{
    Value.SetID(UserPersonsMaxID());
    AppendPerson(UserPersons, kRepresentative, Value);
    UserPersons->refreshRows({Value.ID()});
}

void TDBModule::UserPersonEdit(const TUserPerson &Value)
{
    const int id = UserPersons->asInteger(kRepresentative.key);
    EditPerson(UserPersons, kRepresentative, Value);
    UserPersons->refreshRows({id});
    // The powers list shows the representative's family name.
    RefreshRowsOf(Powers, kPowersOfRepresentative, id);
}

bool TDBModule::UserPersonUsed(int ID)
{
    return FindsRow(USERPERSON_USED, QStringLiteral("IDUSERPERSON"), ID);
}

bool TDBModule::UserPersonDelete()
{
    const int id = UserPersons->asInteger(kRepresentative.key);
    if (UserPersonUsed(id))
        return false;
    UserPersons->deleteCurrent();
    return true;
}

void TDBModule::UserPersonValue(TUserPerson &Value)
{
    ReadPerson(UserPersons, kRepresentative, Value);
}

// ---- Job titles -----------------------------------------------------------

void TDBModule::PostInsert(TPost &Value)
{
    Value.SetID(PostMaxID());
    TPendingScope pending(Posts);
    Posts->append();
    Posts->setValue(QStringLiteral("ID_POST"), Value.ID());
    Posts->setValue(QStringLiteral("NAME"), Value.Name);
    Posts->post();
    Value.SetID(int(Posts->postedKey()));
    // The person lists are read again, as after any change of the posts.
    for (TDataList *list : {UserPersons, Persons})
        if (list->isOpen())
            list->refresh();
}

void TDBModule::PostEdit(const TPost &Value)
{
    if (Posts->asInteger(QStringLiteral("ID_POST")) <= SystemPostID)
        return;
    TPendingScope pending(Posts);
    Posts->edit();
    Posts->setValue(QStringLiteral("NAME"), Value.Name);
    Posts->post();
}

bool TDBModule::PostUsed(int PostID)
{
    return FindsRow(POST_USED, QStringLiteral("IDPOST"), PostID);
}

bool TDBModule::PostDelete()
{
    const int id = Posts->asInteger(QStringLiteral("ID_POST"));
    if (id <= SystemPostID)
        return false;
    if (PostUsed(id))
        return false;
    Posts->deleteCurrent();
    return true;
}

void TDBModule::PostValue(TPost &Value)
{
    Value.SetID(Posts->asInteger(QStringLiteral("ID_POST")));
    Value.Name = Posts->asString(QStringLiteral("NAME"));
}

// ---- Powers of attorney ---------------------------------------------------

void TDBModule::PowerAdd(TPower &Value)
{
    Value.SetID(MaxID(POWERS_MAXID));
    TPendingScope pending(Powers);
    Powers->append();
    Powers->setValue(QStringLiteral("ID_POFATTORNEY"), Value.ID());
    Powers->setValue(QStringLiteral("ID_USERPERSON"), Value.UserPerson().ID());
    Powers->setValue(QStringLiteral("NUMBER"), Value.Number);
    Powers->setDateTime(QStringLiteral("DATE"), Value.Date);
    Powers->setDateTime(QStringLiteral("DATE_END"), Value.DateEnd);
    Powers->post();
    Value.SetID(int(Powers->postedKey()));
    Powers->refreshRows({Value.ID()}); // the joined representative and forest user
}

void TDBModule::PowerEdit(const TPower &Value)
{
    TPendingScope pending(Powers);
    const int id = Powers->asInteger(QStringLiteral("ID_POFATTORNEY"));
    Powers->edit();
    Powers->setValue(QStringLiteral("ID_USERPERSON"), Value.UserPerson().ID());
    Powers->setValue(QStringLiteral("NUMBER"), Value.Number);
    Powers->setDateTime(QStringLiteral("DATE"), Value.Date);
    Powers->setDateTime(QStringLiteral("DATE_END"), Value.DateEnd);
    Powers->post();
    Powers->refreshRows({id});
    // Acts show the number and date of their power.
    RefreshRowsOf(MainInspections, kActsOfPower, id);
}

bool TDBModule::PowerUsed(int ID)
{
    return FindsRow(POWER_USED, QStringLiteral("IDPOWER"), ID);
}

bool TDBModule::PowerDelete()
{
    const int id = Powers->asInteger(QStringLiteral("ID_POFATTORNEY"));
    if (PowerUsed(id))
        return false;
    Powers->deleteCurrent();
    return true;
}

void TDBModule::PowerValue(TPower &Value)
{
    Value.SetID(Powers->asInteger(QStringLiteral("ID_POFATTORNEY")));
    // Only the representative's key: the names stay as they were.
    Value.UserPerson().SetID(Powers->asInteger(QStringLiteral("ID_USERPERSON")));
    Value.Number = Powers->asString(QStringLiteral("NUMBER"));
    Value.Date = Powers->asDateTime(QStringLiteral("DATE"));
    Value.DateEnd = Powers->asDateTime(QStringLiteral("DATE_END"));
}

int TDBModule::PowersCount()
{
    return Powers->isOpen() ? Powers->rowCount() : 0;
}
