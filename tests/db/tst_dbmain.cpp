/*
 * Runs the database module against throwaway SQLite files and checks how its lists open, reload,
 * hand out new numbers and report failures. A test usually builds a TestDatabase, alters it
 * through db.exec without the module's knowledge, then asks the module what it now shows. Where
 * messages matter, a MessageRecorder is created before the module, because the constructor itself
 * may report errors. Background starts deliver their rows through the event loop, so those tests
 * spin it with QTRY_ macros, or call something that waits, before they read a list.
 */
#include "db/History.h"
#include "db/BackgroundLoad.h"
#include "db/DBMain.h"
#include "db/SqlError.h"
#include "db/SqliteHandle.h"
#include "db/Transaction.h"
#include "foundation/Errors.h"
#include "support/MessageRecorder.h"
#include "support/RegisterRows.h"
#include "support/TestDatabase.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTest>

namespace {

// COMPARTMENT starts as '1', and aListThatCannotBeReadAgainKeepsItsRows compares with that literal
// after a refused reload, so a new value here has to be changed there too.
void addCut(const TestDatabase &db, int id)
{
    // No forest user on an empty register; the place is what the tests read back.
    RegisterRows(db).site({{"ID_CUT", id}, {"ID_USER", QVariant()}, {"COMPARTMENT", "1"}, {"STAND", "2"}});
}

} // namespace

// Qt Test calls the private slots by itself; a slot ending in _data fills the table whose rows the
// slot of the same name then fetches one by one. No state is kept in members: each slot sets up
// its own database and module, so the slots don't depend on their order.
class TestDBMain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsOnEmptyDatabase();
    void newIds_data();
    void newIds();
    void updateTableKeepsRow();
    void updateTableFallsBackToFirstRow();
    void updateTableLeavesClosedListsAlone();
    void isTableEmpty();
    void startWithoutInspectionsTable();
    void startOnMissingFile();
    void versionAndCompress();
    void backgroundStartMatchesForeground();
    void writeDuringBackgroundStart();
    void backgroundStartWithoutInspectionsTable();
    void backgroundStartFailsAsTheForegroundDoes_data();
    void backgroundStartFailsAsTheForegroundDoes();
    void firstRowsShowWhileTheListIsRead();
    void engineFailuresAreExplained_data();
    void engineFailuresAreExplained();
    void aListThatCannotBeReadAgainKeepsItsRows();
};

// Construction opens just the three base lists. Violations and the reference lists stay closed
// until something opens them, which is why other tests call OpenUsers or OpenPosts first.
void TestDBMain::startsOnEmptyDatabase()
{
    TestDatabase db;
    MessageRecorder messages;
    TDBModule module(db.path());
    QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
    QVERIFY(module.MainInspections->isOpen());
    QVERIFY(module.Cuts->isOpen());
    QVERIFY(module.Acts->isOpen());
    QVERIFY(!module.Violations->isOpen());
    for (TDataList *l : {module.Users, module.UserPersons, module.Persons, module.Posts, module.Powers})
        QVERIFY(!l->isOpen());
}

void TestDBMain::newIds_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty table") << QList<int>{} << 1;
    QTest::newRow("gaps below the largest") << QList<int>{1, 2, 7} << 8;
}

// A new number is the largest key plus one, not the first free one: keys 1, 2 and 7 give 8, not 3.
// Only CUTS gets rows here, so the other three counters must start at 1 in both data rows.
void TestDBMain::newIds()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, expected);
    TestDatabase db;
    for (int k : keys)
        addCut(db, k);
    TDBModule module(db.path());
    QCOMPARE(module.NewCutID(), expected);
    QCOMPARE(module.NewActID(), 1);
    QCOMPARE(module.NewViolationID(), 1);
    QCOMPARE(module.NewCleaningID(), 1);
}

void TestDBMain::updateTableKeepsRow()
{
    TestDatabase db;
    for (int k : {1, 2, 3})
        addCut(db, k);
    TDBModule module(db.path());
    // Stands on the middle row on purpose: a reload that simply went back to the first row would
    // then fail the key check below.
    QVERIFY(module.Cuts->locate(QStringLiteral("ID_CUT"), 2));
    db.exec(QStringLiteral("UPDATE CUTS SET COMPARTMENT='77' WHERE ID_CUT=2"));
    addCut(db, 4);
    // The reload has to bring in both outside changes, the edited row and the added one (3 + 1 = 4
    // rows), while finding the current row again by its key.
    module.UpdateTable(CutsId);
    QCOMPARE(module.Cuts->rowCount(), 4);
    QCOMPARE(module.Cuts->asInteger(QStringLiteral("ID_CUT")), 2);
    QCOMPARE(module.Cuts->asString(QStringLiteral("COMPARTMENT")), QStringLiteral("77"));
}

