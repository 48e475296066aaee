/*
 * Checks the list that reads a query into memory, tracks a current row and writes changes back,
 * together with its item model, its row store, transactions and the guard for pending rows. init()
 * fills a database file with three representatives (keys 1, 2, 5) and three powers of attorney,
 * then opens a connection for the lists. Tests change rows through a list and look at the result
 * through FDb, or write through FDb as another program would and have the list re-read. A row
 * being edited or added lives in a buffer until post(), and many tests turn on when that buffer is
 * kept and when it is dropped.
 */
#include "db/DataList.h"
#include "db/RowStore.h"
#include "db/SqliteHandle.h"
#include "db/Transaction.h"
#include "foundation/Errors.h"
#include "support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>

// A small table of our own beside the real schema: key, text, number, date,
// and a joined display column that must never be written.
class TestDataList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensAndFollowsCurrentRow();
    void nullsReadAsEmptyByKind();
    void missingParameterRaises_data();
    void missingParameterRaises();
    void parameterNames();
    void editPostWritesOnlyOwnColumns();
    void insertAppendsAndCancelDrops();
    void deleteRemovesRowAndKeepsNeighbour();
    void refreshFindsRowAgainOrFallsBack();
    void refreshLeavesClosedListClosed();
    void failedStatementRaisesEngineMessage();
    void masterDetail();
    void filterAndLocate();
    void modelShowsValues();
    void modelKeepsContract();
    void movingNeverStoresPendingRow_data();
    void movingNeverStoresPendingRow();
    void failedPostKeepsStoredRows();
    void transactionRollsBackAndRereads_data();
    void transactionRollsBackAndRereads();
    void nestedTransactions();
    void refreshRowsEqualsFullRead();
    void storeCopyAndEditsKeepTexts();

private:
    // FDb owns the file and serves for seeding and checking; FConn is what the lists work through,
    // so a check does not rely on the list under test.
    std::unique_ptr<TestDatabase> FDb;
    QSqlDatabase FConn;
    std::unique_ptr<TDataList> list(const QString &sql);
};

namespace {
// The rows come in key order, so row 0 is person 1, row 1 is person 2 and row 2 is person 5; tests
// use these numbers directly. The alias UNAME is needed because USERPERSONS has a NAME column of
// its own, and the left join keeps a person whose user is missing.
const QString kJoined = QStringLiteral("SELECT USERPERSONS.*, USERS.NAME AS UNAME FROM USERPERSONS "
                                       "LEFT JOIN [USERS] ON USERPERSONS.ID_USER=USERS.ID_USER ORDER BY ID_USERPERSON");
}

// The data is chosen for its edges: person 2 has NULL names and no powers, person 1 has two powers
// and person 5 one, and the keys leave a gap between 2 and 5.
void TestDataList::init()
{
    FDb = std::make_unique<TestDatabase>();
    FDb->exec(QStringLiteral("INSERT INTO USERS (ID_USER, NAME) VALUES (1, 'ООО Лес'), (2, 'ЧУП Бор')"));
    FDb->exec(QStringLiteral("INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, ID_POST, FAMILY_NAME, NAME, PATRO_NAME) "
                             "VALUES (1, 1, 17, 'Петров', 'Пётр', 'Петрович'), (2, 1, 17, 'Сидоров', NULL, NULL), "
                             "(5, 2, 15, 'Ковалёв', 'Олег', 'Ильич')"));
    FDb->exec(QStringLiteral("INSERT INTO POWERS (ID_POFATTORNEY, ID_USERPERSON, NUMBER, DATE, DATE_END) VALUES "
                             "(1, 1, '12', '2024-01-10 00:00:00', '2025-01-10 00:00:00'), "
                             "(2, 1, '13', '2024-02-10 00:00:00', '2025-02-10 00:00:00'), "
                             "(3, 5, '7', '2024-03-01 00:00:00', '2025-03-01 00:00:00')"));
    // A named connection leaves Qt's default one alone; the name is freed in cleanup(), so each
    // test can add it afresh.
    FConn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test"));
    FConn.setDatabaseName(FDb->path());
    QVERIFY(FConn.open());
}

void TestDataList::cleanup()
{
    FConn.close();
    // removeDatabase() needs every QSqlDatabase handle to the connection gone, so the member is
    // emptied first. The lists are locals of the tests and are already destroyed by now.
    FConn = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("test"));
    FDb.reset();
}

