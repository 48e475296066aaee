#pragma once

#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The change history of the register: every insert, change and delete of a
// row of the tables below leaves one row in HISTORY, written by a trigger in
// the same statement, so a write whose entry cannot be stored is not made and
// a rolled-back write leaves nothing.
//
// On a file the triggers are TEMP triggers of each connection that writes
// (made by Attach): the file itself carries no trigger, so an earlier release
// of the program opens and writes it as before (its writes simply go
// unrecorded). On the server they are the database's own, made with the table.
class QSqlQuery;
class QSqlRecord;

namespace History {

// The register version that has the history.
inline constexpr int Version = 2;

enum Kind { Made = 1, Changed = 2, Deleted = 3 };

// "создание", "изменение", "удаление".
QString KindText(int kind);

// The recorded tables, each with its key column.
struct Table {
    QString name;
    QString key;
};
const QList<Table> &Tables();
QString KeyOf(const QString &table);

// The register's version (PRAGMA user_version, or the server's GLADEMARK_VERSION).
int VersionOf(const QSqlDatabase &db);
// True for a register (a database with the program's tables) of an earlier version.
bool NeedsUpgrade(const QSqlDatabase &db);
// Adds the history to a register of an earlier version in one transaction and
// sets its version; a register already upgraded is left alone.
void Upgrade(QSqlDatabase &db);

// The server's HISTORY table (the file's is in sql/history.sql), its trigger
// function and the triggers. Installing replaces triggers already there.
void CreateServerTable(QSqlDatabase &db);
void InstallServerTriggers(QSqlDatabase &db);
void DropServerTriggers(QSqlDatabase &db);
// After rows were copied in with their keys: new entries number on from the largest.
void SyncServerSequence(QSqlDatabase &db);

// Makes this connection record its writes as `login` on `computer`: on a file
// the TEMP triggers and the one-row table they read the names from; on the
// server the computer's name for the session (the server knows its user).
void Attach(QSqlDatabase &db, const QString &login, const QString &computer);
// A file connection stops recording (the triggers go); for measurements.
void Detach(QSqlDatabase &db);
// A new outermost transaction on the connection: its entries get a tag of
// their own, so the rows deleted with an act can be told apart later.
void NewTransaction(const QSqlDatabase &db);

// Who is working here: the system's login name and the computer's name.
QString CurrentLogin();
QString CurrentComputer();

// Drops the entries stamped before `before` (ISO text) and records that it
// did, as an entry of its own. Returns the number of entries dropped.
int DropOlderThan(QSqlDatabase &db, const QString &before);

// One entry as stored.
struct Entry {
    qint64 id = 0;
    QString stamp;
    QString login;
    QString computer;
    QString table;
    qint64 key = 0;
    int kind = 0;
    QJsonObject values;
};
// The entry of a query's current row (or a record) whose first eight columns are ID_HISTORY,
// STAMP, LOGIN, COMPUTER, TABLE_NAME, ROW_KEY, KIND and VALUES_JSON.
Entry EntryFrom(const QSqlQuery &q);
Entry EntryFrom(const QSqlRecord &r);
// The entries of one row, newest first.
QList<Entry> EntriesOf(const QSqlDatabase &db, const QString &table, qint64 key);
Entry EntryById(const QSqlDatabase &db, qint64 id);

// Whether an entry is a delete that "Восстановить" can bring back.
bool CanRestore(const Entry &entry);
// Writes a deleted act (with the violations deleted with it, and its site's
// inspected flag) or a deleted felling site (with its cleaning methods) back
// with its key, in one transaction. Raises AppError with the reason when it
// cannot: the site or the forest user is gone, or the key is taken again.
void Restore(QSqlDatabase &db, qint64 entryId);

} // namespace History
