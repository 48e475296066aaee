#pragma once

#include "db/Engine.h"
#include "db/SqlError.h"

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