// The list comes back closed, so that a test can still bind parameters, set a master or attach a
// spy before open().
std::unique_ptr<TDataList> TestDataList::list(const QString &sql)
{
    auto l = std::make_unique<TDataList>(FConn);
    l->setSql(sql);
    return l;
}

void TestDataList::opensAndFollowsCurrentRow()
{
    auto l = list(kJoined);
    QVERIFY(!l->isOpen());
    QCOMPARE(l->currentRow(), -1);
    // Attached before open(), because going to the first row on opening already counts as one
    // move.
    QSignalSpy moved(l.get(), &TDataList::currentRowChanged);
    l->open();
    QCOMPARE(l->state(), TDataList::State::Browse);
    QCOMPARE(l->rowCount(), 3);
    QCOMPARE(l->currentRow(), 0);
    QCOMPARE(moved.size(), 1);
    QCOMPARE(l->asString(QStringLiteral("uname")), QStringLiteral("ООО Лес")); // names match without case
    QVERIFY(l->next());
    QVERIFY(l->next());
    // At the last row next() returns false, stays put and sends no signal: one for opening and two
    // for the moves make the 3 counted below.
    QVERIFY(!l->next());
    QCOMPARE(l->asInteger(QStringLiteral("ID_USERPERSON")), 5);
    QCOMPARE(moved.size(), 3);
    l->close();
    QCOMPARE(l->currentRow(), -1);
    QVERIFY(l->isEmpty());
}

// Person 2 has a NULL name. Read as each type in turn it gives the empty value of that type, so
// callers need isNull() to tell NULL from a real 0 or an empty text.
void TestDataList::nullsReadAsEmptyByKind()
{
    auto p = list(kJoined);
    p->open();
    QVERIFY(p->locate(QStringLiteral("ID_USERPERSON"), 2));
    QVERIFY(p->isNull(QStringLiteral("NAME")));
    QCOMPARE(p->asString(QStringLiteral("NAME")), QString());
    QCOMPARE(p->asInteger(QStringLiteral("NAME")), 0);
    QCOMPARE(p->asFloat(QStringLiteral("NAME")), 0.0);
    // The empty date is 30 December 1899, a valid day and not an invalid QDateTime; code testing
    // isValid() would not notice the NULL.
    QCOMPARE(p->asDateTime(QStringLiteral("NAME")).date(), QDate(1899, 12, 30));
    QVERIFY(!p->asBoolean(QStringLiteral("NAME")));
    // An unknown column is an error, unlike a NULL, so a misspelled name cannot pass for an empty
    // value.
    QVERIFY_THROWS_EXCEPTION(AppError, p->value(QStringLiteral("NO_SUCH_COLUMN")));
}

// Binding a name the statement does not have must not count as binding the one it does.
void TestDataList::missingParameterRaises_data()
{
    QTest::addColumn<QString>("bound");
    QTest::newRow("nothing bound") << QString();
    QTest::newRow("misspelled") << QStringLiteral("ID_USERPERSONN");
}

void TestDataList::missingParameterRaises()
{
    QFETCH(QString, bound);
    auto l = list(QStringLiteral("SELECT * FROM POWERS WHERE ID_USERPERSON=:ID_USERPERSON"));
    if (!bound.isEmpty())
        l->setParam(bound, 1);
    try {
        l->open();
        // QFAIL returns from the function, so the check after the try block is reached only when
        // open() has thrown.
        QFAIL("opened with an unbound parameter");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("ID_USERPERSON")), qPrintable(e.message()));
    }
    QVERIFY(!l->isOpen());
    // A failed open() can be repeated once the value is there. The name is accepted with its colon
    // and in any letter case.
    l->setParam(QStringLiteral(":id_userperson"), 1);
    l->open();
    QCOMPARE(l->rowCount(), 2);
}

// Colons inside quoted text or a bracketed name are no parameters, so :NOT, x:y and a:b are
// skipped. :ONE and :one are one parameter, kept in its first spelling, and digits and underscores
// belong to the name, as in T_3.
void TestDataList::parameterNames()
{
    QCOMPARE(TDataList::parameterNames(QStringLiteral(
                 "SELECT ':NOT' AS A, [x:y] FROM T WHERE A=:ONE OR B=:TWO OR C=:one AND D='a:b' AND E=:T_3")),
             (QStringList{QStringLiteral("ONE"), QStringLiteral("TWO"), QStringLiteral("T_3")}));
}

