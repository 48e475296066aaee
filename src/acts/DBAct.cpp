/*
 * Keeps the lists needed while one act is edited: the people, powers, felling site, violations and
 * lookup values. The act's own row stays in DBModule->Acts, which this module shares and does not
 * close. OpenAct positions that row and opens the lists, FollowAct re-reads the violations when
 * the act's key changes, and CloseAct ends the session. PostAct stores the act together with the
 * site's inspected mark. Violations are written to the database one by one, so a modified act is
 * stored before a violation is added or edited.
 */
#include "DBAct.h"

#include "db/SqlError.h"
#include "db/DBMain.h"
#include "db/SqlScripts.h"
#include "db/Transaction.h"
#include "foundation/BasicTypes.h"
#include "foundation/Errors.h"
#include "foundation/Messages.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

TDMAct *DMAct = nullptr;

namespace {

const QString kKey = QStringLiteral("ID_INSPECTION");

} // namespace

TDMAct::TDMAct(QObject *parent) : QObject(parent)
{
    const QSqlDatabase db = DBModule->MainConnection;
    // The loop goes over the addresses of the member pointers, so each member receives a list of
    // its own. All must exist before DataModuleCreate gives them their queries. A new list belongs
    // here, and in OwnLists too if it is to open and close with the act.
    for (TDataList **list : {&ChairMan, &Person2, &Person3, &OtherPerson, &Director, &UserPerson, &Power,
                             &NotificationType, &InspectionType, &Cuts, &CutsList, &Violations, &AUnits,
                             &ViolationTypes, &FRConditions, &FRPlacements, &FRReliabilities, &FRMeasures,
                             &CQCleanings, &CQStates, &CQOffers})
        *list = new TDataList(db, this);
    DataModuleCreate();
}

TDMAct::~TDMAct() = default;

void TDMAct::DataModuleCreate()
{
    // Five lists share one query so that each role keeps its own current row; choosing a chairman
    // does not move the director.
    for (TDataList *staff : {ChairMan, Person2, Person3, OtherPerson, Director})
        staff->setSql(PERSONS_LIST);
    UserPerson->setSql(USERPERSONS_LIST);
    // The representative's powers, and the act's stored power even when another
    // representative holds it: the box keeps showing it, so the check names
    // the power as outdated instead of missing.
    Power->setSql(QStringLiteral("SELECT * FROM (SELECT * FROM POWERS WHERE ID_USERPERSON=:ID_USERPERSON "
                                 "OR ID_POFATTORNEY=:ID_POWER) AS POWERS_SHOWN ORDER BY DATE"));
    // Links :ID_USERPERSON to the current representative. The other parameter, :ID_POWER, is set
    // by hand from the act.
    Power->setMaster(UserPerson, QStringLiteral("ID_USERPERSON"));
    NotificationType->setSql(NOTIFICATIONTYPE_LIST);
    InspectionType->setSql(INSPECTIONTYPES_LIST);
    // The act needs its own felling site only; a register may hold a hundred
    // thousand of them, so the site is read by its key.
    Cuts->setSql(QStringLiteral("SELECT * FROM (%1) AS SITE WHERE ID_CUT = :ID_CUT").arg(CUTS_LIST));
    // The full list for choosing a site, in contrast to Cuts, which reads a single one. It opens
    // only through OpenCutsList.
    CutsList->setSql(CUTS_LIST);
    Violations->setSql(VIOLATIONS_LIST);
    AUnits->setSql(UNITS_LIST);
    ViolationTypes->setSql(VIOLATIONTYPES_LIST);
    FRConditions->setSql(FRCONDITION_LIST);
    FRPlacements->setSql(FRPLACEMENT_LIST);
    FRReliabilities->setSql(FRRELIABILITY_LIST);
    FRMeasures->setSql(FRMEASURE_LIST);
    CQCleanings->setSql(CQCLEANING_LIST);
    CQStates->setSql(CQSTATE_LIST);
    CQOffers->setSql(CQOFFER_LIST);

    // The violations follow the act, a new unsaved one too: its key is in the
    // pending row, which a master link on the stored row would not see.
    TDataList *acts = Acts();
    // One change of the act may raise several of these signals; FollowAct returns early when the
    // key is the same, so the repeats cost no query.
    connect(acts, &TDataList::currentRowChanged, this, &TDMAct::FollowAct);
    connect(acts, &TDataList::stateChanged, this, &TDMAct::FollowAct);
    connect(acts, &TDataList::reset, this, &TDMAct::FollowAct);
    connect(acts, &TDataList::rowChanged, this, &TDMAct::FollowAct);
    // Of the values typed into the pending row only its keys move the lists.
    connect(acts, &TDataList::pendingValueChanged, this, [this, acts](int column) {
        const QString name = acts->columnNames().value(column);
        if (name.compare(kKey, Qt::CaseInsensitive) == 0 || name.compare(QStringLiteral("ID_POWER"), Qt::CaseInsensitive) == 0)
            FollowAct();
    });
}

