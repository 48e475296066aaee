// A write that fails leaves nothing behind: no pending row that a later click
// stores, and lists that show what is stored. On real files: a table that
// lacks a column, a lock held by another connection, a read-only file.
#include "db/DBMain.h"
#include "foundation/Errors.h"
#include "support/MessageRecorder.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <unistd.h>

class TestFailedWrites : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> FDb;
    std::unique_ptr<TDBModule> FModule;
    std::unique_ptr<MessageRecorder> FMessages;

    void startModule()
    {
        FModule = std::make_unique<TDBModule>(FDb->path());
        DBModule = FModule.get();
        // A lock is reported after a short wait rather than the default five seconds.
        QSqlQuery(FModule->MainConnection).exec(QStringLiteral("PRAGMA busy_timeout = 200"));
    }

    int count(const QString &sql) const { return FDb->scalar(sql).toInt(); }

    // The user renames the first forest user, is told it failed, then clicks around.
    void renameFailsThenClickAround(const std::function<void()> &release)
    {
        FModule->OpenUsers();
        TDataList *users = FModule->Users;
        QVERIFY(users->locate(QStringLiteral("ID_USER"), 1));
        TUser renamed;
        renamed.Name = QStringLiteral("Переименован");
        QVERIFY_THROWS_EXCEPTION(AppError, FModule->UserEdit(renamed));
        QVERIFY(!users->isEditing());
        QCOMPARE(users->asString(QStringLiteral("NAME")), QStringLiteral("ООО Лес")); // "Удалить" names what is stored
        release();
        users->setCurrentRow(1); // a click on another row
        users->setCurrentRow(0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE NAME='Переименован'")), 0);
        QCOMPARE(users->asString(QStringLiteral("NAME")), QStringLiteral("ООО Лес"));
    }

private Q_SLOTS:
    void init()
    {
        FMessages = std::make_unique<MessageRecorder>();
        FDb = std::make_unique<TestDatabase>();
        FDb->exec(QStringLiteral("INSERT INTO USERS (ID_USER, NAME) VALUES (1, 'ООО Лес'), (2, 'ЧУП Бор')"));
    }

    void cleanup()
    {
        DBModule = nullptr;
        FModule.reset();
        if (FDb)
            QFile::setPermissions(FDb->path(), QFile::ReadOwner | QFile::WriteOwner);
        FDb.reset();
        FMessages.reset();
    }

    void staffRowOfTableWithoutColumnIsNeverWritten()
    {
        FDb->exec(QStringLiteral("ALTER TABLE PERSONS DROP COLUMN PATRO_NAME"));
        startModule();
        FModule->OpenPersons();
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM PERSONS"));
        TPerson person;
        person.FamilyName = QStringLiteral("Новиков");
        person.Name = QStringLiteral("Иван");
        person.PatroName = QStringLiteral("Петрович");
        QVERIFY_THROWS_EXCEPTION(AppError, FModule->PersonAdd(person));
        QVERIFY(!FModule->Persons->isEditing());
        FModule->Persons->setCurrentRow(1);
        FModule->Persons->setCurrentRow(0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PERSONS")), before);
        QCOMPARE(FModule->Persons->rowCount(), before);
    }

    void renameUnderLockIsNotStoredLater()
    {
        startModule();
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(FDb->path());
        QVERIFY(other.open());
        {
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
            renameFailsThenClickAround([&] { QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK"))); });
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    void renameInReadOnlyFileIsRefused()
    {
        QVERIFY(QFile::setPermissions(FDb->path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        startModule();
        // The superuser writes through file permissions; the engine's own
        // read-only switch stands in for them then.
        if (geteuid() == 0)
            QVERIFY(QSqlQuery(FModule->MainConnection).exec(QStringLiteral("PRAGMA query_only = ON")));
        renameFailsThenClickAround([] {});
        // Every later click moves freely and stays silent.
        QCOMPARE(FModule->Users->currentRow(), 0);
        QVERIFY(FMessages->messages().isEmpty());
    }
};

QTEST_MAIN(TestFailedWrites)
#include "tst_failedwrites.moc"
