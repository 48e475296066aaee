#include "Transaction.h"

#include "db/Engine.h"
#include "db/SqlError.h"
#include "db/BackgroundLoad.h"
#include "db/DataList.h"
#include "db/History.h"
#include "foundation/Errors.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {
std::atomic<int> savepointCounter{0};

// Open guards per connection: on the server only the outermost begins a
// transaction, the inner ones are savepoints within it.
QHash<QString, int> &depths()
{
    static QHash<QString, int> open;
    return open;
}
} // namespace

TTransaction::TTransaction(const QSqlDatabase &db, const QList<TDataList *> &lists)
    : FGate(std::make_unique<TWriteGate>()), FConnection(db.connectionName()), FName(QStringLiteral("glademark_%1").arg(++savepointCounter))
{
    for (TDataList *l : lists)
        touch(l);
    FOuter = EngineOf(db) == TEngine::Postgres && depths().value(FConnection) == 0;
    // The history's tag of this transaction's entries, drawn before anything begins
    // (it writes only the connection's own temporary table).
    if (depths().value(FConnection) == 0)
        History::NewTransaction(db);
    exec(FOuter ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT ") + FName);
    ++depths()[FConnection];
}

TTransaction::~TTransaction()
{
    if (FDone)
        return;
    --depths()[FConnection];
    try {
        if (FOuter) {
            exec(QStringLiteral("ROLLBACK"));
        } else {
            exec(QStringLiteral("ROLLBACK TO ") + FName);
            exec(QStringLiteral("RELEASE ") + FName);
        }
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
    exec(FOuter ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + FName);
    FDone = true;
    --depths()[FConnection];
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