// The act's rows belong to the main data module, so an edit made here is made in the shared list.
TDataList *TDMAct::Acts() const
{
    return DBModule->Acts;
}

// The order matters for Power, which takes a parameter from the current row of UserPerson and
// therefore comes after it. CutsList is left out because it has its own open and close calls.
QList<TDataList *> TDMAct::OwnLists() const
{
    // In the order they are opened.
    return {ChairMan, Person2, Person3, OtherPerson, Director, UserPerson, Power, NotificationType, Cuts,
            Violations, AUnits, ViolationTypes, FRConditions, FRPlacements, FRReliabilities, FRMeasures,
            CQCleanings, CQStates, CQOffers, InspectionType};
}

void TDMAct::FollowAct()
{
    // Acts outlives the editing session and keeps sending signals; outside a session they must not
    // open any list.
    if (!FOpen)
        return;
    const QVariant key = Acts()->isOpen() ? Acts()->value(kKey) : QVariant();
    const QVariant was = Violations->param(kKey);
    // Nullness is compared apart from the value, so a change between no key and a key that
    // compares equal to it still leads to a re-read.
    if (Violations->isOpen() && was == key && was.isNull() == key.isNull())
        return;
    // The parameter is set before the list is closed and reopened, so the reopened query runs with
    // the new key.
    Violations->setParam(kKey, key);
    Violations->close();
    Violations->open();
    const QVariant power = Acts()->isOpen() ? Acts()->value(QStringLiteral("ID_POWER")) : QVariant();
    if (Power->param(QStringLiteral("ID_POWER")) != power) {
        Power->setParam(QStringLiteral("ID_POWER"), power);
        Power->close();
        Power->open();
    }
}

// ---- Act lifecycle ---------------------------------------------------------

int TDMAct::ActID() const
{
    return Acts()->isOpen() ? Acts()->asInteger(kKey) : 0;
}

// Moves Acts to the act selected in the main view, then opens the lists for it. With nothing
// selected there, Acts keeps its current row. Throws when the selected act is not among the rows
// of Acts; the session then does not start.
void TDMAct::OpenAct()
{
    TDataList *main = DBModule->MainInspections;
    if (main->isOpen() && main->currentRow() >= 0) {
        const int id = main->asInteger(kKey);
        const int row = Acts()->rowOfKey(id);
        if (row < 0)
            throw AppError(QStringLiteral("Акт совидетельствования ID=%1 не найден.").arg(id));
        Acts()->setCurrentRow(row);
    }
    // The parameters are set before the loop opens the lists, so the first read already fits the
    // act. The site key is -1 when there is no act or it has no site.
    Cuts->setParam(QStringLiteral("ID_CUT"), ActCutID());
    Violations->setParam(kKey, Acts()->value(kKey));
    Power->setParam(QStringLiteral("ID_POWER"), Acts()->value(QStringLiteral("ID_POWER")));
    for (TDataList *list : OwnLists())
        if (!list->isOpen())
            list->open();
    // Set only after every list is open, so FollowAct ignores signals raised on the way and a
    // failed open leaves the session closed. The call below then catches up with any change of
    // key.
    FOpen = true;
    FollowAct();
}

