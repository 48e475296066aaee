#include "Transaction.h"

#include "db/SqlError.h"
#include "db/BackgroundLoad.h"
#include "db/DataList.h"
#include "foundation/Errors.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {
std::atomic<int> savepointCounter{0};
}

TTransaction::TTransaction(const QSqlDatabase &db, const QList<TDataList *> &lists)
    : FGate(std::make_unique<TWriteGate>()), FConnection(db.connectionName()), FName(QStringLiteral("glademark_%1").arg(++savepointCounter))
{
    for (TDataList *l : lists)
        touch(l);
    exec(QStringLiteral("SAVEPOINT ") + FName);
}

TTransaction::~TTransaction()
{
    if (FDone)
        return;
    try {
        exec(QStringLiteral("ROLLBACK TO ") + FName);
        exec(QStringLiteral("RELEASE ") + FName);
    } catch (const std::exception &e) {
        qWarning("rollback failed: %s", e.what());
    }
    for (const QPointer<TDataList> &l : std::as_const(FLists)) {
        if (!l)
            continue;
        try {
            l->refresh();
        } catch (const std::exception &e) {
            // A list that cannot be read now keeps the rows it showed before the writes.
            qWarning("re-read after rollback failed: %s", e.what());
        }
    }
}

void TTransaction::touch(TDataList *list)
{
    if (list && !FLists.contains(list))
        FLists << list;
}

void TTransaction::commit()
{
    if (FDone)
        return;
    exec(QStringLiteral("RELEASE ") + FName);
    FDone = true;
}

void TTransaction::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(FConnection, false));
    if (!q.exec(sql)) {
        const QSqlError e = q.lastError();
        throw AppError(SqlErrorText(e));
    }
}

TPendingScope::~TPendingScope()
{
    if (FList && FList->isEditing())
        FList->cancel();
}
