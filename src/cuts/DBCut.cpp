/*
 * Supplies the felling-site dialog with its lookup lists and carries out the edits made there.
 * OpenCut opens the lists, EditCut makes the site's row writable, and PostCut or CancelCut ends
 * the edit before CloseCut closes the lists. The site itself lives in the main module's Cuts list,
 * and FollowCut keeps the cleaning methods in step with its current or pending row. Changes to
 * forest users are stored at once and their keys collected in FChangedUsers, from which UserUpdate
 * and CloseCut later refresh the rows that name those users.
 */
#include "DBCut.h"

#include "db/DBMain.h"
#include "db/DataList.h"
#include "db/SqlScripts.h"
#include "db/Transaction.h"
#include "foundation/Errors.h"
#include "foundation/Messages.h"

TDMCut *DMCut = nullptr;

TDMCut::TDMCut(QObject *parent) : QObject(parent)
{
    // Each list gets its query here but is opened only by OpenCut. As children of this object the
    // lists are freed with it.
    auto make = [this](const QString &sql) {
        auto *list = new TDataList(DBModule->MainConnection, this);
        list->setSql(sql);
        return list;
    };
    CleaningTypes = make(CLEANINGTYPE_LIST);
    Regions = make(REGIONS_LIST);
    Districts = make(DISTRICTS_LIST);
    Forestry = make(FORESTRY_LIST);
    SubForestry = make(SUBFORESTRY_LIST);
    CutKind = make(CUTKIND_LIST);
    CutTypes = make(CUTTYPES_LIST);
    AccountingTypes = make(ACCOUNTINGTYPES_LIST);
    Cleanings = make(CLEANING_SHORT_LIST);
    Users = make(USER_LIST);
    Districts->setMaster(Regions, QStringLiteral("ID_REGION"));
    SubForestry->setMaster(Forestry, QStringLiteral("ID_FORESTRY"));

    // The cleaning methods follow the felling site being edited, a new
    // unsaved one too (which has none), not just the stored current row.
    TDataList *cuts = DSCuts();
    // FollowCut may fire for several of these signals in one step; its key comparison keeps
    // repeated calls from querying again.
    connect(cuts, &TDataList::currentRowChanged, this, &TDMCut::FollowCut);
    connect(cuts, &TDataList::reset, this, &TDMCut::FollowCut);
    connect(cuts, &TDataList::stateChanged, this, &TDMCut::FollowCut);
    connect(cuts, &TDataList::rowChanged, this, &TDMCut::FollowCut);
    FollowCut();
}

TDMCut::~TDMCut() = default;

TDataList *TDMCut::DSCuts() const
{
    return DBModule->Cuts;
}

QList<TDataList *> TDMCut::OwnLists() const
{
    // Regions stands before Districts and Forestry before SubForestry, so OpenCut opens each
    // master list ahead of the one that follows it.
    return {Users, Regions, Districts, Forestry, SubForestry, AccountingTypes, CutTypes, CutKind, CleaningTypes,
            Cleanings};
}

void TDMCut::FollowCut()
{
    TDataList *cuts = DSCuts();
    // Stays null when no site is current or pending, and the cleaning query then runs with a null
    // ID_CUT.
    QVariant key;
    if (cuts->isOpen() && (cuts->isEditing() || cuts->currentRow() >= 0))
        key = cuts->value(QStringLiteral("ID_CUT"));
    // FCutKeySet lets the very first call through: the stored key starts out null, so a null site
    // key would otherwise look unchanged and the parameter would never be set. Nullness is
    // compared separately because a typed null can compare equal to 0.
    if (FCutKeySet && FCutKey == key && FCutKey.isNull() == key.isNull())
        return;
    FCutKey = key;
    FCutKeySet = true;
    Cleanings->setParam(QStringLiteral("ID_CUT"), key);
    // An open list is reopened to run with the new key; a closed one just keeps the parameter
    // until OpenCut opens it.
    if (Cleanings->isOpen()) {
        Cleanings->close();
        Cleanings->open();
    }
}

void TDMCut::OpenCut()
{
    // The parameters of Forestry and Cleanings have to be in place before the loop below runs
    // their queries.
    Forestry->setParam(QStringLiteral("ID_PLHO"), ProgramOptions->PLHOID());
    FollowCut();
    FOpen = true;
    for (TDataList *list : OwnLists())
        if (!list->isOpen())
            list->open();
}