// The new key written into the pending row reaches FollowAct as a signal, which empties or refills
// Violations for the new act; that needs OpenAct to have run. Cuts is not moved here but by
// LocateCut.
void TDMAct::InsertAct(int CutID)
{
    DBModule->InsertAct(CutID);
}

bool TDMAct::Modified() const
{
    return Acts()->isModified();
}

// A new act still being typed counts as an act, even when no row is stored yet.
bool TDMAct::IsEmptyAct() const
{
    return !Acts()->isOpen() || (Acts()->rowCount() == 0 && !Acts()->isEditing());
}

// The site recorded in the act, taken from the pending row too. Gives -1 when the list is closed,
// no row is current or being edited, or the site is null.
int TDMAct::ActCutID() const
{
    if (!Acts()->isOpen() || (Acts()->currentRow() < 0 && !Acts()->isEditing()) || Acts()->isNull(QStringLiteral("ID_CUT")))
        return -1;
    return Acts()->asInteger(QStringLiteral("ID_CUT"));
}

void TDMAct::EditAct()
{
    // Does nothing when an edit is already under way, so the values typed so far are kept.
    if (Acts()->isOpen() && !Acts()->isEditing() && Acts()->currentRow() >= 0)
        Acts()->edit();
}

void TDMAct::ClearOtherPerson()
{
    EditAct();
    Acts()->setValue(QStringLiteral("ID_OTHERPERSON"), QVariant());
}

// Writes the site's row at once, so it has to run inside the transaction of PostAct and with a
// current row in Cuts.
void TDMAct::InspectedEdit()
{
    if (!Cuts->isEditing())
        Cuts->edit();
    Cuts->setValue(QStringLiteral("INSPECTED"), true);
    Cuts->post();
}

// Only ever clears: when the site has no undergrowth area, the act's undergrowth answers become
// null. It looks at the row in Cuts, so that must be the act's site, and it writes to the pending
// row, so it must run before the post.
void TDMAct::SetUndergrowth()
{
    if (UndergrowthDefined())
        return;
    for (const char *column : {"ID_FRCONDITION", "ID_FRPLACEMENT", "ID_FRRELIABILITY", "ID_FRMEASURES", "UNDERGROWTH"})
        Acts()->setValue(QString::fromLatin1(column), QVariant());
}

// The same clearing for the thinning answers, decided by TDBModule::ThiningDefined for the site in
// Cuts.
void TDMAct::SetThining()
{
    if (ThiningDefined())
        return;
    for (const char *column : {"DENSITY", "ID_QCLEANING", "ID_QSTATE", "ID_QOFFER", "CUT_QUALITY"})
        Acts()->setValue(QString::fromLatin1(column), QVariant());
}

// Stores the act and returns false, after a message, when that fails. An act opened for editing
// but left unchanged is only released, and that counts as success.
bool TDMAct::PostAct()
{
    int actID = ActID();
    // Read before the save, since the re-read afterwards needs the site the act was stored with.
    const int cutID = ActCutID();
    try {
        if (Modified()) {
            // The site is marked inspected only together with the act it is
            // inspected by: a failed save leaves neither.
            TTransaction tx(DBModule->MainConnection, {Cuts});
            TPendingScope cutPending(Cuts);
            if (Cuts->isOpen() && Cuts->currentRow() >= 0)
                InspectedEdit();
            // Both clearings go into the pending row, so they have to come before the post.
            SetUndergrowth();
            SetThining();
            Acts()->post(); // a failure keeps the act's pending row for another try
            actID = int(Acts()->postedKey()); // a new act's key may have moved on
            tx.touch(Acts());
            tx.commit();
        } else if (Acts()->isEditing()) {
            Acts()->cancel(); // nothing to store
        }
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("Ошибка сохранения акта освидетельствования в БД. %1").arg(ErrorText(e)),
                    QStringLiteral("Ошибка"), MsgKind::Error);
        return false;
    }
    // Runs after the commit and outside the try block, so trouble in re-reading is not reported as
    // a failed save.
    RefreshAct(actID, cutID);
    return true;
}

