#pragma once

#include <QSqlDatabase>
#include <QString>

// The two engines a register lives on: a SQLite file (the default, one
// machine or a shared folder) or a PostgreSQL database (several
// workstations). The program's statements are written once, in the common
// part of both dialects; what differs is decided here.
enum class TEngine { Sqlite, Postgres };

TEngine EngineOf(const QSqlDatabase &db);

// A register's location: a file path, or "postgres:" and libpq's
// "key=value" words (host, port, dbname, user, sslmode). The password is
// never part of it: libpq takes it from ~/.pgpass (or PGPASSFILE).
bool IsServerLocation(const QString &location);
inline const QString ServerPrefix = QStringLiteral("postgres:");

// Adds a connection named `name` for the location (not yet opened): the file
// read-write and never created, or the server database.
QSqlDatabase AddRegisterConnection(const QString &location, const QString &name);

// The statement as the connection's engine reads it: names written in
// brackets ([POSTS], as SQLite allows) lose them on the server.
QString ForEngine(const QSqlDatabase &db, const QString &sql);
QString ForEngine(const class QSqlDriver *driver, const QString &sql);

// A table or column name as a quoted identifier: as written on SQLite, folded
// to lower case on the server, where the tables were made with unquoted names.
QString QuotedName(const QSqlDatabase &db, const QString &name);

// A table's name as the driver looks it up (record(), primaryIndex()): the
// server's catalogue holds it in lower case.
QString CatalogName(const QSqlDatabase &db, const QString &name);

// The comparison that holds for two NULLs as well.
QString SameValueOp(const QSqlDatabase &db);
