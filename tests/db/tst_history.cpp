// The change history: every write of a register row leaves its entry in the
// same transaction, on a file and on the server alike; deleted acts and sites
// come back from it.
#include "db/BackupFolder.h"
#include "db/DBMain.h"
#include "db/DatabaseCreator.h"
#include "db/Engine.h"
#include "db/History.h"
#include "db/RegisterCopy.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "foundation/BasicTypes.h"
#include "foundation/Errors.h"
#include "support/MessageRecorder.h"
#include "support/PgServer.h"
#include "support/RegisterQuery.h"
#include "support/RegisterRows.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// The login that entries must carry when the register is a file. On a server the tests expect the
// database's own current_user instead.
const QString kLogin = QStringLiteral("inspector-7");


// A stored value as the entry should hold it.
bool sameValue(const QJsonValue &json, const QVariant &value)
{
    // Null is tested before the type, because a null QString variant still reports the QString
    // type. A column missing from the entry gives an undefined JSON value, which is neither null,
    // string nor double, so it matches nothing here.
    if (value.isNull())
        return json.isNull();
    if (value.typeId() == QMetaType::QString)
        return json.isString() && json.toString() == value.toString();
    // qFuzzyCompare is unreliable when one side is zero, so both are shifted by one: a stored 0
    // against 0 compares 1.0 with 1.0, and 0 against 1 compares 1.0 with 2.0 and fails.
    return json.isDouble() && qFuzzyCompare(json.toDouble() + 1.0, value.toDouble() + 1.0);
}

// Text of a JSON value for failure messages. The value is wrapped in an array because
// QJsonDocument holds an array or an object, not a bare value; 2.5 prints as [2.5].
QString describe(const QJsonValue &json)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact));
}

} // namespace

// Runs each test on a fresh register, once as a file and once as a server database. init() builds
// the rows, opens the program's module on them and leaves their place in FLocation. Tests then
// write through the module's connection with write(), or from outside it with RunOnRegister, and
// compare the entries and the register's contents with what they were. A test that needs another
// register releases the module, changes FLocation and opens the module again.
class TestHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void initTestCase_data();
    void init();
    void cleanup();

    void eachWriteLeavesItsEntry_data();
    void eachWriteLeavesItsEntry();
    void writeWhoseEntryFailsIsNotMade_data();
    void writeWhoseEntryFailsIsNotMade();
    void rollbackLeavesNoEntry();
    void copiesAndOtherProgramsWrites();
    void upgradeKeepsEveryRow();
    void upgradeWithoutCopyRefusesWrites();
    void deletedActComesBackWhole();
    void deletedSiteComesBackWithItsCleaning();
    void restoreRefused_data();
    void restoreRefused();
    void oldEntriesDropped();

private:
    // Follows FLocation as it is now, so a test that moves to another register must set FLocation
    // before asking.
    bool onServer() const { return IsServerLocation(FLocation); }
    // Goes by the register's location and not through MainConnection, so a write made this way
    // stands for another program's.
    QVariant scalar(const QString &sql, const QVariantMap &binds = {}) { return RunOnRegister(FLocation, sql, binds); }
    // A statement on the program's own connection, recorded as the program's writes are.
    void write(const QString &sql, const QVariantMap &binds = {})
    {
        QSqlQuery q(FModule->MainConnection);
        RunSql(q, ForEngine(FModule->MainConnection, sql), binds);
    }
    int entryCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM HISTORY")).toInt(); }
    // The tests rely on the order of this list: the newest entry comes first, so first() and [0]
    // are the latest write of the row.
    QList<History::Entry> entries(const QString &table, qint64 key)
    {
        return History::EntriesOf(FModule->MainConnection, table, key);
    }
    QString location(const QString &file);
    // The new module is built before the assignment releases an old one, so tests that reopen call
    // FModule.reset() first to avoid having two at once.
    void openModule() { FModule = std::make_unique<TDBModule>(FLocation); }
    // Makes every new history entry fail, as a full disk or a refusing server would.
    void breakHistory();

    std::unique_ptr<TestDatabase> FDb;
    std::unique_ptr<MessageRecorder> FMessages;
    std::unique_ptr<TDBModule> FModule;
    QString FLocation;
    // Keys of the site, the act and its violations that init() inserted; the tests delete and
    // restore these rows.
    int FSite = 0;
    int FAct = 0;
    QList<int> FViolations;
};