void TDMAct::RefreshAct(int actID, int cutID)
{
    // Only the rows the save changed; a stored act is not lost over a list that cannot be read.
    try {
        // The rows are read again before the views are moved to them, so that locate looks among
        // current data.
        DBModule->MainInspections->refreshRows({actID});
        Acts()->refreshRows({actID});
        DBModule->Cuts->refreshRows({cutID});
        if (CutsList->isOpen())
            CutsList->refreshRows({cutID});
        // The act just saved, and its site, are what the views show next ("Печать ..." prints it).
        DBModule->MainInspections->locate(kKey, actID);
        DBModule->Cuts->locate(QStringLiteral("ID_CUT"), cutID);
    } catch (const std::exception &e) {
        qWarning("re-read after saving an act failed: %s", e.what());
    }
}

// Drops the unsaved input of both the act and its site. ActPropertyShow calls it before CloseAct
// when the act was not stored.
void TDMAct::CancelAct()
{
    Acts()->cancel();
    Cuts->cancel();
}

void TDMAct::CloseAct()
{
    // Cleared first: a signal that arrives while the lists close would otherwise make FollowAct
    // open Violations again.
    FOpen = false;
    for (TDataList *list : OwnLists())
        list->close();
}

// ---- Felling site ----------------------------------------------------------

bool TDMAct::LocateCut(int CutID)
{
    // The site is queried only when the key differs. With 12 loaded, asking for 12 just selects
    // the row, while asking for 15 replaces the list's content.
    const QVariant was = Cuts->param(QStringLiteral("ID_CUT"));
    if (!Cuts->isOpen() || was.isNull() || was.toInt() != CutID) {
        Cuts->setParam(QStringLiteral("ID_CUT"), CutID);
        Cuts->close();
        Cuts->open();
    }
    // The function returns true or throws; it never returns false. After the throw the previously
    // loaded site is already gone from Cuts.
    if (Cuts->rowOfKey(CutID) < 0)
        throw AppError(QStringLiteral("Лесосека с ID=%1 не найдена.").arg(CutID));
    Cuts->setCurrentRow(Cuts->rowOfKey(CutID));
    return true;
}

QString TDMAct::CutInfo() const
{
    if (!Cuts->isOpen() || Cuts->currentRow() < 0)
        return QStringLiteral("лесосека не выбрана");
    // The arg calls that take several strings replace all places at once, so a percent sign inside
    // a name is not mistaken for a placeholder.
    return QStringLiteral("%1 лесхоз %2 лесничество") .arg(Cuts->asString(QStringLiteral("FORESTRY_NAME")),
                                                           Cuts->asString(QStringLiteral("SUBFORESTRY_NAME")))
           + LineEnd
           + QStringLiteral("квартал %1 выдел %2 лесосека %3")
                 .arg(Cuts->asString(QStringLiteral("COMPARTMENT")), Cuts->asString(QStringLiteral("STAND")),
                      Cuts->asString(QStringLiteral("CUT")))
           + LineEnd + QStringLiteral("площадь %1 га").arg(FixedStr(Cuts->asFloat(QStringLiteral("AREA")), 1))
           + LineEnd + QStringLiteral("%1 рубка").arg(Cuts->asString(QStringLiteral("CUTKIND_NAME"))) + LineEnd
           + QStringLiteral("лесопользователь: %1").arg(Cuts->asString(QStringLiteral("USER_NAME")));
}

// The site now loaded in Cuts, which may differ from ActCutID, the one recorded in the act; -1
// when none is loaded.
int TDMAct::CutID() const
{
    if (!Cuts->isOpen() || Cuts->currentRow() < 0)
        return -1;
    return Cuts->asInteger(QStringLiteral("ID_CUT"));
}