void TestDataList::editPostWritesOnlyOwnColumns()
{
    auto l = list(kJoined);
    l->open();
    QVERIFY(l->locate(QStringLiteral("ID_USERPERSON"), 5));
    // Table and key column are worked out from the query, join included; they decide which row and
    // which columns post() may write.
    QCOMPARE(l->tableName(), QStringLiteral("USERPERSONS"));
    QCOMPARE(l->keyColumn(), QStringLiteral("ID_USERPERSON"));
    QSignalSpy states(l.get(), &TDataList::stateChanged);
    l->edit();
    QCOMPARE(l->state(), TDataList::State::Edit);
    l->setValue(QStringLiteral("FAMILY_NAME"), QStringLiteral("Ковалёва"));
    l->setValue(QStringLiteral("UNAME"), QStringLiteral("не писать")); // joined: kept in the row only
    QCOMPARE(l->asString(QStringLiteral("FAMILY_NAME")), QStringLiteral("Ковалёва")); // the pending buffer
    // Before post() the database still has the old name, although the list already reads the new
    // one.
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT FAMILY_NAME FROM USERPERSONS WHERE ID_USERPERSON=5")).toString(),
             QStringLiteral("Ковалёв"));
    l->post();
    QCOMPARE(l->state(), TDataList::State::Browse);
    // Two changes of state: Browse to Edit, and back to Browse after the post.
    QCOMPARE(states.size(), 2);
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT FAMILY_NAME FROM USERPERSONS WHERE ID_USERPERSON=5")).toString(),
             QStringLiteral("Ковалёва"));
    // The text set for UNAME reached neither USERS nor the update of USERPERSONS, where such a
    // column would have made the statement fail.
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT NAME FROM USERS WHERE ID_USER=2")).toString(), QStringLiteral("ЧУП Бор"));
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT COUNT(*) FROM USERPERSONS")).toInt(), 3);
    // Other rows untouched: the update is keyed on the key column.
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT FAMILY_NAME FROM USERPERSONS WHERE ID_USERPERSON=1")).toString(),
             QStringLiteral("Петров"));

    // Dates and booleans are stored as ISO text and 0/1.
    auto p = list(QStringLiteral("SELECT * FROM POWERS"));
    p->open();
    p->edit();
    p->setDateTime(QStringLiteral("DATE"), TDateTime::encode(2024, 5, 17, 9, 30));
    // A bare date is stored as midnight, in the same form as a full date and time, so that stored
    // texts compare and sort alike.
    p->setValue(QStringLiteral("DATE_END"), QDate(2025, 5, 17));
    p->post();
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT DATE || '|' || DATE_END FROM POWERS WHERE ID_POFATTORNEY=1")).toString(),
             QStringLiteral("2024-05-17 09:30:00|2025-05-17 00:00:00"));
    QCOMPARE(p->asDateTime(QStringLiteral("DATE")), TDateTime::encode(2024, 5, 17, 9, 30));

    // An empty text is stored as '', a null variant as NULL.
    p->edit();
    // Even a null QString counts as text and gives ''. To store NULL the caller has to pass an
    // empty QVariant, as in the next step.
    p->setValue(QStringLiteral("NUMBER"), QString());
    p->post();
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT NUMBER IS NULL FROM POWERS WHERE ID_POFATTORNEY=1")).toInt(), 0);
    p->edit();
    p->setValue(QStringLiteral("NUMBER"), QVariant());
    p->post();
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT NUMBER IS NULL FROM POWERS WHERE ID_POFATTORNEY=1")).toInt(), 1);
}