void TestHistory::initTestCase()
{
    // Set before any module is opened, so that the entries of a file register have a known login
    // whoever runs the tests.
    qputenv("USER", kLogin.toUtf8());
}

// Global data: each test function runs once per row here, multiplied by its own rows. The nine
// rows of eachWriteLeavesItsEntry thus make eighteen runs.
void TestHistory::initTestCase_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

// Gives the place of the register under test: the file itself, or a new server database filled
// from it. Each call on the server makes another database, so tests do not see each other's rows.
QString TestHistory::location(const QString &file)
{
    QFETCH_GLOBAL(bool, server);
    if (!server)
        return file;
    // Thrown and not checked with QVERIFY, which would return from this helper alone, and it
    // cannot do that in a function returning a value. init() turns the exception into a failure.
    if (!PgServer::instance().isRunning())
        throw std::runtime_error(PgServer::instance().error().toStdString());
    const QString db = PgServer::instance().newDatabase();
    RegisterCopy::copy(file, db);
    return db;
}

// The rows are inserted before the module opens and, for the server, before the copy. The history
// therefore starts empty, and the tests count entries from zero.
void TestHistory::init()
{
    FDb = std::make_unique<TestDatabase>();
    RegisterRows rows(*FDb);
    rows.insert(QStringLiteral("USERS"), {{"ID_USER", 1}, {"NAME", "ООО Лес"}});
    rows.insert(QStringLiteral("USERS"), {{"ID_USER", 2}, {"NAME", "ЧУП Бор"}});
    rows.insert(QStringLiteral("USERPERSONS"), {{"ID_USERPERSON", 1}, {"ID_USER", 1}, {"FAMILY_NAME", "Орлов"}});
    // The site starts marked as inspected; deleting its act clears the mark, and restoring the act
    // has to set it again.
    FSite = rows.site({{"INSPECTED", 1}});
    FAct = rows.act(FSite, {{"VOLUMEBIG_CUT", 98.5}, {"ID_USER", 1}});
    FViolations = {rows.violation(FAct, 1), rows.violation(FAct, 2, {{"NOTICE", "Недоруб"}}), rows.violation(FAct, 3)};
    try {
        FLocation = location(FDb->path());
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // The recorder must exist before the module opens, or messages shown during opening would be
    // missed by the check below.
    FMessages = std::make_unique<MessageRecorder>();
    openModule();
    QVERIFY2(FMessages->messages().isEmpty(), qPrintable(FMessages->texts().join(QLatin1Char('\n'))));
}

void TestHistory::cleanup()
{
    // The reverse of the order in init(): the module goes first, while the recorder and the
    // database it was opened on still exist.
    FModule.reset();
    FMessages.reset();
    FDb.reset();
    // The hook is static and outlives the test, while the one set in upgradeKeepsEveryRow refers
    // to that test's local variables. Left in place, it would be called later with dangling
    // references.
    TDBModule::BeforeUpgrade = nullptr;
}

// Puts a trigger on the history table itself that raises an error before an entry is stored. Both
// engines raise the same text, which the rename test then looks for in the message shown to the
// user.
void TestHistory::breakHistory()
{
    if (onServer()) {
        // PostgreSQL triggers call a function, so the function has to be created before the
        // trigger that names it.
        RunOnRegister(FLocation, QStringLiteral("CREATE FUNCTION history_full() RETURNS trigger LANGUAGE plpgsql AS "
                                                "$f$ BEGIN RAISE EXCEPTION 'журнал переполнен'; END $f$"));
        RunOnRegister(FLocation, QStringLiteral("CREATE TRIGGER history_full BEFORE INSERT ON history FOR EACH ROW "
                                                "EXECUTE FUNCTION history_full()"));
    } else {
        RunOnRegister(FLocation, QStringLiteral("CREATE TRIGGER HISTORY_FULL BEFORE INSERT ON HISTORY "
                                                "BEGIN SELECT RAISE(ABORT, 'журнал переполнен'); END"));
    }
}

// Each row gives a table, the values of a new record without its key, and one column with the
// value it is changed to. Together they cover reals, integers, texts, dates, reference keys and
// nulls in both directions.
void TestHistory::eachWriteLeavesItsEntry_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("made");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("changed");

    QTest::newRow("felling site: a real")
        << "CUTS" << QVariantMap{{"COMPARTMENT", "5"}, {"AREA", 2.5}, {"PERMIT_DATE", "2024-02-01 00:00:00"}, {"ID_USER", 1}}
        << "AREA" << QVariant(3.75);
    QTest::newRow("cleaning method: an integer")
        << "CLEANING" << QVariantMap{{"ID_CUT", 1}, {"ID_CLEANINGTYPE", 1}, {"OPERATION", 0}} << "OPERATION" << QVariant(1);
    QTest::newRow("act: a volume")
        << "INSPECTIONS" << QVariantMap{{"ID_CUT", 1}, {"DATE", "2024-05-10 00:00:00"}, {"VOLUMEBIG_CUT", 98.5}}
        << "VOLUMEBIG_CUT" << QVariant(101.25);
    QTest::newRow("violation: a text")
        << "VIOLATIONS" << QVariantMap{{"ID_INSPECTION", 1}, {"ID_VIOLATIONTYPE", 1}, {"VOLUME", 1.0}, {"NOTICE", "x"}}
        << "NOTICE" << QVariant("Рубка сверх лесорубочного билета");
    QTest::newRow("forest user: renamed") << "USERS" << QVariantMap{{"NAME", "ООО Лес"}} << "NAME" << QVariant("ООО Лесхоз");
    QTest::newRow("representative")
        << "USERPERSONS" << QVariantMap{{"ID_USER", 1}, {"FAMILY_NAME", "Иванов"}, {"NAME", "Иван"}} << "FAMILY_NAME"
        << QVariant("Петров");
    // DATE_END is not among the values inserted, so its old value is null and the change entry
    // should hold [null, "2025-01-10 00:00:00"].
    QTest::newRow("power of attorney: an empty date set")
        << "POWERS" << QVariantMap{{"ID_USERPERSON", 1}, {"NUMBER", "T-1"}, {"DATE", "2024-01-10 00:00:00"}}
        << "DATE_END" << QVariant("2025-01-10 00:00:00");
    QTest::newRow("staff: a reference key") << "PERSONS" << QVariantMap{{"ID_POST", 1}, {"FAMILY_NAME", "Сидоров"}}
                                            << "ID_POST" << QVariant(2);
    // A null of type QString, not an empty text: the change entry should hold null as the new
    // value.
    QTest::newRow("job title: emptied") << "POSTS" << QVariantMap{{"NAME", "Лесничий-2"}} << "NAME"
                                        << QVariant(QMetaType(QMetaType::QString));
}

