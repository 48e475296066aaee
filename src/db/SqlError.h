#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

class QSqlError;
class QSqlQuery;
struct sqlite3;

// What a user is told of an engine failure: the common ones (a file held by
// another program, no right to write, a full disk, a key already taken)
// explained in Russian with the engine's own words in parentheses; any other
// failure in the engine's words alone.
QString EngineErrorText(int code, const QString &engineText);
QString SqlErrorText(const QSqlError &e);
// The same for the server's SQLSTATE code (denied rights, a lost connection, a lock).
QString ServerErrorText(const QString &state, const QString &text);
QString SqliteErrorText(sqlite3 *db);

// One way to run a statement: prepares, binds every named value, executes, and
// raises AppError with SqlErrorText on any failure.
void RunSql(QSqlQuery &q, const QString &sql, const QVariantMap &binds = {});
// The same with positional '?' values, in order.
void RunPositional(QSqlQuery &q, const QString &sql, const QVariantList &values);
// Executes an already prepared and bound query, raising as RunSql does.
void ExecSql(QSqlQuery &q);

// Waits on a file that another program holds, up to timeoutMs (one value for
// every connection of the window's thread), calling the wait hook once when a
// wait begins, so the window can show that it is busy.
void InstallBusyWait(sqlite3 *db, int timeoutMs);
void SetDatabaseWaitHook(std::function<void()> hook);