void TestDataList::insertAppendsAndCancelDrops()
{
    auto l = list(kJoined);
    l->open();
    l->append();
    QCOMPARE(l->state(), TDataList::State::Insert);
    l->setValue(QStringLiteral("ID_USERPERSON"), 9);
    l->setValue(QStringLiteral("FAMILY_NAME"), QStringLiteral("Новиков"));
    // Cancelling leaves no trace in the list or the file, so the same key 9 can be used again
    // right after.
    l->cancel();
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT COUNT(*) FROM USERPERSONS")).toInt(), 3);
    QCOMPARE(l->rowCount(), 3);

    l->append();
    l->setValue(QStringLiteral("ID_USERPERSON"), 9);
    l->setValue(QStringLiteral("ID_USER"), 2);
    l->setValue(QStringLiteral("FAMILY_NAME"), QStringLiteral("Новиков"));
    l->post();
    QCOMPARE(l->rowCount(), 4);
    QCOMPARE(l->asInteger(QStringLiteral("ID_USERPERSON")), 9);
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT FAMILY_NAME FROM USERPERSONS WHERE ID_USERPERSON=9")).toString(),
             QStringLiteral("Новиков"));

    // A key taken meanwhile (by another program) never doubles a row nor
    // fails the save: the row goes in under the largest key plus one.
    l->append();
    l->setValue(QStringLiteral("ID_USERPERSON"), 9);
    l->setValue(QStringLiteral("FAMILY_NAME"), QStringLiteral("Зайцев"));
    l->post();
    // The row asked for key 9 but went in under 10, the largest key 9 plus one. A caller that
    // needs the key must take it from postedKey() or the row, not from the value it set.
    QCOMPARE(l->postedKey(), qint64(10));
    QCOMPARE(l->asInteger(QStringLiteral("ID_USERPERSON")), 10);
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT COUNT(*) FROM USERPERSONS WHERE ID_USERPERSON=9")).toInt(), 1);
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT FAMILY_NAME FROM USERPERSONS WHERE ID_USERPERSON=10")).toString(),
             QStringLiteral("Зайцев"));
}

void TestDataList::deleteRemovesRowAndKeepsNeighbour()
{
    auto l = list(kJoined);
    l->open();
    QVERIFY(l->locate(QStringLiteral("ID_USERPERSON"), 2));
    l->deleteCurrent();
    QCOMPARE(l->rowCount(), 2);
    // The following row takes the place of the deleted one: from 1, 2, 5 with 2 deleted, 5 becomes
    // current.
    QCOMPARE(l->asInteger(QStringLiteral("ID_USERPERSON")), 5);
    // An invalid result means the query found no row at all.
    QVERIFY(!FDb->scalar(QStringLiteral("SELECT 1 FROM USERPERSONS WHERE ID_USERPERSON=2")).isValid());
    l->deleteCurrent(); // the last row: the one before becomes current
    QCOMPARE(l->asInteger(QStringLiteral("ID_USERPERSON")), 1);
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT COUNT(*) FROM USERPERSONS")).toInt(), 1);
}

void TestDataList::refreshFindsRowAgainOrFallsBack()
{
    auto l = list(kJoined);
    l->open();
    QVERIFY(l->locate(QStringLiteral("ID_USERPERSON"), 2));
    // Key 0 sorts in front of all others, so person 2 moves from row 1 to row 2; the refresh must
    // find it by key and not by position.
    FDb->exec(QStringLiteral("INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, FAMILY_NAME) VALUES (0, 1, 'Первый')"));
    FDb->exec(QStringLiteral("UPDATE USERS SET NAME='ООО Лес-2' WHERE ID_USER=1"));
    QSignalSpy reset(l.get(), &TDataList::reset);
    l->refresh();
    // A full re-read reaches the views as one reset, however many rows changed.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(l->rowCount(), 4);
    QCOMPARE(l->asInteger(QStringLiteral("ID_USERPERSON")), 2);
    QCOMPARE(l->asString(QStringLiteral("UNAME")), QStringLiteral("ООО Лес-2"));

    FDb->exec(QStringLiteral("DELETE FROM USERPERSONS WHERE ID_USERPERSON=2"));
    // The current record no longer exists, so the list falls back to its first row, which is the
    // one with key 0.
    l->refresh();
    QCOMPARE(l->currentRow(), 0);
    QCOMPARE(l->asInteger(QStringLiteral("ID_USERPERSON")), 0);
}

// Refreshing is not a way to open a list: callers may refresh whatever shows changed data without
// checking which lists are in use.
void TestDataList::refreshLeavesClosedListClosed()
{
    auto l = list(kJoined);
    l->refresh();
    QVERIFY(!l->isOpen());
}

