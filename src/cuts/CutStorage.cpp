// Storage of felling sites: the main data module's operations on its Cuts list.
#include "db/SqlError.h"
#include "db/DBMain.h"
#include "db/SqlScripts.h"
#include "db/Transaction.h"
#include "foundation/Errors.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// PostCut binds :ID to the stored site's key to find the acts whose rows have to be read again.
const QString kActsOfCut = QStringLiteral("SELECT ID_INSPECTION FROM INSPECTIONS WHERE ID_CUT = :ID");

} // namespace

// Starts a new felling site as a pending row filled with defaults. It stays pending until PostCut
// stores it or CancelCut drops it.
void TDBModule::InsertCut()
{
    TDateCreator dates;
    // Set before CutEnd, ForwardEnd and Year are called on the same object further down.
    dates.PermitDate = TDateTime::now();
    // An edit still in progress is dropped here, so its unsaved changes are lost; a caller that
    // needs them must post first.
    if (Cuts->isEditing())
        Cuts->cancel();
    Cuts->append();
    auto set = [this](const char *column, const QVariant &value) { Cuts->setValue(QString::fromLatin1(column), value); };
    set("ID_CUT", NewCutID());
    set("CLOSED", false);
    set("COMPARTMENT", QStringLiteral("1"));
    set("CUT", 1);
    set("STAND", QStringLiteral("1"));
    Cuts->setDateTime(QStringLiteral("CUT_END"), dates.CutEnd());
    set("ID_CUTKIND", 1);
    set("ID_CUTTYPE", 1);
    set("ID_CLEANING", 3);
    set("ID_REGION", ProgramOptions->RegionID());
    set("ID_DISTRICT", ProgramOptions->DistrictID());
    set("ID_FORESTRY", ProgramOptions->ForestryID());
    set("ID_SUBFORESTRY", ProgramOptions->SubForestryID());
    set("ID_ACCOUNTINGTYPE", 1);
    set("FORWARD_DATE_DEF", true);
    Cuts->setDateTime(QStringLiteral("FORWARD_END"), dates.ForwardEnd());
    set("FORWARDED", false);
    set("INSPECTED", false);
    Cuts->setDateTime(QStringLiteral("PERMIT_DATE"), dates.PermitDate);
    set("PERMIT_NUMBER", QStringLiteral("1"));
    set("AREA", 1.0);
    set("AREAHA", true);
    set("AREAUNDER", 0.0);
    set("AMOUNTPIECES", true);
    set("AMOUNTUNDER", 0.0);
    set("ID_USER", QVariant());
    for (const char *volume : {"VOLUMEBIG", "VOLUMEMED", "VOLUMESML", "VOLUMEFIREWOOD", "VOLUMEBRUSH"})
        set(volume, 0.0);
    set("YEAR", dates.Year());
    set("TREES", 0);
}

// Without a pending row this returns quietly, which callers see as success. A failed post leaves
// by exception, before any refresh.
void TDBModule::PostCut()
{
    if (!Cuts->isEditing())
        return;
    Cuts->post(); // a failure leaves the row pending
    // The refreshes use the key reported by the post, not one remembered from before it.
    const qint64 id = Cuts->postedKey();
    // The stored row with its joined names, and the acts that show the site.
    Cuts->refreshRows({id});
    if (MainInspections->isOpen())
        MainInspections->refreshRows(Keys(kActsOfCut, QStringLiteral("ID"), id));
}

void TDBModule::CancelCut()
{
    if (Cuts->isEditing())
        Cuts->cancel();
}

bool TDBModule::CutUsed(int CutID)
{
    return FindsRow(CUT_USED, QStringLiteral("IDCUT"), CutID);
}

void TDBModule::DeleteCleaning(int CutID)
{
    // Runs on MainConnection, the connection DeleteCut opens its transaction on, so the deletion
    // belongs to that transaction.
    QSqlQuery q(MainConnection);
    RunSql(q, DELETE_CLEANING, {{QStringLiteral("ID_CUT"), CutID}});
}

// Returns false when there is no current site, when the site is in use, or when an ordinary error
// occurs; only a row conflict reaches the caller as an exception. A caller therefore cannot tell
// the false cases apart without asking CutUsed itself.
bool TDBModule::DeleteCut()
{
    try {
        if (!Cuts->isOpen() || Cuts->currentRow() < 0)
            return false;
        const int id = Cuts->asInteger(QStringLiteral("ID_CUT"));
        if (CutUsed(id))
            return false;
        // The site's cleaning methods go with it or not at all.
        TTransaction tx(MainConnection, {Cuts});
        // The cleaning rows carry the site's ID_CUT, so they are removed before the site they
        // refer to.
        DeleteCleaning(id);
        Cuts->deleteCurrent();
        tx.commit();
        return true;
    } catch (const TRowConflict &) {
        throw; // the user is told why
    } catch (const std::exception &) {
        return false;
    }
}
