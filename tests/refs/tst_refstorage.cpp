// Storage of staff, representatives, job titles and powers of attorney on a
// real database file: identifiers, in-use refusals, built-in posts, refreshes.
#include "db/DBMain.h"
#include "foundation/Errors.h"
#include "support/BothEngines.h"
#include "support/MessageRecorder.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <memory>

// Checks the module's add, edit, delete and locate calls by comparing two views of the same data:
// the table, queried directly through FDb, and the module's open lists. Each test gets an empty
// recorder and a new database from init, arranges its rows with SQL and only then calls
// startModule, which also sets the global DBModule. The edit and delete calls work on the current
// row of a list, so the tests open the list and locate the row first. No message may appear in
// these tests; cleanup fails the one that caused any.
class TestRefStorage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> FDb;
    std::unique_ptr<TDBModule> FModule;
    std::unique_ptr<MessageRecorder> FMessages;

    // Two representatives of forest user 1, one staff member, post 18 held by nobody.
    void arrangeBasics()
    {
        FDb->exec(QStringLiteral("INSERT INTO USERS (ID_USER, NAME) VALUES (1, 'Лесопользователь 1'), (2, 'Второй')"));
        // Representative 1 is named by no power and representative 2 by the only one. The deletion
        // rows depend on this difference.
        FDb->exec(QStringLiteral("INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, ID_POST, FAMILY_NAME, NAME, PATRO_NAME) "
                                 "VALUES (1, 1, 17, 'Ковальчук', 'Андрей', 'Викторович'), "
                                 "(2, 1, 16, 'Мельников', 'Сергей', 'Петрович')"));
        FDb->exec(QStringLiteral("INSERT INTO PERSONS (ID_PERSON, ID_FORESTRY, ID_POST, FAMILY_NAME, NAME, PATRO_NAME) "
                                 "VALUES (1, 61, 15, 'Гайдук', 'Василий', 'Иванович'), "
                                 "(2, 61, 1, 'Рымашевский', 'Олег', 'Николаевич')"));
        // The built-in posts already present end at 17, so these two take the next free keys.
        FDb->exec(QStringLiteral("INSERT INTO POSTS (ID_POST, NAME) VALUES (18, 'Лаборант'), (19, 'Вальщик')"));
        FDb->exec(QStringLiteral("INSERT INTO POWERS (ID_POFATTORNEY, ID_USERPERSON, NUMBER, DATE, DATE_END) "
                                 "VALUES (1, 2, '15', '2024-01-10 00:00:00', '2025-01-10 00:00:00')"));
    }

    void startModule()
    {
        // Kept apart from init so that a test can insert or delete rows before the module reads
        // them. DBModule is null until this has run.
        FModule = std::make_unique<TDBModule>(FDb->path());
        DBModule = FModule.get();
    }

    int count(const QString &sql, const QVariantMap &binds = {}) { return FDb->scalar(sql, binds).toInt(); }