void TestDataList::failedStatementRaisesEngineMessage()
{
    auto l = list(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
    try {
        l->open();
        QFAIL("opened a missing table");
    } catch (const AppError &e) {
        // The engine's own words must survive in the AppError, since they are what explains the
        // failure.
        QVERIFY2(e.message().contains(QStringLiteral("no such table")), qPrintable(e.message()));
    }
    QVERIFY(!l->isOpen());
}

void TestDataList::masterDetail()
{
    auto master = list(kJoined);
    auto detail = list(QStringLiteral("SELECT * FROM POWERS WHERE ID_USERPERSON=:ID_USERPERSON ORDER BY DATE"));
    master->open();
    // The master's column of this name feeds the detail's parameter of the same name, so nothing
    // has to be bound by hand.
    detail->setMaster(master.get(), QStringLiteral("ID_USERPERSON"));
    detail->open();
    QCOMPARE(detail->rowCount(), 2);
    QVERIFY(master->locate(QStringLiteral("ID_USERPERSON"), 5));
    // Moving the master is enough: the detail is read again for person 5, with no call on the
    // detail itself.
    QCOMPARE(detail->rowCount(), 1);
    QCOMPARE(detail->asString(QStringLiteral("NUMBER")), QStringLiteral("7"));
    QVERIFY(master->locate(QStringLiteral("ID_USERPERSON"), 2));
    // A master row without details leaves the detail open and empty, which is not the same as
    // closed.
    QVERIFY(detail->isOpen());
    QCOMPARE(detail->rowCount(), 0);
    master->close();
    // With no master row there is nothing to show; the powers of the last person must not linger.
    QCOMPARE(detail->rowCount(), 0);
}

void TestDataList::filterAndLocate()
{
    auto l = list(kJoined);
    l->open();
    QVERIFY(l->locate(QStringLiteral("ID_USERPERSON"), 5));
    // The column is looked up once, outside the filter, which runs for each row.
    const int col = l->fieldIndex(QStringLiteral("ID_USER"));
    // The filter is given raw row numbers, those before filtering, so it must read through
    // rawValue(); value() counts only the rows that passed.
    l->setFilter([col](const TDataList &dl, int raw) { return dl.rawValue(raw, col).toInt() == 2; });
    QCOMPARE(l->rowCount(), 1);
    QCOMPARE(l->asInteger(QStringLiteral("ID_USERPERSON")), 5); // the current row survives the filter
    // locate() sees only the rows the filter lets through, and a failed search leaves the current
    // row where it was.
    QVERIFY(!l->locate(QStringLiteral("ID_USERPERSON"), 1));   // filtered out
    QCOMPARE(l->asInteger(QStringLiteral("ID_USERPERSON")), 5);
    // A null filter brings all rows back.
    l->setFilter(nullptr);
    QCOMPARE(l->rowCount(), 3);
    QVERIFY(l->locate(QStringLiteral("FAMILY_NAME"), QStringLiteral("Петров")));
    QCOMPARE(l->currentRow(), 0);
}

void TestDataList::modelShowsValues()
{
    // The display texts follow the default locale, so it is fixed here instead of depending on the
    // machine.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto l = list(QStringLiteral("SELECT ID_POFATTORNEY, DATE, 1234.5 AS AMOUNT, NULL AS EMPTY FROM POWERS ORDER BY 1"));
    l->open();
    TDataListModel *m = l->model();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->columnCount(), 4);
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("DATE"));
    QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("10.01.2024"));
    // The display role gives the date as a person reads it, the edit role the text as stored.
    QCOMPARE(m->data(m->index(0, 1), Qt::EditRole).toString(), QStringLiteral("2024-01-10 00:00:00"));
    QCOMPARE(m->data(m->index(0, 2)).toString(), QLocale().toString(1234.5, 'f', 1));
    QCOMPARE(m->data(m->index(0, 3)).toString(), QString());
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    l->refresh();
    QCOMPARE(resets.size(), 1);
    QCOMPARE(m->rowCount(), 3);
}