void TestDBMain::updateTableFallsBackToFirstRow()
{
    TestDatabase db;
    for (int k : {1, 2, 3})
        addCut(db, k);
    TDBModule module(db.path());
    QVERIFY(module.Cuts->locate(QStringLiteral("ID_CUT"), 3));
    // Removes the very row the list stands on, so the reload has no key to return to and must land
    // on index 0 with two rows left.
    db.exec(QStringLiteral("DELETE FROM CUTS WHERE ID_CUT=3"));
    module.UpdateTable(CutsId);
    QCOMPARE(module.Cuts->currentRow(), 0);
    QCOMPARE(module.Cuts->rowCount(), 2);
}

void TestDBMain::updateTableLeavesClosedListsAlone()
{
    TestDatabase db;
    db.exec(QStringLiteral("INSERT INTO USERS (ID_USER, NAME) VALUES (1, 'ООО Лес')"));
    TDBModule module(db.path());
    // Reloading a closed list must not open it: callers may ask for a refresh without knowing
    // whether the list is in use.
    module.UpdateTable(UsersId);
    QVERIFY(!module.Users->isOpen());
    module.UpdateTable(7); // an unknown index does nothing
    module.UpdateTable(-1);
    module.OpenUsers();
    module.OpenUsers(); // already open: nothing
    QCOMPARE(module.Users->rowCount(), 1);
    // Added after the list was opened, so it shows up only if UpdateTable really reads an open
    // list again.
    db.exec(QStringLiteral("INSERT INTO USERS (ID_USER, NAME) VALUES (2, 'ЧУП Бор')"));
    module.UpdateTable(UsersId);
    QCOMPARE(module.Users->rowCount(), 2);
    module.CloseUsers();
    QVERIFY(!module.Users->isOpen());
}

void TestDBMain::isTableEmpty()
{
    TestDatabase db;
    addCut(db, 1);
    TDBModule module(db.path());
    // Acts is open with no rows and Cuts is open with one, so these two lines cover the answer for
    // open lists; the next one covers a closed list.
    QVERIFY(module.IsTableEmpty(ActsId));
    QVERIFY(!module.IsTableEmpty(CutsId));
    QVERIFY(module.IsTableEmpty(PostsID)); // not open counts as empty
    module.OpenPosts();
    // The test adds no posts itself, so this relies on a fresh TestDatabase already holding some.
    QVERIFY(!module.IsTableEmpty(PostsID));
    try {
        // Unlike UpdateTable, which ignores an unknown index, this call must throw. QFAIL leaves
        // the test if it doesn't, and the text is compared letter for letter, including its
        // spelling of the method name.
        module.IsTableEmpty(7);
        QFAIL("no error for index 7");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QStringLiteral("Неизвестный индекс таблицы в IsTabelEmpty"));
    }
}

void TestDBMain::startWithoutInspectionsTable()
{
    TestDatabase db;
    // Dropped before the module starts, so the failure happens inside the constructor. One message
    // is expected although three lists end up closed.
    db.exec(QStringLiteral("DROP TABLE INSPECTIONS"));
    MessageRecorder messages;
    TDBModule module(db.path());
    QCOMPARE(messages.titles(), QStringList{QStringLiteral("Ошибка открытия базовых таблиц")});
    QVERIFY(messages.texts().first().contains(QStringLiteral("INSPECTIONS")));
    QCOMPARE(messages.messages().first().kind, MsgKind::Error);
    QVERIFY(!module.MainInspections->isOpen());
    QVERIFY(!module.Cuts->isOpen());
    QVERIFY(!module.Acts->isOpen());
    QVERIFY(module.IsTableEmpty(ActsId));
}

void TestDBMain::startOnMissingFile()
{
    QTemporaryDir dir;
    // The DB folder doesn't exist either, so the connection itself fails. Two messages must come
    // in this order: first the failed connection, then the lists that could not be opened.
    const QString path = dir.filePath(QStringLiteral("DB/Glademark.db"));
    MessageRecorder messages;
    {
        TDBModule module(path);
        QCOMPARE(messages.titles(), (QStringList{QStringLiteral("Ошибка подключения к базе данных"),
                                                 QStringLiteral("Ошибка открытия базовых таблиц")}));
        QVERIFY(!messages.texts().first().isEmpty());
        QVERIFY(!module.MainInspections->isOpen());
        QVERIFY(!module.Cuts->isOpen());
        QVERIFY(!module.Acts->isOpen());
        QVERIFY(module.IsTableEmpty(CutsId));
    }
    // Checked once the module is gone, so anything it might have created while opening or closing
    // would be on disk by now. A wrong path must leave neither an empty database nor a new folder
    // behind.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("DB"))));
}