private Q_SLOTS:
    void initTestCase_data() { AddEngineRows(); }
    void init()
    {
        FMessages = std::make_unique<MessageRecorder>();
        FDb = std::make_unique<TestDatabase>(false, CurrentEngine());
    }

    void cleanup()
    {
        DBModule = nullptr;
        FModule.reset();
        FDb.reset();
        // Checked after the module is gone, so messages raised while it closes count too. It also
        // shows that the refusals tested here are silent: the caller learns of them from the
        // return value.
        QVERIFY2(FMessages->messages().isEmpty(), qPrintable(FMessages->texts().join(QLatin1Char('|'))));
        FMessages.reset();
    }

    void deleteRefusedWhileInUse_data()
    {
        QTest::addColumn<int>("table");     // the view's table index
        QTest::addColumn<int>("id");        // the row to delete
        QTest::addColumn<QString>("use");   // a statement that makes a use, or empty
        QTest::addColumn<bool>("deleted");

        // The first marker takes a column and the second a key. With ID_DIRECTOR and 1 the
        // statement ends in (ID_INSPECTION, ID_DIRECTOR) VALUES (1, 1).
        const QString act = QStringLiteral("INSERT INTO INSPECTIONS (ID_INSPECTION, %1) VALUES (1, %2)");
        // Each of the five staff columns of an act must block the deletion on its own, so each
        // gets a row.
        for (const char *slot : {"ID_CHAIRMAN", "ID_PERSON2", "ID_PERSON3", "ID_OTHERPERSON", "ID_DIRECTOR"})
            QTest::addRow("staff named as %s", slot) << PersonsId << 1 << act.arg(QLatin1String(slot)).arg(1) << false;
        QTest::newRow("staff named in no act") << PersonsId << 1 << QString() << true;
        // Staff and representatives have separate keys that can be equal. A 1 in the
        // representative column must not protect staff member 1; the row for an act's head checks
        // the reverse.
        QTest::newRow("staff key only as an act's representative")
            << PersonsId << 1 << act.arg(QStringLiteral("ID_USERPERSON")).arg(1) << true;

        // No extra statement is needed: the power from arrangeBasics already names representative
        // 2.
        QTest::newRow("representative with a power, no act") << UserPersonsId << 2 << QString() << false;
        QTest::newRow("representative in an act, no power")
            << UserPersonsId << 1 << act.arg(QStringLiteral("ID_USERPERSON")).arg(1) << false;
        QTest::newRow("representative with neither") << UserPersonsId << 1 << QString() << true;
        QTest::newRow("representative key only as an act's head")
            << UserPersonsId << 1 << act.arg(QStringLiteral("ID_DIRECTOR")).arg(1) << true;

        QTest::newRow("post held by a staff member")
            << PostsID << 18 << QStringLiteral("UPDATE PERSONS SET ID_POST = 18 WHERE ID_PERSON = 2") << false;
        QTest::newRow("post held by a representative")
            << PostsID << 18 << QStringLiteral("UPDATE USERPERSONS SET ID_POST = 18 WHERE ID_USERPERSON = 1") << false;
        QTest::newRow("post held by nobody") << PostsID << 18 << QString() << true;
        // The update takes post 17 away from its only holder, so the refusal can only come from
        // the post being built in.
        QTest::newRow("built-in post 17 held by nobody")
            << PostsID << 17 << QStringLiteral("UPDATE USERPERSONS SET ID_POST = 16") << false;
        // Staff member 2 holds post 1, so the staff are removed first to rule out the in-use
        // refusal.
        QTest::newRow("built-in post 1") << PostsID << 1 << QStringLiteral("DELETE FROM PERSONS") << false;

        QTest::newRow("power named by an act")
            << PowersID << 1 << act.arg(QStringLiteral("ID_POWER")).arg(1) << false;
        QTest::newRow("power named by no act") << PowersID << 1 << QString() << true;
    }

    void deleteRefusedWhileInUse()
    {
        QFETCH(int, table);
        QFETCH(int, id);
        QFETCH(QString, use);
        QFETCH(bool, deleted);

        arrangeBasics();
        if (!use.isEmpty())
            FDb->exec(use);
        startModule();

        // Gathers what differs between the four tables, so that the checks below are written once.
        // The list pointer is borrowed from the module.
        struct Target {
            TDataList *list;
            QString table, key;
            std::function<bool()> remove;
        };
        Target t;
        switch (table) {
        case PersonsId:
            DBModule->OpenPersons();
            t = {DBModule->Persons, "PERSONS", "ID_PERSON", [] { return DBModule->PersonDelete(); }};
            break;
        case UserPersonsId:
            DBModule->OpenUserPersons();
            t = {DBModule->UserPersons, "USERPERSONS", "ID_USERPERSON", [] { return DBModule->UserPersonDelete(); }};
            break;
        case PostsID:
            DBModule->OpenPosts();
            t = {DBModule->Posts, "POSTS", "ID_POST", [] { return DBModule->PostDelete(); }};
            break;
        // Stands for PowersID, the only other table index in the data.
        default:
            DBModule->OpenPowers();
            t = {DBModule->Powers, "POWERS", "ID_POFATTORNEY", [] { return DBModule->PowerDelete(); }};
            break;
        }
        // The delete calls take no key; they act on the current row, which therefore has to be the
        // one under test.
        QVERIFY(t.list->locate(t.key, id));
        const int rowsBefore = t.list->rowCount();

        QCOMPARE(t.remove(), deleted);

        // Table and key names cannot be bound as values, so they are put into the text; the
        // identifier itself is bound.
        const QString left = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ID").arg(t.table, t.key);
        QCOMPARE(count(left, {{"ID", id}}), deleted ? 0 : 1);
        QCOMPARE(t.list->rowCount(), deleted ? rowsBefore - 1 : rowsBefore);
        // The list must have dropped the row exactly when the table did, without being reopened by
        // the test.
        QCOMPARE(t.list->locate(t.key, id), !deleted);
    }

    void builtInPostIsNotEdited()
    {
        startModule();
        DBModule->OpenPosts();
        QVERIFY(DBModule->Posts->locate("ID_POST", SystemPostID));
        TPost post;
        post.Name = QStringLiteral("Переименовано");
        // The edit is ignored without an exception or a message, so only the unchanged name shows
        // that it was refused.
        DBModule->PostEdit(post);
        QCOMPARE(FDb->scalar("SELECT NAME FROM POSTS WHERE ID_POST = 17").toString(),
                 QStringLiteral("Представитель лесопользователя"));
        QCOMPARE(DBModule->Posts->asString("NAME"), QStringLiteral("Представитель лесопользователя"));
    }

    void postInsertTakesNextKey_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("expected");
        // With no rows there is no highest key to continue from, and numbering starts at 1.
        QTest::newRow("empty table") << true << 1;
        QTest::newRow("built-in posts present") << false << 18;
    }

    void postInsertTakesNextKey()
    {
        QFETCH(bool, empty);
        QFETCH(int, expected);
        if (empty)
            FDb->exec("DELETE FROM POSTS");
        startModule();
        DBModule->OpenPosts();
        TPost post;
        DBModule->PostInsert(post);
        // The insert writes the new key back into the caller's object.
        QCOMPARE(post.ID(), expected);
        QCOMPARE(FDb->scalar("SELECT NAME FROM POSTS WHERE ID_POST = :ID", {{"ID", expected}}).toString(),
                 QStringLiteral("Новая должность"));
        QVERIFY(DBModule->Posts->locate("ID_POST", expected));
    }

    // An edited post name reaches the table, but the person lists keep showing
    // the old name: nothing is refreshed.
    void postEditRefreshesNothing()
    {
        arrangeBasics();
        FDb->exec("UPDATE PERSONS SET ID_POST = 18 WHERE ID_PERSON = 1");
        startModule();
        DBModule->OpenPersons();
        DBModule->OpenPosts();
        // The post passed to PostEdit carries only a name, so the row to change is the current
        // one.
        QVERIFY(DBModule->Posts->locate("ID_POST", 18));
        TPost post;
        post.Name = QStringLiteral("Старший лаборант");
        DBModule->PostEdit(post);
        QCOMPARE(FDb->scalar("SELECT NAME FROM POSTS WHERE ID_POST = 18").toString(), post.Name);
        QCOMPARE(DBModule->Posts->asString("NAME"), post.Name);
        QVERIFY(DBModule->Persons->locate("ID_PERSON", 1));
        // PTNAME is the post's name as joined when the staff list was read, hence still the old
        // one.
        QCOMPARE(DBModule->Persons->asString("PTNAME"), QStringLiteral("Лаборант"));
    }

    // A new post re-reads the open person lists, so a post renamed before it
    // shows under its new name in both.
    void postInsertReadsThePersonListsAgain()
    {
        arrangeBasics();
        FDb->exec("UPDATE PERSONS SET ID_POST = 18 WHERE ID_PERSON = 1");
        FDb->exec("UPDATE USERPERSONS SET ID_POST = 18 WHERE ID_USERPERSON = 1");
        startModule();
        DBModule->OpenPersons();
        DBModule->OpenUserPersons();
        DBModule->OpenPosts();
        QVERIFY(DBModule->Posts->locate("ID_POST", 18));
        TPost renamed;
        renamed.Name = QStringLiteral("Старший лаборант");
        // On its own this leaves both person lists with the old name, as postEditRefreshesNothing
        // shows; the insert below brings the new one in.
        DBModule->PostEdit(renamed);
        TPost added;
        DBModule->PostInsert(added);
        QVERIFY(DBModule->Persons->locate("ID_PERSON", 1));
        QCOMPARE(DBModule->Persons->asString("PTNAME"), renamed.Name);
        QVERIFY(DBModule->UserPersons->locate("ID_USERPERSON", 1));
        QCOMPARE(DBModule->UserPersons->asString("PTNAME"), renamed.Name);
    }

    void locateMissingPersonRaisesAndStays()
    {
        arrangeBasics();
        startModule();
        DBModule->OpenPersons();
        QVERIFY(DBModule->Persons->locate("ID_PERSON", 2));
        const int row = DBModule->Persons->currentRow();
        try {
            DBModule->LocatePerson(77);
            // Reached only if LocatePerson returns instead of throwing.
            QFAIL("no error raised");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QStringLiteral("Сотрудник с ID=77 не найден."));
        }
        // A failed search must not move the list, or a following edit or delete would hit another
        // person.
        QCOMPARE(DBModule->Persons->currentRow(), row);
        QVERIFY(DBModule->LocatePerson(1));
        QCOMPARE(DBModule->Persons->asInteger("ID_PERSON"), 1);
    }

    // The new row is written with the next key and shown with its joined post
    // name, so the list was read again and keeps the new row current.
    void personAddWritesAndRefreshes()
    {
        arrangeBasics();
        // The gap after key 2 tells the numbering rules apart: the next key is the highest plus
        // one, 41, and not the number of rows plus one, 4.
        FDb->exec("INSERT INTO PERSONS (ID_PERSON, ID_FORESTRY, ID_POST) VALUES (40, 61, 1)");
        startModule();
        DBModule->OpenPersons();
        TPerson person;
        person.SetDef();
        DBModule->PersonAdd(person);
        QCOMPARE(person.ID(), 41);
        QCOMPARE(count("SELECT COUNT(*) FROM PERSONS WHERE ID_PERSON = 41 AND ID_FORESTRY = 55 AND ID_POST = 15 "
                       "AND FAMILY_NAME = 'Иванов' AND NAME = 'Иван' AND PATRO_NAME = 'Иванович'"),
                 1);
        QCOMPARE(DBModule->Persons->asInteger("ID_PERSON"), 41);
        QCOMPARE(DBModule->Persons->asString("PTNAME"), QStringLiteral("Лесничий"));
        QCOMPARE(DBModule->Persons->asString("FNAME"), QStringLiteral("ГЛХУ «Воложинский лесхоз»"));

        // Reads the current row back into an empty object, which covers the way from the list to
        // the value as well.
        TPerson read;
        DBModule->PersonValue(read);
        QCOMPARE(read.ID(), 41);
        QCOMPARE(read.CompanyID(), 55);
        QCOMPARE(read.PostID(), 15);
        QCOMPARE(read.FamilyName, QStringLiteral("Иванов"));
    }

    // An empty name is stored as empty text, not NULL: the power dialog joins
    // the three names, and a NULL would blank the representative's full name.
    void emptyNamesStoredAsText()
    {
        startModule();
        DBModule->OpenUserPersons();
        TUserPerson person;
        person.FamilyName = QStringLiteral("Жук");
        DBModule->UserPersonAdd(person);
        // In SQL joining text with NULL gives NULL. The two trailing blanks are the separators
        // around two empty names, and the query needs no condition because the table holds one
        // row.
        QCOMPARE(FDb->scalar("SELECT FAMILY_NAME || ' ' || NAME || ' ' || PATRO_NAME FROM USERPERSONS").toString(),
                 QStringLiteral("Жук  "));
    }

    void userPersonEditRefreshesOpenPowers()
    {
        arrangeBasics();
        startModule();
        DBModule->OpenUserPersons();
        DBModule->OpenPowers();
        // The only power names representative 2, and its row shows his family name. Both lists are
        // open before the edit, so they can go stale.
        QCOMPARE(DBModule->Powers->asString("FAMILY_NAME"), QStringLiteral("Мельников"));
        QVERIFY(DBModule->UserPersons->locate("ID_USERPERSON", 2));
        TUserPerson person;
        // The object is filled from the current row first, so the edit below changes the name and
        // the user and keeps the rest.
        DBModule->UserPersonValue(person);
        QCOMPARE(person.CompanyID(), 1);
        QCOMPARE(person.PostID(), 16);
        person.FamilyName = QStringLiteral("Мельник");
        person.SetCompanyID(2);
        DBModule->UserPersonEdit(person);
        QCOMPARE(count("SELECT COUNT(*) FROM USERPERSONS WHERE ID_USERPERSON = 2 AND ID_USER = 2 "
                       "AND FAMILY_NAME = 'Мельник'"),
                 1);
        QCOMPARE(DBModule->UserPersons->asString("UNAME"), QStringLiteral("Второй"));
        QCOMPARE(DBModule->Powers->asString("FAMILY_NAME"), QStringLiteral("Мельник"));
        // In the powers list NAME is that of the forest user, so it follows the representative's
        // move from user 1 to user 2.
        QCOMPARE(DBModule->Powers->asString("NAME"), QStringLiteral("Второй"));
    }

    void powerRoundTrip()
    {
        arrangeBasics();
        startModule();
        DBModule->OpenPowers();
        TPower power;
        power.UserPerson().SetID(1);
        power.Number = QStringLiteral("7/Д");
        power.Date = TDateTime::encode(2024, 3, 1, 10, 30);
        // Without a time the value is midnight, stored as 00:00:00, while the issue date keeps its
        // 10:30.
        power.DateEnd = TDateTime::encode(2025, 2, 28);
        DBModule->PowerAdd(power);
        QCOMPARE(power.ID(), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM POWERS WHERE ID_POFATTORNEY = 2 AND ID_USERPERSON = 1 AND NUMBER = '7/Д' "
                       "AND DATE = '2024-03-01 10:30:00' AND DATE_END = '2025-02-28 00:00:00'"),
                 1);
        QCOMPARE(DBModule->Powers->asString("FAMILY_NAME"), QStringLiteral("Ковальчук"));

        TPower read;
        // A marker text: PowerValue sets the representative's key only and must leave the name in
        // the object as it was.
        read.UserPerson().FamilyName = QStringLiteral("не трогать");
        DBModule->PowerValue(read);
        QCOMPARE(read.ID(), 2);
        QCOMPARE(read.UserPerson().ID(), 1);
        QCOMPARE(read.UserPerson().FamilyName, QStringLiteral("не трогать"));
        QCOMPARE(read.Number, power.Number);
        QCOMPARE(read.Date, power.Date);
        QCOMPARE(read.DateEnd, power.DateEnd);
        // One power from arrangeBasics and the one added here.
        QCOMPARE(DBModule->PowersCount(), 2);
    }
};

QTEST_MAIN(TestRefStorage)
#include "tst_refstorage.moc"