// Every one-row change reaches views as an insert, a removal or a change of
// that row; a reset only where every row may have changed.
void TestDataList::modelKeepsContract()
{
    auto l = list(kJoined);
    TDataListModel *m = l->model();
    // The tester listens to the model and checks its rules at every signal; in this mode a breach
    // fails the test. It is attached before open(), so the first fill is checked as well.
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    l->open();
    // The spies start after open(), so the opening itself is not counted.
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);

    l->append();
    l->setValue(QStringLiteral("ID_USERPERSON"), 9);
    l->setValue(QStringLiteral("FAMILY_NAME"), QStringLiteral("Новиков"));
    QCOMPARE(m->rowCount(), 3); // a pending row is not a row of the list yet
    l->post();
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(m->data(m->index(l->currentRow(), l->fieldIndex(QStringLiteral("FAMILY_NAME")))).toString(),
             QStringLiteral("Новиков"));

    // The row posted just now is still current, so this edits person 9 and must show as a change
    // of that row, not as a second insert.
    l->edit();
    l->setValue(QStringLiteral("FAMILY_NAME"), QStringLiteral("Новикова"));
    l->post();
    QCOMPARE(changed.size(), 1);

    QVERIFY(l->locate(QStringLiteral("ID_USERPERSON"), 2));
    l->deleteCurrent();
    QCOMPARE(removed.size(), 1);
    QCOMPARE(m->rowCount(), 3);

    FDb->exec(QStringLiteral("UPDATE USERPERSONS SET FAMILY_NAME='Петрова' WHERE ID_USERPERSON=1"));
    FDb->exec(QStringLiteral("DELETE FROM USERPERSONS WHERE ID_USERPERSON=5"));
    FDb->exec(QStringLiteral("INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, FAMILY_NAME) VALUES (12, 2, 'Белов')"));
    // One key of each kind: 1 has changed, 5 is gone and 12 is new. Each counter goes from 1 to 2,
    // no reset is sent, and the list keeps three rows (3 - 1 + 1).
    l->refreshRows({1, 5, 12});
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(removed.size(), 2);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(m->rowCount(), 3);
}

// Moving away drops the pending row whether it was a change or a new one.
void TestDataList::movingNeverStoresPendingRow_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::newRow("changed row") << false;
    QTest::newRow("new row") << true;
}

void TestDataList::movingNeverStoresPendingRow()
{
    QFETCH(bool, inserting);
    auto l = list(kJoined);
    l->open();
    if (inserting) {
        l->append();
        l->setValue(QStringLiteral("ID_USERPERSON"), 9);
        l->setValue(QStringLiteral("ID_USER"), 1);
    } else {
        l->edit();
    }
    l->setValue(QStringLiteral("FAMILY_NAME"), QStringLiteral("Не сохранять"));
    // The move itself ends the editing without a post; going back to row 0 then shows the stored
    // name again.
    l->setCurrentRow(2);
    QCOMPARE(l->state(), TDataList::State::Browse);
    l->setCurrentRow(0);
    QCOMPARE(l->asString(QStringLiteral("FAMILY_NAME")), QStringLiteral("Петров"));
    QCOMPARE(l->rowCount(), 3);
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT COUNT(*) FROM USERPERSONS WHERE FAMILY_NAME='Не сохранять'")).toInt(), 0);

    // Nor does a re-read or a new row.
    l->edit();
    l->setValue(QStringLiteral("FAMILY_NAME"), QStringLiteral("Не сохранять"));
    // A re-read drops the pending change, and so does append() further down, which starts a new
    // row on top of an unfinished edit.
    l->refresh();
    l->edit();
    l->setValue(QStringLiteral("FAMILY_NAME"), QStringLiteral("Не сохранять"));
    l->append();
    l->cancel();
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT COUNT(*) FROM USERPERSONS WHERE FAMILY_NAME='Не сохранять'")).toInt(), 0);
    QCOMPARE(l->asString(QStringLiteral("FAMILY_NAME")), QStringLiteral("Петров"));
}