void TestDBMain::versionAndCompress()
{
    TestDatabase db;
    {
        TDBModule module(db.path());
        QCOMPARE(module.DBVersion(), QString::number(History::Version));
        QVERIFY(module.CompressDB());
    }
    // A file whose version was never set reads "0".
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    {
        // The connection object lives in its own block because Qt wants no QSqlDatabase copy left
        // when removeDatabase is called. Creating a table makes SQLite write a real file instead
        // of leaving an empty one.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        c.setDatabaseName(plain);
        QVERIFY(c.open());
        QSqlQuery(c).exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY)"));
        c.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    // The file holds none of the register's tables, so the recorder is there to take whatever the
    // start reports; only the version is checked.
    MessageRecorder messages;
    TDBModule module(plain);
    QCOMPARE(module.DBVersion(), QStringLiteral("0"));
}

// The situation is "locked", "read-only" or empty for no preparation, and waits is how many times
// the wait hook must be called. The expected text puts the explanation first and the engine's
// words in brackets.
void TestDBMain::engineFailuresAreExplained_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("waits");
    QTest::newRow("held by another program") << "locked" << "UPDATE CUTS SET CUT = 2"
                                             << "база данных занята другой программой (database is locked)" << 1;
    QTest::newRow("no right to write") << "read-only" << "UPDATE CUTS SET CUT = 2"
                                       << "нет прав на запись в файл базы данных (attempt to write a readonly database)"
                                       << 0;
    // Clashes with the row numbered 1 that the test adds before it starts the module.
    QTest::newRow("key taken") << "" << "INSERT INTO CUTS (ID_CUT) VALUES (1)"
                               << "запись с таким номером уже есть (UNIQUE constraint failed: CUTS.ID_CUT)" << 0;
    // An error with no explanation of its own passes through unchanged, with no prefix and no
    // brackets.
    QTest::newRow("anything else in the engine's words") << "" << "SELECT * FROM NOPE" << "no such table: NOPE" << 0;
}

// The user is told why a write failed in words, with the engine's own kept; a
// wait on a file that another program holds is announced once, so the window
// can show it is busy.
void TestDBMain::engineFailuresAreExplained()
{
    QFETCH(QString, situation);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    QFETCH(int, waits);
    TestDatabase db;
    addCut(db, 1);
    MessageRecorder messages;
    TDBModule module(db.path());
    int waited = 0;
    SetDatabaseWaitHook([&waited] { ++waited; });
    // The hook holds a reference to the local counter. The guard is declared after the counter and
    // so runs before it goes away, on an early return as well.
    const auto unhook = qScopeGuard([] { SetDatabaseWaitHook({}); });
    sqlite3 *handle = sharedSqliteHandle(module.MainConnection);
    QVERIFY(handle);
    // A short wait lets the locked case give up quickly instead of using the 5000 set again below.
    // The handle belongs to the module's connection, and the guard runs before the module is
    // destroyed, while the handle is still valid.
    InstallBusyWait(handle, 100);
    const auto restore = qScopeGuard([handle] { InstallBusyWait(handle, 5000); });

    // A connection under another name is a separate SQLite connection, so its lock holds up the
    // module just as another program's would. The lock is taken only after the module has started,
    // or the start itself would run into it.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
    other.setDatabaseName(db.path());
    QVERIFY(other.open());
    if (situation == QLatin1String("locked"))
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    // Makes SQLite refuse writes on this one connection, which gives the read-only error without
    // touching the rights of the file.
    if (situation == QLatin1String("read-only"))
        QVERIFY(QSqlQuery(module.MainConnection).exec(QStringLiteral("PRAGMA query_only = ON")));
    // Stays empty if nothing is thrown, and then the comparison below fails. The checks come after
    // the clean-up because a failed QCOMPARE returns at once and would leave the other connection
    // registered for the next data row.
    QString shown;
    try {
        QSqlQuery q(module.MainConnection);
        RunSql(q, sql);
    } catch (const AppError &e) {
        shown = e.message();
    }
    // Ends the exclusive lock; in the other data rows no transaction is open and the result is
    // ignored.
    QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
    QCOMPARE(shown, message);
    QCOMPARE(waited, waits);
}