bool TDMAct::IsCutsEmpty() const
{
    // Asked before any site is chosen: is there a site at all in the felling-site list.
    QSqlQuery q(DBModule->MainConnection);
    q.setForwardOnly(true);
    // Asks the database directly and for one row at most, so it needs no open list and stays cheap
    // with a large register.
    RunSql(q, QStringLiteral("SELECT 1 FROM (%1) AS SITES LIMIT 1").arg(CUTS_LIST));
    return !q.next();
}

// False as well when no site is loaded, and SetThining then clears the thinning answers.
bool TDMAct::ThiningDefined() const
{
    return Cuts->isOpen() && Cuts->currentRow() >= 0 && TDBModule::ThiningDefined(*Cuts);
}

bool TDMAct::UndergrowthDefined() const
{
    // Any area above zero counts: 0.1 makes the undergrowth part apply, 0 does not.
    return Cuts->isOpen() && Cuts->currentRow() >= 0 && Cuts->asFloat(QStringLiteral("AREAUNDER")) > 0;
}

int TDMAct::Tolerance() const
{
    // Without a loaded site 10 is used; otherwise the site's own value applies.
    if (!Cuts->isOpen() || Cuts->currentRow() < 0)
        return 10;
    return Cuts->asInteger(QStringLiteral("TOLERANCE"));
}

void TDMAct::OpenCutsList()
{
    // CloseAct does not close this list, so whoever opens it also has to call CloseCutsList.
    if (!CutsList->isOpen())
        CutsList->open();
}

void TDMAct::CloseCutsList()
{
    CutsList->close();
}

// ---- Violations ------------------------------------------------------------

int TDMAct::AddViolation(const TViolation &Value)
{
    // The violation refers to the act's key, so a modified act, a new one above all, is stored
    // first. PostAct has already shown the reason when it fails, and -1 tells the caller that
    // nothing was added.
    if (Modified() && !PostAct())
        return -1;
    int id = DBModule->NewViolationID();
    {
        TPendingScope pending(Violations);
        Violations->append();
        Violations->setValue(QStringLiteral("ID_VIOLATION"), id);
        // ActID is asked only now, because storing a new act may have given it another key.
        Violations->setValue(kKey, ActID());
        Violations->setValue(QStringLiteral("ID_VIOLATIONTYPE"), Value.TypeID);
        Violations->setValue(QStringLiteral("NOTICE"), Value.Notice);
        Violations->setValue(QStringLiteral("VOLUME"), Value.Amount());
        Violations->setValue(QStringLiteral("ID_UNIT"), Value.UnitID);
        Violations->post();
        // The key may change while the row is stored, so the posted one replaces the key reserved
        // above, and it is used for the re-reads and the return value.
        id = int(Violations->postedKey());
    }
    // The joined names of the new row, here and in the print record's list.
    Violations->refreshRows({id});
    Violations->locate(QStringLiteral("ID_VIOLATION"), id);
    DBModule->Violations->refreshRows({id});
    return id;
}

bool TDMAct::EditViolation(const TViolation &Value)
{
    if (Modified() && !PostAct())
        return false;
    // The row changed is the current one in Violations; Value.ID plays no part. An act that cannot
    // be stored stops the edit before any value is touched.
    const int id = Violations->asInteger(QStringLiteral("ID_VIOLATION"));
    {
        TPendingScope pending(Violations);
        Violations->edit();
        Violations->setValue(QStringLiteral("ID_VIOLATIONTYPE"), Value.TypeID);
        Violations->setValue(QStringLiteral("NOTICE"), Value.Notice);
        Violations->setValue(QStringLiteral("VOLUME"), Value.Amount());
        Violations->setValue(QStringLiteral("ID_UNIT"), Value.UnitID);
        Violations->post();
    }
    Violations->refreshRows({id});
    DBModule->Violations->refreshRows({id});
    return true;
}

// Reads the current row, so the caller has to make sure there is one. The ID filled in here is
// what the violation dialog uses as its history key.
void TDMAct::GetViolationValue(TViolation &Value) const
{
    Value.ID = Violations->asInteger(QStringLiteral("ID_VIOLATION"));
    Value.Notice = Violations->asString(QStringLiteral("NOTICE"));
    Value.SetAmount(Violations->asFloat(QStringLiteral("VOLUME")));
    Value.UnitID = Violations->asInteger(QStringLiteral("ID_UNIT"));
    Value.TypeID = Violations->asInteger(QStringLiteral("ID_VIOLATIONTYPE"));
}