void TDMCut::CloseCut()
{
    for (TDataList *list : OwnLists())
        list->close();
    // From here on KeepEditing no longer puts a stored site back into editing.
    FOpen = false;
    // Rows naming a forest user renamed in the dialog; the site is no longer pending now.
    if (!DSCuts()->isEditing()) {
        // The set is emptied as it is taken, so each user is refreshed once. If the site is still
        // pending, the keys are kept for a later CloseCut.
        const QSet<int> users = std::exchange(FChangedUsers, {});
        for (int id : users)
            DBModule->RefreshRowsOf(DSCuts(), CUTS_OF_USER, id);
    }
}

void TDMCut::InsertCut()
{
    DBModule->InsertCut();
}

void TDMCut::EditCut()
{
    TDataList *cuts = DSCuts();
    // Does nothing when a row is already being edited or none is current, so it can be called
    // ahead of each write.
    if (!cuts->isEditing() && cuts->currentRow() >= 0)
        cuts->edit();
}

bool TDMCut::PostCut()
{
    try {
        DBModule->PostCut();
        return true;
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("Ошибка сохранения лесосеки в БД №1. %1").arg(ErrorText(e)), QStringLiteral("Ошибка"),
                    MsgKind::Error);
        return false;
    }
}

void TDMCut::CancelCut()
{
    DBModule->CancelCut();
}

void TDMCut::UpdateCut()
{
    TDataList *cuts = DSCuts();
    // A pending row is left alone, as its edited values are not stored yet.
    if (cuts->isEditing() || cuts->currentRow() < 0)
        return;
    cuts->refreshRows({cuts->asInteger(QStringLiteral("ID_CUT"))});
}

bool TDMCut::DeleteCut()
{
    // DeleteCut removes the row from the list itself; nothing else shows a deleted site.
    return DBModule->DeleteCut();
}

bool TDMCut::IsCutUsed() const
{
    return DBModule->CutUsed(DSCuts()->asInteger(QStringLiteral("ID_CUT")));
}

bool TDMCut::IsEmptyCut() const
{
    return DBModule->IsTableEmpty(CutsId);
}

void TDMCut::KeepEditing()
{
    // The dialog goes on writing into the felling site after it was stored.
    if (FOpen)
        EditCut();
}

// With showFailure false a failed save leaves by exception, so AddCleaning stops before adding a
// row. With true the failure is shown in a box and the call returns normally, so EditCleaning
// carries on with its already stored row. A missing forestry or subforestry throws in both modes,
// and an unmodified site is not saved at all.
void TDMCut::SaveForCleaning(bool showFailure)
{
    TDataList *cuts = DSCuts();
    if (!cuts->isModified())
        return;
    // A site without a forestry district is left out of the felling-site
    // list; stored now, the dialog would lose it from under the user.
    if (cuts->isNull(QStringLiteral("ID_SUBFORESTRY")) || cuts->isNull(QStringLiteral("ID_FORESTRY")))
        throw AppError(QStringLiteral("Лесничество не указано. "));
    if (showFailure) {
        if (PostCut())
            KeepEditing();
        return;
    }
    DBModule->PostCut();
    // Posting ends the edit, so the row is put back into editing for the dialog's fields.
    KeepEditing();
}

int TDMCut::AddCleaning(const TCleaning &Value)
{
    // Comes first because the new cleaning row refers to the site by ID_CUT.
    SaveForCleaning(false);
    int id = DBModule->NewCleaningID();
    {
        TPendingScope pending(Cleanings);
        Cleanings->append();
        Cleanings->setValue(QStringLiteral("ID_CLEANING"), id);
        Cleanings->setValue(QStringLiteral("ID_CUT"), DSCuts()->asInteger(QStringLiteral("ID_CUT")));
        Cleanings->setValue(QStringLiteral("ID_CLEANINGTYPE"), Value.ID);
        Cleanings->setValue(QStringLiteral("OPERATION"), Value.Operation());
        Cleanings->post();
        // The key reported by the post replaces the one requested above; the refresh and the
        // caller get the stored key.
        id = int(Cleanings->postedKey());
    }
    Cleanings->refreshRows({id}); // with the method's name
    return id;
}

void TDMCut::EditCleaning(const TCleaning &Value)
{
    SaveForCleaning(true);
    if (Cleanings->currentRow() < 0)
        return;
    const int id = Cleanings->asInteger(QStringLiteral("ID_CLEANING"));
    {
        TPendingScope pending(Cleanings);
        Cleanings->edit();
        Cleanings->setValue(QStringLiteral("ID_CLEANINGTYPE"), Value.ID);
        Cleanings->setValue(QStringLiteral("OPERATION"), Value.Operation());
        Cleanings->post();
    }
    Cleanings->refreshRows({id});
}

