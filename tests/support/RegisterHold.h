#pragma once

#include "db/Engine.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

// Another program that holds the register inside a transaction of its own, so
// a write of the program under test has to wait: the whole file locked, or on
// the server every table it might write. Released by release() or when it goes.
class RegisterHold
{
public:
    explicit RegisterHold(const QString &location)
        : FName(QStringLiteral("holder-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = AddRegisterConnection(location, FName);
        const bool server = IsServerLocation(location);
        FHeld = db.open() && QSqlQuery(db).exec(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN EXCLUSIVE"));
        if (FHeld && server)
            FHeld = QSqlQuery(db).exec(QStringLiteral("LOCK TABLE cuts, cleaning, inspections, violations, users, "
                                                      "userpersons, persons, posts, powers IN ACCESS EXCLUSIVE MODE"));
    }
    ~RegisterHold() { release(); }
    RegisterHold(const RegisterHold &) = delete;
    RegisterHold &operator=(const RegisterHold &) = delete;

    bool isHeld() const { return FHeld; }

    void release()
    {
        if (!QSqlDatabase::contains(FName))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(FName, false);
            if (FHeld)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(FName);
        FHeld = false;
    }

    // The program's connection gives up on a held register after a tenth of
    // a second instead of its usual wait.
    static void waitBriefly(const QSqlDatabase &db)
    {
        QSqlQuery(db).exec(EngineOf(db) == TEngine::Postgres ? QStringLiteral("SET lock_timeout = 100")
                                                              : QStringLiteral("PRAGMA busy_timeout = 100"));
    }

    // How the user is told why the write failed, on each engine: the file's
    // reason is whole; the server's ends with its own text, in its own language.
    static QString reason(const QString &location)
    {
        return IsServerLocation(location) ? QStringLiteral("запись занята другим пользователем (")
                                          : QStringLiteral("база данных занята другой программой (database is locked)");
    }

private:
    QString FName;
    bool FHeld = false;
};