void TestDataList::failedPostKeepsStoredRows()
{
    // The engine refuses this row, as it would a full disk or a lost file.
    FDb->exec(QStringLiteral("CREATE TRIGGER REFUSE_DUBL BEFORE INSERT ON USERPERSONS "
                             "WHEN NEW.FAMILY_NAME = 'Дубль' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto l = list(kJoined);
    l->open();
    {
        // The guard cancels whatever is still pending when the block ends, so a failed save cannot
        // leave the list stuck in Insert.
        TPendingScope pending(l.get());
        l->append();
        l->setValue(QStringLiteral("ID_USERPERSON"), 6);
        l->setValue(QStringLiteral("FAMILY_NAME"), QStringLiteral("Дубль"));
        QVERIFY_THROWS_EXCEPTION(AppError, l->post());
        // The caller may still try again or drop it: the pending row is as it was.
        QCOMPARE(l->state(), TDataList::State::Insert);
        // The failed post() leaves the typed values in the buffer and adds no row to the list.
        QCOMPARE(l->asString(QStringLiteral("FAMILY_NAME")), QStringLiteral("Дубль"));
        QCOMPARE(l->rowCount(), 3);
    }
    QCOMPARE(l->state(), TDataList::State::Browse);
    // Moving on after the failure must not make another attempt at storing the refused row.
    l->setCurrentRow(1);
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT COUNT(*) FROM USERPERSONS WHERE FAMILY_NAME='Дубль'")).toInt(), 0);
}

void TestDataList::transactionRollsBackAndRereads_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("commit keeps both writes") << true;
    QTest::newRow("leaving without commit undoes both") << false;
}

// Deletes a power of attorney and its holder in one transaction, and either commits or throws
// between the two writes and the commit. Both tables must end up on the same side.
void TestDataList::transactionRollsBackAndRereads()
{
    QFETCH(bool, commit);
    auto persons = list(kJoined);
    auto powers = list(QStringLiteral("SELECT * FROM POWERS ORDER BY ID_POFATTORNEY"));
    persons->open();
    powers->open();
    QVERIFY(persons->locate(QStringLiteral("ID_USERPERSON"), 5));
    try {
        // The lists are handed over so that they can be read again after a rollback; without that
        // they would go on missing the rows that came back.
        TTransaction tx(FConn, {persons.get(), powers.get()});
        // Row 2 is power 3, which belongs to person 5, the current row of the other list.
        powers->setCurrentRow(2);
        powers->deleteCurrent();
        persons->deleteCurrent();
        if (commit)
            tx.commit();
        else
            throw AppError(QStringLiteral("сбой на полпути"));
    } catch (const AppError &) {
        // The transaction object is destroyed while the exception leaves the try block, so the
        // rollback is already done when this line runs.
        QVERIFY(!commit);
    }
    const int expected = commit ? 0 : 1;
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT COUNT(*) FROM USERPERSONS WHERE ID_USERPERSON=5")).toInt(), expected);
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT COUNT(*) FROM POWERS WHERE ID_POFATTORNEY=3")).toInt(), expected);
    // The lists show what is stored.
    QCOMPARE(persons->rowOfKey(5) >= 0, !commit);
    // After the rollback both lists must have their rows again, although each had removed its own
    // on deletion.
    QCOMPARE(powers->rowOfKey(3) >= 0, !commit);
    QCOMPARE(powers->rowCount(), commit ? 2 : 3);
}

void TestDataList::nestedTransactions()
{
    auto l = list(kJoined);
    l->open();
    TTransaction outer(FConn, {l.get()});
    l->edit();
    l->setValue(QStringLiteral("FAMILY_NAME"), QStringLiteral("Внешний"));
    l->post();
    {
        // Opened on the same connection while the outer one is active, and left without a commit.
        // Only the deletion of person 2 is undone; the new name for person 1 waits for the outer
        // commit.
        TTransaction inner(FConn, {l.get()});
        l->setCurrentRow(1);
        l->deleteCurrent();
    } // the inner writes go, the outer ones stay
    outer.commit();
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT COUNT(*) FROM USERPERSONS")).toInt(), 3);
    QCOMPARE(FDb->scalar(QStringLiteral("SELECT FAMILY_NAME FROM USERPERSONS WHERE ID_USERPERSON=1")).toString(),
             QStringLiteral("Внешний"));
    // The list was read again when the inner transaction ended, so it counts the restored person.
    QCOMPARE(l->rowCount(), 3);
}

// After a write elsewhere, re-reading the written keys gives what a full re-read gives.
void TestDataList::refreshRowsEqualsFullRead()
{
    auto l = list(kJoined);
    l->open();
    QVERIFY(l->locate(QStringLiteral("ID_USERPERSON"), 5));
    const int col = l->fieldIndex(QStringLiteral("ID_USER"));
    // Hides the persons of user 3, so that the re-read has to apply the filter to changed and new
    // rows as well.
    l->setFilter([col](const TDataList &dl, int raw) { return dl.rawValue(raw, col).toInt() != 3; });
    FDb->exec(QStringLiteral("INSERT INTO USERS (ID_USER, NAME) VALUES (3, 'Скрытый')"));
    FDb->exec(QStringLiteral("UPDATE USERS SET NAME='ЧУП Бор-2' WHERE ID_USER=2"));
    FDb->exec(QStringLiteral("DELETE FROM USERPERSONS WHERE ID_USERPERSON=2"));
    FDb->exec(QStringLiteral("INSERT INTO USERPERSONS (ID_USERPERSON, ID_USER, FAMILY_NAME) VALUES (7, 1, 'Новый'), (8, 3, 'Не виден')"));
    FDb->exec(QStringLiteral("UPDATE USERPERSONS SET ID_USER=3 WHERE ID_USERPERSON=1")); // leaves the filter
    // Each key to be re-read has to be named. Person 5 was not written itself, but its joined name
    // changed with user 2, so it belongs in the call too.
    l->refreshRows({1, 2, 5, 7, 8});
    QCOMPARE(l->asInteger(QStringLiteral("ID_USERPERSON")), 5); // the current record stays current

    auto full = list(kJoined);
    full->open();
    full->setFilter([col](const TDataList &dl, int raw) { return dl.rawValue(raw, col).toInt() != 3; });
    // Rows are compared by key, which is column 0 of the query, so this check says nothing about
    // their order.
    auto rows = [](const TDataList &dl) {
        QMap<qint64, QStringList> byKey;
        for (int r = 0; r < dl.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < dl.columnCount(); ++c)
                cells << dl.value(r, c).toString();
            byKey.insert(dl.value(r, 0).toLongLong(), cells);
        }
        return byKey;
    };
    QCOMPARE(rows(*l), rows(*full));
    // Persons 5 and 7 remain: 2 is deleted, while 1 and 8 belong to user 3 and are filtered out.
    QCOMPARE(l->rowCount(), 2);
}

