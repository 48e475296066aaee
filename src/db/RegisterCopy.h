#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Copies a whole register from one location to another (a SQLite file or a
// server database, see Engine.h), in one transaction on the receiving side:
// the tables are made first where the receiver has none, every row of every
// table is copied with its keys, and before the transaction is kept the row
// count and a checksum of every table are compared with the source's. A copy
// that does not match is undone; a new file is then removed.
class RegisterCopy
{
public:
    struct Report {
        QStringList tables;
        qint64 rows = 0;
    };

    static Report copy(const QString &from, const QString &to);

    // A checksum of every row of a table in key order, each value with its
    // kind (NULL, integer, real to 17 digits, text): two tables with the same
    // checksum hold the same rows and values.
    static QByteArray checksum(const QSqlDatabase &db, const QString &table, qint64 &rows);

    // The program's tables on the server: the file's schema, with 64-bit
    // integers and double-precision reals so that every value copies exactly,
    // and the register's version in a table of its own.
    static void createServerSchema(QSqlDatabase &db, int version);

    // The statements of one of the schema scripts as the server takes them.
    static QStringList serverStatements(const QString &scriptName);

    // The tables a register holds (upper case, without the engine's own).
    static QStringList tablesOf(const QSqlDatabase &db);
};