// Takes one record through insert, an update that changes nothing, a real update and a delete,
// checking the newest entry after each. Three entries are expected in all.
void TestHistory::eachWriteLeavesItsEntry()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, made);
    QFETCH(QString, column);
    QFETCH(QVariant, changed);
    // The key column differs by table, so its name is asked of the history code, and the same name
    // then serves the insert, the update and the delete.
    const QString key = History::KeyOf(table);
    const qint64 id = 901;
    QVariantMap row = made;
    row.insert(key, id);
    // The server is asked who is connected, as the login there is the database's and not the USER
    // variable.
    const QString expectedLogin = onServer() ? scalar(QStringLiteral("SELECT current_user")).toString() : kLogin;
    // A failed QCOMPARE inside a lambda returns from the lambda alone: the failure is recorded,
    // but the test goes on to its next step.
    auto checkWho = [&](const History::Entry &e) {
        QCOMPARE(e.login, expectedLogin);
        QCOMPARE(e.computer, History::CurrentComputer());
        QCOMPARE(e.table, table);
        QCOMPARE(e.key, id);
        QVERIFY(QDateTime::fromString(e.stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    };
    // Checks just the columns the test set; columns left to their defaults are covered by the
    // count of values after the insert.
    auto checkWholeRow = [&](const QJsonObject &values, const QVariantMap &expected) {
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(sameValue(values.value(it.key()), it.value()),
                     qPrintable(it.key() + QLatin1String(": ") + describe(values.value(it.key()))));
    };
    const int before = entryCount();

    QStringList marks;
    // The map hands out its keys in sorted order each time, so the placeholders line up with the
    // column list built from the same keys.
    for (const QString &c : row.keys())
        marks << QLatin1Char(':') + c;
    write(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
          row);
    QList<History::Entry> list = entries(table, id);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].kind, int(History::Made));
    checkWho(list[0]);
    checkWholeRow(list[0].values, row);
    // The entry must hold a value for every column of the table, including those the INSERT did
    // not name; otherwise a deleted row could not be rebuilt whole.
    QCOMPARE(list[0].values.size(), FModule->MainConnection.record(CatalogName(FModule->MainConnection, table)).count());

    const QString update = QStringLiteral("UPDATE %1 SET %2 = :V WHERE %3 = :K").arg(table, column, key);
    const QVariant old = row.value(column);
    write(update, {{"V", old}, {"K", id}}); // stores what is there: no change, no entry
    QCOMPARE(entries(table, id).size(), 1);
    write(update, {{"V", changed}, {"K", id}});
    list = entries(table, id);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].kind, int(History::Changed));
    checkWho(list[0]);
    // A change lists the altered column alone, as a pair of old and new value: for the felling
    // site, AREA holds [2.5, 3.75].
    QCOMPARE(list[0].values.keys(), QStringList{column});
    const QJsonArray pair = list[0].values.value(column).toArray();
    QCOMPARE(pair.size(), 2);
    QVERIFY2(sameValue(pair[0], old), qPrintable(describe(pair[0])));
    QVERIFY2(sameValue(pair[1], changed), qPrintable(describe(pair[1])));

    write(QStringLiteral("DELETE FROM %1 WHERE %2 = :K").arg(table, key), {{"K", id}});
    list = entries(table, id);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].kind, int(History::Deleted));
    checkWho(list[0]);
    // The expected row takes the updated value, since the delete entry has to show the row as it
    // last stood, not as it was inserted.
    row.insert(column, changed);
    checkWholeRow(list[0].values, row); // the last row, with its change
    // Three for the insert, the change and the delete; the update that stored the same value adds
    // none.
    QCOMPARE(entryCount(), before + 3);
}