bool TDMAct::DeleteViolation()
{
    // False stands for three outcomes: nothing to delete, the user did not confirm, or an error
    // that was already shown.
    if (IsEmptyViolation())
        return false;
    // Cancel is the default button, so pressing Enter by habit deletes nothing; any answer but Yes
    // leaves the violation in place.
    if (ShowMessage(QStringLiteral("Удалить нарушение из акта?"), QStringLiteral("Подтверждение"), MsgKind::Question,
                    MsgButton::Yes | MsgButton::No | MsgButton::Cancel, MsgButton::Cancel)
        != MsgButton::Yes)
        return false;
    try {
        // The key is taken before the delete, as the current row no longer holds it afterwards,
        // and the main module's list needs it to re-read that row.
        const int id = Violations->asInteger(QStringLiteral("ID_VIOLATION"));
        Violations->deleteCurrent();
        DBModule->Violations->refreshRows({id});
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("Нельзя удалить нарушение из акта. %1").arg(ErrorText(e)), QStringLiteral("Ошибка"),
                    MsgKind::Error);
        return false;
    }
    return true;
}

void TDMAct::CancelViolation()
{
    Violations->cancel();
}

// A closed list counts as empty, so callers need no separate test.
bool TDMAct::IsEmptyViolation() const
{
    return !Violations->isOpen() || Violations->isEmpty();
}

// Searches the rows loaded in Violations without a query, and answers false while the list is
// closed. IsViolationInList puts the same question to the database.
bool TDMAct::ViolationExists(int ViolationTypeID) const
{
    if (!Violations->isOpen())
        return false;
    const int col = Violations->fieldIndex(QStringLiteral("ID_VIOLATIONTYPE"));
    for (int r = 0; r < Violations->rowCount(); ++r) {
        const QVariant v = Violations->value(r, col);
        // A null kind would convert to 0 and match a search for 0, so it is skipped.
        if (!v.isNull() && v.toInt() == ViolationTypeID)
            return true;
    }
    return false;
}

// Looks at what is stored for the act's key, not at the loaded rows, so violations added by
// another program since the last read are found too.
bool TDMAct::IsViolationInList(int ViolationTypeID) const
{
    QSqlQuery q(DBModule->MainConnection);
    q.setForwardOnly(true);
    RunSql(q, VIOLATION_EXISTS_SQL,
           {{QStringLiteral("ID_INSPECTION"), ActID()}, {QStringLiteral("ID_VIOLATIONTYPE"), ViolationTypeID}});
    return q.next() && q.value(QStringLiteral("ROW_EXISTS")).toInt() == 1;
}

// ---- Powers of attorney ----------------------------------------------------

bool TDMAct::IsPowerValid(int PowerID, const TDateTime &ActDate) const
{
    const int current = Power->isOpen() && Power->currentRow() >= 0
                            ? Power->asInteger(QStringLiteral("ID_POFATTORNEY"))
                            : 0;
    // Only the power in the current row can be judged, so PowerID has to be the one now selected
    // in the list.
    if (current != PowerID)
        return false;
    // The list also holds the act's stored power of another representative.
    if (!UserPerson->isOpen() || UserPerson->currentRow() < 0
        || Power->asInteger(QStringLiteral("ID_USERPERSON")) != UserPerson->asInteger(QStringLiteral("ID_USERPERSON")))
        return false;
    // Only the calendar days are compared, and both ends count. With a power running from the 1st
    // to the 31st, an act made on the 31st at 18:00 passes, and one made the next morning does
    // not.
    const QDate day = ActDate.date();
    return day >= Power->asDateTime(QStringLiteral("DATE")).date()
           && day <= Power->asDateTime(QStringLiteral("DATE_END")).date();
}
