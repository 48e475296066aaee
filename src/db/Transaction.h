#pragma once

#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class TDataList;

// Writes that belong together: begun on construction, kept only by commit().
// Leaving the scope without commit() (an exception, an early return) undoes
// every write since the start and re-reads the lists that took part, so no
// list shows a row that is not stored. Guards nest (savepoints).
//
//     TTransaction tx(db, {Cuts, Cleaning});
//     ...writes...
//     tx.commit();
class TTransaction
{
public:
    explicit TTransaction(const QSqlDatabase &db, const QList<TDataList *> &lists = {});
    ~TTransaction();
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;

    // A list whose rows the writes change; re-read on a rollback.
    void touch(TDataList *list);
    // Raises AppError when the engine refuses; the guard then still rolls back.
    void commit();

private:
    void exec(const QString &sql);

    std::unique_ptr<class TWriteGate> FGate; // no background read holds the write up
    QString FConnection;
    QString FName;
    QList<QPointer<TDataList>> FLists;
    bool FDone = false;
    bool FOuter = false; // began the server's transaction
};

// Drops a list's pending row on the way out of a storage operation that did
// not store it, so a failed write never lingers to be stored by a later one.
class TPendingScope
{
public:
    explicit TPendingScope(TDataList *list) : FList(list) {}
    ~TPendingScope();
    TPendingScope(const TPendingScope &) = delete;
    TPendingScope &operator=(const TPendingScope &) = delete;

private:
    QPointer<TDataList> FList;
};
