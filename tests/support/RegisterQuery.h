#pragma once

#include "db/Engine.h"
#include "db/RegisterCopy.h"
#include "db/SqlError.h"

#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariantMap>

#include <stdexcept>

// Runs one statement on the register at a location (a file or a server
// database) over a connection of its own, as a third program would, and
// returns the first column of its first row (invalid when there is none).
inline QVariant RunOnRegister(const QString &location, const QString &sql, const QVariantMap &binds = {})
{
    const QString name = QStringLiteral("third-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVariant result;
    {
        QSqlDatabase db = AddRegisterConnection(location, name);
        if (!db.open())
            throw std::runtime_error(SqlErrorText(db.lastError()).toStdString());
        {
            QSqlQuery q(db);
            RunSql(q, sql, binds);
            if (q.isSelect() && q.next())
                result = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Every table's row count and checksum, read on a connection of its own.
inline QMap<QString, QPair<qint64, QByteArray>> RegisterContents(const QString &location)
{
    const QString name = QStringLiteral("contents-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QMap<QString, QPair<qint64, QByteArray>> tables;
    {
        QSqlDatabase db = AddRegisterConnection(location, name);
        if (!db.open())
            throw std::runtime_error(SqlErrorText(db.lastError()).toStdString());
        for (const QString &table : RegisterCopy::tablesOf(db)) {
            qint64 rows = 0;
            const QByteArray sum = RegisterCopy::checksum(db, table, rows);
            tables.insert(table, {rows, sum});
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return tables;
}