void TDMCut::GetCleaningValue(TCleaning &Value) const
{
    Value.ID = Cleanings->asInteger(QStringLiteral("ID_CLEANINGTYPE"));
    Value.SetOperation(Cleanings->asInteger(QStringLiteral("OPERATION")));
}

bool TDMCut::IsEmptyCleaning() const
{
    return !Cleanings->isOpen() || Cleanings->isEmpty();
}

void TDMCut::DeleteCleaning()
{
    if (!IsEmptyCleaning())
        Cleanings->deleteCurrent();
}

int TDMCut::DistrictID() const
{
    return Districts->currentRow() >= 0 ? Districts->asInteger(QStringLiteral("ID_DISTRICT")) : 0;
}

int TDMCut::SubForestryID() const
{
    return SubForestry->currentRow() >= 0 ? SubForestry->asInteger(QStringLiteral("ID_SUBFORESTRY")) : 0;
}

// Expects Regions to stand on the chosen region already, since Districts follows it. If that
// region's districts are 7 and 8 in list order, 7 is written to the site; if it has none,
// DistrictID gives 0 and null is written instead of a key no district has.
void TDMCut::SetDistrict()
{
    EditCut();
    // The first district of the region, also when the same region is chosen
    // again after a district was picked by hand.
    Districts->first();
    const int d = DistrictID();
    DSCuts()->setValue(QStringLiteral("ID_DISTRICT"), d > 0 ? QVariant(d) : QVariant());
}

void TDMCut::SetSubforestry()
{
    // The site has to be in editing before setValue below. A forestry without subforestries leaves
    // null here, which SaveForCleaning refuses.
    EditCut();
    SubForestry->first();
    const int s = SubForestryID();
    DSCuts()->setValue(QStringLiteral("ID_SUBFORESTRY"), s > 0 ? QVariant(s) : QVariant());
}

void TDMCut::UserAdd(TUser &Value)
{
    DBModule->UserAdd(Value);
    // The key is read after the insert, which takes Value by reference, so the set gets the ID as
    // it stands once the user is added.
    FChangedUsers.insert(Value.ID());
}

void TDMCut::UserEdit(const TUser &Value)
{
    // An unknown user is skipped without an error and is not marked as changed.
    if (!Users->locate(QStringLiteral("ID_USER"), Value.ID()))
        return;
    {
        TPendingScope pending(Users);
        Users->edit();
        Users->setValue(QStringLiteral("NAME"), Value.Name);
        Users->post();
    }
    Users->refreshRows({Value.ID()});
    FChangedUsers.insert(Value.ID());
}

// Checks run from cheapest to most final: a missing key, then use elsewhere, then the user's
// consent, with Cancel as the default button. True means the row was really deleted, and only then
// is the key remembered for the later refreshes.
bool TDMCut::UserDelete(const QVariant &UserID)
{
    if (UserID.isNull() || !UserID.isValid())
        return false;
    const int id = UserID.toInt();
    if (DBModule->UserUsed(id)) {
        ShowMessage(QStringLiteral("Нельзя удалить лесопользователя - запись используется."),
                    QStringLiteral("Информация"), MsgKind::Information);
        return false;
    }
    if (ShowMessage(QStringLiteral("Удалить лесопользователя?"), QStringLiteral("Подтверждение"), MsgKind::Question,
                    MsgButton::Yes | MsgButton::No | MsgButton::Cancel, MsgButton::Cancel)
        != MsgButton::Yes)
        return false;
    if (!Users->locate(QStringLiteral("ID_USER"), id))
        return false;
    Users->deleteCurrent();
    FChangedUsers.insert(id);
    return true;
}

void TDMCut::CutEditUserValue(const TUser &Value)
{
    Users->refreshRows({Value.ID()}); // a forest user just added joins the list
    EditCut();
    DSCuts()->setValue(QStringLiteral("ID_USER"), Value.ID());
}

// Reads FChangedUsers without emptying it, because CloseCut still needs the keys for the felling
// sites. Call it before CloseCut: once that has taken the keys, there is nothing left to refresh
// here.
void TDMCut::UserUpdate()
{
    // Every list but the felling sites', whose row is pending while the
    // dialog is open; CloseCut refreshes those.
    for (int id : std::as_const(FChangedUsers)) {
        if (DBModule->Users->isOpen())
            DBModule->Users->refreshRows({id});
        DBModule->RefreshRowsOf(DBModule->MainInspections, ACTS_OF_USER, id);
        DBModule->RefreshRowsOf(DBModule->UserPersons, USERPERSONS_OF_USER, id);
        DBModule->RefreshRowsOf(DBModule->Powers, POWERS_OF_USER, id);
    }
}
