// After every kind of reference write, each open list shows exactly what a
// full re-read of its statement shows, though only the written rows were read.
#include "db/DBMain.h"
#include "support/MessageRecorder.h"
#include "support/TestDatabase.h"

#include <QtTest>

// Each data row performs one write through TDBModule on a register of its own, then compares seven
// open lists with a second reading of their SQL. The init and cleanup slots run around every data
// row, so no write sees the traces of an earlier one. The branches mostly act on the current row
// of a list, so what a list stands on before the write decides what is written. Both sides of a
// comparison become maps by key: a missing, extra or stale row fails, a different order does not.
class TestRowRefresh : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> FDb;
    std::unique_ptr<TDBModule> FModule;
    std::unique_ptr<MessageRecorder> FMessages;

    // Rows by key, each as its cells' text: the order of a list is the
    // grid's business, its contents are the point here.
    static QMap<qint64, QStringList> contents(const TDataList &list)
    {
        // The first column must hold a unique key, because insert replaces an earlier row with the
        // same one.
        QMap<qint64, QStringList> rows;
        for (int r = 0; r < list.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list.columnCount(); ++c)
                cells << list.value(r, c).toString();
            rows.insert(list.value(r, 0).toLongLong(), cells);
        }
        return rows;
    }

    // Runs the list's own SQL again on the same connection, so the fresh list holds what the
    // database has now. A failed QVERIFY2 leaves only this helper: the caller goes on to the next
    // list, and the name tells which one differed.
    void compareWithFullRead(TDataList *list, const char *name)
    {
        TDataList fresh(FModule->MainConnection);
        fresh.setSql(list->sql());
        fresh.open();
        const auto got = contents(*list);
        const auto want = contents(fresh);
        QVERIFY2(got == want, name);
    }

private Q_SLOTS:
    void init()
    {
        FMessages = std::make_unique<MessageRecorder>();
        FDb = std::make_unique<TestDatabase>(true);
        FModule = std::make_unique<TDBModule>(FDb->path());
        DBModule = FModule.get();
        FModule->OpenUsers();
        FModule->OpenUserPersons();
        FModule->OpenPersons();
        FModule->OpenPosts();
        FModule->OpenPowers();
    }

    void cleanup()
    {
        // The global pointer is cleared before its module goes, and the module goes before the
        // database it has open.
        DBModule = nullptr;
        FModule.reset();
        FDb.reset();
        FMessages.reset();
    }

    void writesRefreshWhatTheyChanged_data()
    {
        // The row's name is also its value and must match a branch of the test letter for letter;
        // a new name needs a branch there.
        QTest::addColumn<QString>("write");
        for (const char *w : {"rename forest user", "add forest user", "delete forest user", "add staff member",
                              "edit staff member", "delete staff member", "edit representative",
                              "add representative", "add power", "edit power", "delete power", "add post"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }

    void writesRefreshWhatTheyChanged()
    {
        QFETCH(QString, write);
        TDBModule &m = *FModule;
        if (write == "rename forest user") {
            // The record carries no key, so the list is first moved to the user of the current
            // felling site: a name that another table refers to.
            QVERIFY(m.Users->locate("ID_USER", m.Cuts->value("ID_USER")));
            TUser u;
            u.Name = QStringLiteral("ООО «Новое имя»");
            m.UserEdit(u);
        } else if (write == "add forest user") {
            TUser u;
            u.Name = QStringLiteral("ИП Новиков");
            m.UserAdd(u);
        } else if (write == "delete forest user") {
            TUser u;
            u.Name = QStringLiteral("ИП Временный");
            m.UserAdd(u);
            QVERIFY(m.UserDelete());
        } else if (write == "add staff member" || write == "edit staff member" || write == "delete staff member") {
            TPerson p;
            p.SetCompanyID(m.Persons->asInteger("ID_FORESTRY"));
            p.SetPostID(15);
            p.FamilyName = QStringLiteral("Новиков");
            if (write == "edit staff member") {
                // The dialog's record may carry another key than the row it edits.
                m.Persons->last();
                p.SetID(1);
                // Were the last row itself number 1, the record's key and the row's would agree
                // and the case would prove nothing.
                QVERIFY(m.Persons->asInteger("ID_PERSON") != 1);
                m.PersonEdit(p);
            } else {
                m.PersonAdd(p);
            }
            // A deletion took the adding branch above, so it has a person of its own to remove.
            if (write == "delete staff member")
                QVERIFY(m.PersonDelete());
        } else if (write == "edit representative" || write == "add representative") {
            TUserPerson p;
            p.SetCompanyID(m.UserPersons->asInteger("ID_USER"));
            p.SetPostID(16);
            p.FamilyName = QStringLiteral("Белов");
            if (write == "add representative")
                m.UserPersonAdd(p);
            else
                m.UserPersonEdit(p);
        } else if (write == "add power" || write == "edit power" || write == "delete power") {
            TPower p;
            p.UserPerson().SetID(m.UserPersons->asInteger("ID_USERPERSON"));
            p.Number = QStringLiteral("77-Д");
            p.Date = TDateTime::encode(2024, 1, 1);
            p.DateEnd = TDateTime::encode(2024, 12, 31);
            // Deleting also begins with PowerAdd.
            if (write == "edit power")
                m.PowerEdit(p);
            else
                m.PowerAdd(p);
            if (write == "delete power")
                QVERIFY(m.PowerDelete());
        } else if (write == "add post") {
            TPost p;
            p.Name = QStringLiteral("Инженер");
            m.PostInsert(p);
        }
        // A message raised during opening or writing fails the row before any list is compared.
        QVERIFY(FMessages->messages().isEmpty());
        // All seven lists are compared after every write, not just the written one, since a change
        // can show in lists that refer to the row.
        compareWithFullRead(m.Users, "Users");
        compareWithFullRead(m.UserPersons, "UserPersons");
        compareWithFullRead(m.Persons, "Persons");
        compareWithFullRead(m.Posts, "Posts");
        compareWithFullRead(m.Powers, "Powers");
        compareWithFullRead(m.Cuts, "Cuts");
        compareWithFullRead(m.MainInspections, "MainInspections");
    }
};

QTEST_MAIN(TestRowRefresh)
#include "tst_rowrefresh.moc"
