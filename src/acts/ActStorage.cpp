// Storage of inspection acts: the main data module's operations that start a
// new act and delete an act with its violations.
#include "db/SqlError.h"
#include "db/DBMain.h"
#include "db/SqlScripts.h"
#include "db/Transaction.h"
#include "foundation/Errors.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kViolationKeys =
    QStringLiteral("SELECT ID_VIOLATION FROM VIOLATIONS WHERE ID_INSPECTION=:ID_INSPECTION");
const QString kClearInspected = QStringLiteral("UPDATE CUTS SET INSPECTED = 0 WHERE ID_CUT = :ID_CUT");

void Exec(const QSqlDatabase &db, const QString &sql, const QString &param, const QVariant &value)
{
    QSqlQuery q(db);
    RunSql(q, sql, {{param, value}});
}

} // namespace

void TDBModule::InsertAct(int CutID)
{
    if (CutID < 0)
        throw AppError(QStringLiteral("Попытка создать акт с несуществующей лесосекой."));
    Acts->append(); // drops an unsaved act first
    try {
        const TDateTime now = TDateTime::now();
        Acts->setValue(QStringLiteral("ID_INSPECTION"), NewActID());
        Acts->setValue(QStringLiteral("ID_CUT"), CutID);
        Acts->setDateTime(QStringLiteral("DATE"), now);
        Acts->setDateTime(QStringLiteral("NOTIFICATION_DATE"), now);
        Acts->setValue(QStringLiteral("ID_NOTIFICATION"), 1);
        Acts->setValue(QStringLiteral("ID_INSPECTIONTYPE"), 1);
        for (const char *column : {"AREA_CUT", "AMOUNTUNDER_CUT", "TREES", "AREAUNDER_CUT", "VOLUMEBIG_CUT",
                                   "VOLUMEMED_CUT", "VOLUMESML_CUT", "VOLUMEFIREWOOD_CUT", "VOLUMEBRUSH_CUT",
                                   "VOLUMEBIG_NF", "VOLUMEMED_NF", "VOLUMESML_NF", "VOLUMEFIREWOOD_NF",
                                   "VOLUMEBRUSH_NF"})
            Acts->setValue(QString::fromLatin1(column), 0);
        Acts->setValue(QStringLiteral("USER_CLAIM"), QStringLiteral("Нет"));
        Acts->setValue(QStringLiteral("OTHER_CLAIM"), QStringLiteral("Нет"));
        Acts->setValue(QStringLiteral("ANNEXES"), QStringLiteral("1.Справка о количестве заготовленой деловой древесины."));
        Acts->setValue(QStringLiteral("DECISION"), QStringLiteral("Акт утвердить."));
    } catch (...) {
        // A half-filled act must not wait to be stored by the next save.
        Acts->cancel();
        throw;
    }
}

void TDBModule::DeleteViolations(int ActID)
{
    Exec(MainConnection, DELETE_VIOLATIONS, QStringLiteral("ID_INSPECTION"), ActID);
}

bool TDBModule::DeleteAct()
{
    if (!MainInspections->isOpen() || MainInspections->currentRow() < 0)
        return false;
    // The acts view shows only its grid's columns; the act's own row is in Acts.
    const int actID = MainInspections->asInteger(QStringLiteral("ID_INSPECTION"));
    QList<qint64> violations;
    int cutID = 0;
    bool cutCleared = false;
    try {
        const int row = Acts->rowOfKey(actID);
        if (row < 0)
            return false;
        cutID = Acts->value(row, Acts->fieldIndex(QStringLiteral("ID_CUT"))).toInt();
        violations = Keys(kViolationKeys, QStringLiteral("ID_INSPECTION"), actID);

        // Violations, the act and the site's flag go together or not at all.
        TTransaction tx(MainConnection, {Acts});
        DeleteViolations(actID);
        Acts->setCurrentRow(row);
        Acts->deleteCurrent();
        if (Keys(CUT_USED, QStringLiteral("IDCUT"), cutID).isEmpty()) {
            Exec(MainConnection, kClearInspected, QStringLiteral("ID_CUT"), cutID);
            cutCleared = true;
        }
        tx.commit();
    } catch (const TRowConflict &) {
        // Another program changed or deleted the act: the view shows what it holds now.
        MainInspections->refreshRows({actID});
        throw;
    } catch (const std::exception &) {
        return false;
    }
    // The lists show what is stored now; a failure to re-read is no failure of the delete.
    try {
        MainInspections->refreshRows({actID});
        if (cutCleared)
            Cuts->refreshRows({cutID});
        Violations->refreshRows(violations);
    } catch (const std::exception &e) {
        qWarning("re-read after deleting an act failed: %s", e.what());
    }
    return true;
}