void TestHistory::writeWhoseEntryFailsIsNotMade_data()
{
    QTest::addColumn<bool>("deleteAct");
    QTest::newRow("forest user renamed") << false;
    QTest::newRow("act deleted with its violations") << true;
}

// Breaks the history and then tries a write through the program's own methods: the write must be
// reported as failed, and the register must be as before.
void TestHistory::writeWhoseEntryFailsIsNotMade()
{
    QFETCH(bool, deleteAct);
    const auto contents = RegisterContents(FLocation);
    breakHistory();
    if (deleteAct) {
        // DeleteAct takes no key and works on the current row of the list, so the act has to be
        // located first.
        QVERIFY(FModule->MainInspections->locate(QStringLiteral("ID_INSPECTION"), FAct));
        // Deleting an act touches several tables. The comparison at the end shows that a failure
        // part way leaves the violations and the site's mark as they were.
        QVERIFY(!FModule->DeleteAct());
    } else {
        FModule->OpenUsers();
        QVERIFY(FModule->Users->locate(QStringLiteral("ID_USER"), 1));
        try {
            TUser user;
            user.SetID(1);
            user.Name = QStringLiteral("ООО Лесхоз");
            FModule->UserEdit(user);
            // Reached when UserEdit does not throw, which would mean the rename went through
            // without its entry.
            QFAIL("the rename was reported as stored");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("журнал переполнен")), qPrintable(e.message()));
        }
    }
    QCOMPARE(RegisterContents(FLocation), contents); // the rows, and no entry
}