// Texts live in one block per column shared by copies: a text added to one
// store (long enough to move the block) changes neither the copy nor the
// other rows, and a text stored again from the store's own bytes reads whole.
void TestDataList::storeCopyAndEditsKeepTexts()
{
    TRowStore store = TRowStore::read(sharedSqliteHandle(FConn), kJoined, {});
    QCOMPARE(store.rowCount(), 3);
    const int family = int(store.columnNames().indexOf(QStringLiteral("FAMILY_NAME")));
    const int user = int(store.columnNames().indexOf(QStringLiteral("UNAME")));
    // indexOf() gives -1 for a missing column, which must not be used as an index below.
    QVERIFY(family >= 0 && user >= 0);
    // One text kept once: both rows of the same forest user read the same bytes.
    QCOMPARE(store.textBytes(0, user).constData(), store.textBytes(1, user).constData());
    QVERIFY(store.textBytes(0, user).constData() != store.textBytes(2, user).constData());

    const TRowStore copy = store.copy();
    QVector<QVariant> first = store.row(0);
    // 70000 Cyrillic letters take 140000 bytes in UTF-8, far more than the few short names kept so
    // far, so the column's block has to grow.
    const QString longName = QString(70000, QChar(u'Ж'));
    first[family] = longName;
    store.setRow(0, first);
    QVector<QVariant> second = store.row(1);
    // This points into the very block that setRow() may move while adding the text, so setRow()
    // must not read it from the old place after the move.
    second[family] = QVariant(store.textBytes(2, family)); // the store's own bytes
    store.setRow(1, second);

    QCOMPARE(store.get(0, family).toString(), longName);
    QCOMPARE(store.get(1, family).toString(), QStringLiteral("Ковалёв"));
    QCOMPARE(store.get(2, family).toString(), QStringLiteral("Ковалёв"));
    QCOMPARE(store.get(0, user).toString(), QStringLiteral("ООО Лес"));
    // The copy was taken before the edits and still reads the old names, although it shared the
    // blocks with the store.
    QCOMPARE(copy.get(0, family).toString(), QStringLiteral("Петров"));
    QCOMPARE(copy.get(1, family).toString(), QStringLiteral("Сидоров"));
    QCOMPARE(copy.get(2, user).toString(), QStringLiteral("ЧУП Бор"));
    const int name = int(store.columnNames().indexOf(QStringLiteral("NAME")));
    // A cell type of 0 marks NULL. Person 2 has no first name, and copying must not turn that into
    // an empty text.
    QCOMPARE(copy.cellType(1, name), 0); // NULL stays NULL
}

// No widget is created here, so the test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestDataList)
#include "tst_datalist.moc"