// A re-read refused by a lock leaves the list as it was: a dialog open over it
// keeps its figures.
void TestDBMain::aListThatCannotBeReadAgainKeepsItsRows()
{
    TestDatabase db;
    addCut(db, 1);
    addCut(db, 2);
    MessageRecorder messages;
    TDBModule module(db.path());
    InstallBusyWait(sharedSqliteHandle(module.MainConnection), 100);
    const auto restore = qScopeGuard([&] { InstallBusyWait(sharedSqliteHandle(module.MainConnection), 5000); });
    QVERIFY(module.Cuts->locate(QStringLiteral("ID_CUT"), 2));
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
    other.setDatabaseName(db.path());
    QVERIFY(other.open());
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    // Changed but not committed: the list must show neither this value nor an emptied state while
    // the lock holds.
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("UPDATE CUTS SET COMPARTMENT = '9'")));
    // The refused reload must throw, yet leave the list open with both rows, on key 2, and with
    // the old compartment '1'.
    QVERIFY_THROWS_EXCEPTION(AppError, module.Cuts->refresh());
    QVERIFY(module.Cuts->isOpen());
    QCOMPARE(module.Cuts->rowCount(), 2);
    QCOMPARE(module.Cuts->asInteger(QStringLiteral("ID_CUT")), 2);
    QCOMPARE(module.Cuts->asString(QStringLiteral("COMPARTMENT")), QStringLiteral("1"));
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("COMMIT")));
    // The same call succeeds once the lock is released, which shows that the failed attempt left
    // the list able to reload.
    module.Cuts->refresh();
    QCOMPARE(module.Cuts->asString(QStringLiteral("COMPARTMENT")), QStringLiteral("9"));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
}

// Starts a QCoreApplication, so there is an event loop for the background loads but no need for a
// screen.
QTEST_GUILESS_MAIN(TestDBMain)
#include "tst_dbmain.moc"