// The transaction is left without commit(), so the end of the block rolls it back, and the entries
// must vanish with the rows they describe.
void TestHistory::rollbackLeavesNoEntry()
{
    {
        TTransaction tx(FModule->MainConnection);
        write(QStringLiteral("UPDATE USERS SET NAME = 'ООО Лесхоз' WHERE ID_USER = 1"));
        write(QStringLiteral("DELETE FROM VIOLATIONS WHERE ID_INSPECTION = :A"), {{"A", FAct}});
        QCOMPARE(entries(QStringLiteral("USERS"), 1).size(), 1); // written within the transaction
    }
    // Counts the whole table, so it also covers the entries of the deleted violations.
    QCOMPARE(entryCount(), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM USERS WHERE ID_USER = 1")).toString(), QStringLiteral("ООО Лес"));
}

// On a file, only a program that records writes them (an earlier release
// writes unrecorded); the server records every writer. A copy is no write.
void TestHistory::copiesAndOtherProgramsWrites()
{
    QCOMPARE(entryCount(), 0); // rows made before, and copied to the server
    RunOnRegister(FLocation, QStringLiteral("UPDATE USERS SET NAME = 'ЧУП Бор-2' WHERE ID_USER = 2"));
    QCOMPARE(entryCount(), onServer() ? 1 : 0);
    write(QStringLiteral("UPDATE USERS SET NAME = 'ЧУП Бор-3' WHERE ID_USER = 2"));
    // On the server both updates are recorded; on a file just the second, made through the
    // module's connection.
    QCOMPARE(entries(QStringLiteral("USERS"), 2).size(), onServer() ? 2 : 1);

    // Copied on with its entries, the register goes on numbering them.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("copy.db"));
    RegisterCopy::copy(FLocation, file);
    QCOMPARE(RegisterContents(file).value(QStringLiteral("HISTORY")), RegisterContents(FLocation).value(QStringLiteral("HISTORY")));
    if (onServer()) {
        const QString again = PgServer::instance().newDatabase();
        // A second server database filled from the file, entries included. If numbering did not go
        // on after the copied ones, the next entry's key would collide with theirs.
        RegisterCopy::copy(file, again);
        QCOMPARE(RunOnRegister(again, QStringLiteral("SELECT COUNT(*) FROM HISTORY")).toInt(), 2);
        // No module has opened this database, so the third entry shows that the server does the
        // recording by itself.
        RunOnRegister(again, QStringLiteral("DELETE FROM POSTS WHERE ID_POST = 1"));
        QCOMPARE(RunOnRegister(again, QStringLiteral("SELECT COUNT(*) FROM HISTORY")).toInt(), 3);
    }
}

// Opens a register of version 1 and checks that the upgrade adds the history and changes nothing
// else, keeps a copy of a file beforehand, and happens once.
void TestHistory::upgradeKeepsEveryRow()
{
    // The module from init() is open on another register and has to be released before FLocation
    // changes.
    FModule.reset();
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("release1.db"));
    DatabaseCreator::create(old, true, 1);
    FLocation = location(old);
    const auto contents = RegisterContents(FLocation);
    QVERIFY(!contents.contains(QStringLiteral("HISTORY")));
    // Lists each schema object with its SQL, in name order so that two lists can be compared. The
    // inner block destroys the query and the connection object before removeDatabase, which
    // requires that nothing still uses the connection.
    const auto schemaOf = [](const QString &file) {
        QStringList rows;
        const QString name = QStringLiteral("schema-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase db = AddRegisterConnection(file, name);
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"));
            while (q.next())
                rows << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ')
                            + q.value(2).toString();
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    };
    const QStringList schema = onServer() ? QStringList() : schemaOf(old);
    QStringList kept;
    // Stands in for the program's own hook. The fixed time, 1 December 2026 at 09:00, makes the
    // copy's file name predictable, and kept counts the calls.
    TDBModule::BeforeUpgrade = [&](const QString &file) {
        kept << TBackupFolder(dir.filePath(QStringLiteral("Backup"))).KeepBeforeUpgrade(file, QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    };

    openModule();
    QVERIFY2(FMessages->messages().isEmpty(), qPrintable(FMessages->texts().join(QLatin1Char('\n'))));
    QCOMPARE(FModule->DBVersion(), QString::number(History::Version));
    auto now = RegisterContents(FLocation);
    // take() removes the history from the map as it checks that it is empty, leaving just the
    // tables that version 1 had for the next comparison.
    QCOMPARE(now.take(QStringLiteral("HISTORY")).first, 0);
    QCOMPARE(now, contents);
    if (!onServer()) {
        QCOMPARE(kept, QStringList{dir.filePath(QStringLiteral("Backup/Glademark-before-upgrade-2026-12-01-090000.db"))});
        QCOMPARE(RegisterContents(kept[0]), contents);
        // The copy still has version 1, so it was taken before the upgrade touched the file.
        QCOMPARE(RunOnRegister(kept[0], QStringLiteral("PRAGMA user_version")).toInt(), 1);
        // What the earlier release reads is as it was, and the file carries no trigger it would run.
        QStringList after = schemaOf(old);
        // The filter looks at the SQL text too, so a stored trigger that writes to HISTORY would
        // also match and raise the count above three.
        QCOMPARE(after.filter(QStringLiteral("HISTORY")).size(), 3); // the table and its two indexes
        for (const QString &line : after.filter(QStringLiteral("HISTORY")))
            after.removeOne(line);
        QCOMPARE(after, schema);
        QVERIFY(RunOnRegister(old, QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok"));
        RunOnRegister(old, QStringLiteral("UPDATE USERS SET NAME = NAME || '!'")); // an earlier release writing
    } else {
        QVERIFY(kept.isEmpty()); // the server's copies are its administrator's
    }
    write(QStringLiteral("UPDATE CUTS SET STAND = '99' WHERE ID_CUT = 1"));
    QCOMPARE(entries(QStringLiteral("CUTS"), 1).size(), 1);

    FModule.reset();
    openModule(); // upgraded once
    // Opening the upgraded register again must not call the hook: the file run still has its
    // single copy.
    QCOMPARE(kept.size(), onServer() ? 0 : 1);
}

// When the copy before the upgrade fails, the module still opens, but the register stays at
// version 1, the user is told why, and writes are refused.
void TestHistory::upgradeWithoutCopyRefusesWrites()
{
    if (onServer())
        QSKIP("the server's copies are its administrator's");
    FModule.reset();
    QTemporaryDir dir;
    FLocation = dir.filePath(QStringLiteral("release1.db"));
    DatabaseCreator::create(FLocation, true, 1);
    const auto contents = RegisterContents(FLocation);
    // The hook reports failure by throwing; its text has to reach the user in the message.
    TDBModule::BeforeUpgrade = [](const QString &) { throw AppError(QStringLiteral("нет места для копии")); };
    openModule();
    QCOMPARE(FMessages->titles(), QStringList{QStringLiteral("Ошибка базы данных")});
    QVERIFY(FMessages->texts().first().contains(QStringLiteral("нет места для копии")));
    QCOMPARE(FModule->DBVersion(), QStringLiteral("1"));
    QVERIFY_THROWS_EXCEPTION(AppError, write(QStringLiteral("UPDATE CUTS SET STAND = '99' WHERE ID_CUT = 1")));
    QCOMPARE(RegisterContents(FLocation), contents);
}

// Deletes an act and restores it from its entry: the violations deleted with it return, one
// deleted earlier does not.
void TestHistory::deletedActComesBackWhole()
{
    // One violation was deleted in a save of its own: it stays deleted.
    {
        TTransaction tx(FModule->MainConnection);
        write(QStringLiteral("DELETE FROM VIOLATIONS WHERE ID_VIOLATION = :V"), {{"V", FViolations[2]}});
        tx.commit();
    }
    // Taken after the separate deletion, so the expected state has two violations, not three.
    const auto contents = RegisterContents(FLocation);
    QVERIFY(FModule->MainInspections->locate(QStringLiteral("ID_INSPECTION"), FAct));
    QVERIFY(FModule->DeleteAct());
    // Deleting the act has cleared the site's mark set in init(). That is why CUTS is compared
    // after the restore as well as the act and its violations.
    QCOMPARE(scalar(QStringLiteral("SELECT INSPECTED FROM CUTS WHERE ID_CUT = :C"), {{"C", FSite}}).toInt(), 0);
    const History::Entry deleted = entries(QStringLiteral("INSPECTIONS"), FAct).first();
    QCOMPARE(deleted.kind, int(History::Deleted));
    QVERIFY(History::CanRestore(deleted));

    History::Restore(FModule->MainConnection, deleted.id);
    auto now = RegisterContents(FLocation);
    for (const QString &table : {QStringLiteral("INSPECTIONS"), QStringLiteral("VIOLATIONS"), QStringLiteral("CUTS")})
        QVERIFY2(now.value(table) == contents.value(table), qPrintable(table));
    QCOMPARE(entries(QStringLiteral("INSPECTIONS"), FAct).first().kind, int(History::Made)); // the restore is recorded
}

// The same for a site: its two cleaning rows go with it and must return with their own keys, 70
// and 71.
void TestHistory::deletedSiteComesBackWithItsCleaning()
{
    // The references are taken from site 1, so the new row points to records that exist.
    write(QStringLiteral("INSERT INTO CUTS (ID_CUT, YEAR, ID_REGION, ID_DISTRICT, ID_FORESTRY, ID_SUBFORESTRY, "
                         "COMPARTMENT, ID_USER, ID_CUTKIND, ID_CUTTYPE, ID_ACCOUNTINGTYPE, ID_CLEANING, AREA) "
                         "SELECT 50, YEAR, ID_REGION, ID_DISTRICT, ID_FORESTRY, ID_SUBFORESTRY, '8', 2, ID_CUTKIND, "
                         "ID_CUTTYPE, ID_ACCOUNTINGTYPE, ID_CLEANING, 1.5 FROM CUTS WHERE ID_CUT = 1"));
    write(QStringLiteral("INSERT INTO CLEANING (ID_CLEANING, ID_CUT, ID_CLEANINGTYPE, OPERATION) VALUES (70, 50, 1, 0)"));
    write(QStringLiteral("INSERT INTO CLEANING (ID_CLEANING, ID_CUT, ID_CLEANINGTYPE, OPERATION) VALUES (71, 50, 2, 1)"));
    // The site was inserted by plain SQL, past the open list, which has to be reread before locate
    // can find key 50.
    FModule->Cuts->refresh();
    const auto contents = RegisterContents(FLocation);
    QVERIFY(FModule->Cuts->locate(QStringLiteral("ID_CUT"), 50));
    QVERIFY(FModule->DeleteCut());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CLEANING WHERE ID_CUT = 50")).toInt(), 0);

    History::Restore(FModule->MainConnection, entries(QStringLiteral("CUTS"), 50).first().id);
    auto now = RegisterContents(FLocation);
    QCOMPARE(now.value(QStringLiteral("CUTS")), contents.value(QStringLiteral("CUTS")));
    QCOMPARE(now.value(QStringLiteral("CLEANING")), contents.value(QStringLiteral("CLEANING")));
}

// Each row gives a statement run between the deletion and the restore, and the exact message that
// must refuse the restore.
void TestHistory::restoreRefused_data()
{
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("message");
    QTest::newRow("site gone") << "DELETE FROM CUTS WHERE ID_CUT = 1"
                               << "Акт освидетельствования не может быть восстановлен: его лесосека удалена.";
    QTest::newRow("forest user gone") << "DELETE FROM USERS WHERE ID_USER = 1"
                                      << "Акт освидетельствования не может быть восстановлен: его лесопользователь удален.";
    // The new act takes key 1, the key of the deleted one; restoring over it would mean two rows
    // with one key.
    QTest::newRow("key given out again")
        << "INSERT INTO INSPECTIONS (ID_INSPECTION, ID_CUT) VALUES (1, 1)"
        << "Акт освидетельствования не может быть восстановлен: в базе данных уже есть акт с тем же ключом записи (1).";
}

void TestHistory::restoreRefused()
{
    QFETCH(QString, after);
    QFETCH(QString, message);
    // The statements and one message name key 1 outright, so the test first makes sure that init()
    // gave out those keys.
    QCOMPARE(FSite, 1);
    QCOMPARE(FAct, 1);
    QVERIFY(FModule->MainInspections->locate(QStringLiteral("ID_INSPECTION"), FAct));
    QVERIFY(FModule->DeleteAct());
    // Noted before the next statement runs: when that statement reuses the key, its own entry
    // becomes the newest, and first() would no longer be the deletion.
    const qint64 deletedEntry = entries(QStringLiteral("INSPECTIONS"), FAct).first().id;
    write(after);
    // Taken after the obstacle is in place: a refused restore must leave both the rows and the
    // history exactly so.
    const auto contents = RegisterContents(FLocation);
    try {
        History::Restore(FModule->MainConnection, deletedEntry);
        QFAIL("restored");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(RegisterContents(FLocation), contents);
}

// Drops entries before a given moment. The bound itself is kept: of the three stamps, the first
// two go and the one at midnight on 1 January 2025 stays.
void TestHistory::oldEntriesDropped()
{
    for (const QString &stamp : {QStringLiteral("2023-05-01 10:00:00"), QStringLiteral("2024-12-31 23:59:59"),
                                 QStringLiteral("2025-01-01 00:00:00")})
        write(QStringLiteral("INSERT INTO HISTORY (STAMP, LOGIN, COMPUTER, TABLE_NAME, ROW_KEY, KIND, VALUES_JSON) "
                             "VALUES (:S, 'a', 'b', 'USERS', 1, 2, '{}')"),
              {{"S", stamp}});
    QCOMPARE(History::DropOlderThan(FModule->MainConnection, QStringLiteral("2025-01-01 00:00:00")), 2);
    QCOMPARE(History::DropOlderThan(FModule->MainConnection, QStringLiteral("2025-01-01 00:00:00")), 0);
    // The entry that was kept, and the one that records the cleaning.
    QCOMPARE(entryCount(), 2);
    // A cleaning is recorded under the history table's own name with key 0, as a deletion holding
    // the number of entries dropped and the bound.
    const QList<History::Entry> cleaning = entries(QStringLiteral("HISTORY"), 0);
    QCOMPARE(cleaning.size(), 1); // the second cleaning dropped nothing and says nothing
    QCOMPARE(cleaning[0].kind, int(History::Deleted));
    QCOMPARE(cleaning[0].values.value(QStringLiteral("COUNT")).toInt(), 2);
    QCOMPARE(cleaning[0].values.value(QStringLiteral("BEFORE")).toString(), QStringLiteral("2025-01-01 00:00:00"));
    QCOMPARE(cleaning[0].login, onServer() ? scalar(QStringLiteral("SELECT current_user")).toString() : kLogin);
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