namespace {

// Flattens a list to one string per row so that two lists compare in content and order at once.
// Values are compared as text, so a null and an empty string look alike: cells 1, null, 2 give
// "1||2".
QStringList rowsOf(const TDataList &list)
{
    QStringList rows;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << list.value(r, c).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// The acts view's first rows show at once; the whole list replaces them and
// keeps the row the user went to; nothing counts the first rows as the list.
// The lists are read on two readers at once, yet the user is told what a
// start reading them one after the other tells: one message, about the first
// list that fails, and the lists after it closed.
void TestDBMain::backgroundStartFailsAsTheForegroundDoes_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("viewOpens");
    // The inspections still open and the sites fail, so this row covers a failure in the middle of
    // the start; the next row makes the very first list fail.
    QTest::newRow("a column only the sites read") << "ALTER TABLE ACCOUNTINGTYPES RENAME COLUMN TOLERANCE TO GONE" << true;
    QTest::newRow("the sites' table") << "DROP TABLE CUTS" << false;
}

void TestDBMain::backgroundStartFailsAsTheForegroundDoes()
{
    QFETCH(QString, damage);
    QFETCH(bool, viewOpens);
    TestDatabase db(true);
    db.exec(damage);
    // Five strings: titles, texts, then "1" or "0" for whether inspections, sites and acts are
    // open. The indexes 0, 2 and 3 used below follow this order.
    const auto outcome = [](const TDBModule &m, const MessageRecorder &told) {
        return QStringList{told.titles().join(QLatin1Char('|')), told.texts().join(QLatin1Char('|')),
                           QString::number(m.MainInspections->isOpen()), QString::number(m.Cuts->isOpen()),
                           QString::number(m.Acts->isOpen())};
    };
    // The ordinary start supplies the reference. Its recorder and module are gone before the
    // second pair is created, so the messages of the two starts can't mix.
    QStringList expected;
    {
        MessageRecorder told;
        TDBModule now(db.path());
        expected = outcome(now, told);
    }
    // Pins the reference itself; otherwise two starts that were wrong in the same way would still
    // compare equal.
    QCOMPARE(expected[0], QStringLiteral("Ошибка открытия базовых таблиц"));
    QCOMPARE(expected[2], QString::number(viewOpens));
    QCOMPARE(expected[3], QStringLiteral("0"));

    MessageRecorder told;
    TDBModule later(db.path(), nullptr, TDBModule::Loading::Background);
    QTRY_VERIFY(!told.messages().isEmpty());
    // The message may arrive while other lists are still being read, so the states are compared
    // only after all three have stopped loading.
    QTRY_VERIFY(!later.MainInspections->isLoading() && !later.Cuts->isLoading() && !later.Acts->isLoading());
    QTest::qWait(50); // a second message would come by now
    QCOMPARE(outcome(later, told), expected);
}

void TestDBMain::firstRowsShowWhileTheListIsRead()
{
    TestDatabase db(true);
    MessageRecorder messages;
    // A temporary module counts the whole list in the foreground. More than three rows are needed,
    // or the first three would already be the whole list.
    const int all = TDBModule(db.path()).MainInspections->rowCount();
    QVERIFY(all > 3);
    // Taken before the module is created and held until reset() below, so that the first rows are
    // checked while the list is still loading.
    auto holdReader = std::make_unique<TWriteGate>();
    TDBModule module(db.path(), nullptr, TDBModule::Loading::Background);
    TDataList *acts = module.MainInspections;
    QVERIFY(acts->isLoading());
    QVERIFY(acts->showFirstRows(3));
    QVERIFY(acts->showsFirstRows());
    // Three rows are visible, yet the list doesn't count as open: code that asks isOpen() must not
    // take them for the full list.
    QVERIFY(!acts->isOpen());
    QCOMPARE(acts->rowCount(), 3);
    acts->setCurrentRow(2);
    // Remembers the key in column 0 rather than the row index, since the same record may stand at
    // another index once the whole list is in.
    const qint64 chosen = acts->value(2, 0).toLongLong();

    holdReader.reset();
    QTRY_VERIFY(acts->isOpen());
    QVERIFY(!acts->showsFirstRows());
    QCOMPARE(acts->rowCount(), all);
    QCOMPARE(acts->value(acts->currentRow(), 0).toLongLong(), chosen);
    QVERIFY(!acts->showFirstRows(3)); // an open list is read as a whole
    QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
}

void TestDBMain::backgroundStartMatchesForeground()
{
    TestDatabase db(true);
    MessageRecorder messages;
    TDBModule now(db.path());
    TDBModule later(db.path(), nullptr, TDBModule::Loading::Background);
    // The rows arrive through the event loop, in order.
    QTRY_VERIFY(later.Acts->isOpen());
    QVERIFY(later.MainInspections->isOpen());
    QVERIFY(later.Cuts->isOpen());
    QVERIFY(messages.messages().isEmpty());
    QCOMPARE(rowsOf(*later.MainInspections), rowsOf(*now.MainInspections));
    QCOMPARE(rowsOf(*later.Cuts), rowsOf(*now.Cuts));
    QCOMPARE(rowsOf(*later.Acts), rowsOf(*now.Acts));
    // Keeps the comparisons above from passing merely because both lists are empty.
    QVERIFY(now.MainInspections->rowCount() > 0);
}

// A write while the lists are still being read goes through at once, and the
// lists then show it; a command that needs a list waits for its rows.
void TestDBMain::writeDuringBackgroundStart()
{
    TestDatabase db(true);
    MessageRecorder messages;
    TDBModule module(db.path(), nullptr, TDBModule::Loading::Background);
    {
        // Nothing has run the event loop since the constructor, so no list has received its rows
        // yet. The block ends the transaction before any list is asked for data.
        TTransaction tx(module.MainConnection);
        QSqlQuery q(module.MainConnection);
        QVERIFY(q.exec(QStringLiteral("UPDATE CUTS SET COMPARTMENT = '777' WHERE ID_CUT = 1")));
        tx.commit();
    }
    QVERIFY(module.Cuts->locate(QStringLiteral("ID_CUT"), 1)); // waits for the rows
    // The new value must be there whether the reader got to this row before or after the commit.
    QCOMPARE(module.Cuts->asString(QStringLiteral("COMPARTMENT")), QStringLiteral("777"));
    QTRY_VERIFY(module.Acts->isOpen());
    QVERIFY(messages.messages().isEmpty());
}

void TestDBMain::backgroundStartWithoutInspectionsTable()
{
    TestDatabase db;
    db.exec(QStringLiteral("DROP TABLE INSPECTIONS"));
    MessageRecorder messages;
    TDBModule module(db.path(), nullptr, TDBModule::Loading::Background);
    // Waits for the message because nothing has failed yet when the constructor returns. The pause
    // below gives a second message time to arrive, so that the count of one means something.
    QTRY_COMPARE(messages.titles(), QStringList{QStringLiteral("Ошибка открытия базовых таблиц")});
    QVERIFY(messages.texts().first().contains(QStringLiteral("INSPECTIONS")));
    QTest::qWait(50);
    QCOMPARE(messages.messages().size(), 1);
    QVERIFY(!module.MainInspections->isOpen());
    QVERIFY(!module.Cuts->isOpen());
    QVERIFY(!module.Acts->isOpen());
    // A list given up after an earlier failure must also stop loading, or a command waiting for
    // its rows would have nothing to end the wait.
    QVERIFY(!module.Cuts->isLoading());
}
