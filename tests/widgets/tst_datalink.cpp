// Fields bound to a list's current row: what they show, what they write into
// the pending row, and that only post() stores it.
#include "db/DataLink.h"
#include "db/DataList.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"
#include "widgets/GridModel.h"
#include "widgets/LookupBox.h"
#include "widgets/NumberEdit.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QtTest>

// Qt Test calls init() before and cleanup() after each test function, and for a data-driven one
// around each data row, so no test sees rows another has changed. A test makes its own TDataLink
// over FList, binds fresh fields with bindAll(), and checks results on two sides: FList for the
// pending row, stored() for the table.
class TestDataLink : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> FDb;
    // A second way into the database FDb made: init() opens it on FDb->path(), and both lists read
    // through it, while the tests change rows behind the lists' backs through FDb.
    QSqlDatabase FConn;
    std::unique_ptr<TDataList> FList;
    std::unique_ptr<TDataList> FUsers;

    // Asks the database through FDb and bypasses FList, so a value still waiting in the pending
    // row does not show here. The column name is put into the SQL text because a name cannot be a
    // bound parameter; the key is bound. The result is text, so a stored FLAG of 0 compares as
    // "0".
    QString stored(const QString &column, int id) const
    {
        return FDb->scalar(QStringLiteral("SELECT %1 FROM T WHERE ID=:ID").arg(column), {{QStringLiteral("ID"), id}})
            .toString();
    }

    // The widgets are plain members without a parent, so they are destroyed with the struct. Tests
    // declare the link before the fields, and locals are destroyed in reverse order, so the fields
    // go first while the link still exists.
    struct Fields {
        QLineEdit name;
        NumberEdit amount;
        QCheckBox flag;
        DateEdit day;
        LookupBox user;
    };
    std::unique_ptr<Fields> bindAll(TDataLink &link)
    {
        auto f = std::make_unique<Fields>();
        // The second row's 0.125 needs three decimals: setValue() rounds to the shown decimals, so
        // with two the field could not hold it.
        f->amount.setDecimals(3);
        // The lookup gets its rows before the bind, because binding already shows the current row
        // and a key that is not among the box's rows leaves it without a value.
        f->user.setLookup(FUsers->model(), QStringLiteral("ID_USER"), QStringLiteral("NAME"));
        link.bind(&f->name, QStringLiteral("NAME"));
        link.bind(&f->amount, QStringLiteral("AMOUNT"));
        link.bind(&f->flag, QStringLiteral("FLAG"));
        link.bind(&f->day, QStringLiteral("DAY"));
        link.bind(&f->user, QStringLiteral("ID_USER"));
        return f;
    }

private Q_SLOTS:
    void init()
    {
        // Typed amounts such as "7,25" need a locale with a decimal comma.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        FDb = std::make_unique<TestDatabase>();
        FDb->exec(QStringLiteral("INSERT INTO USERS (ID_USER, NAME) VALUES (1, 'ООО Лес'), (2, 'ЧУП Бор')"));
        FDb->exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT, AMOUNT REAL, FLAG INTEGER, "
                                 "DAY TEXT, ID_USER INTEGER)"));
        // Row 1 has a time of day, so a picked date can be seen to keep 09:30. The two rows differ
        // in every column, so a field left unfilled after a move shows up.
        FDb->exec(QStringLiteral("INSERT INTO T VALUES (1, 'Первая', 12.5, 1, '2024-05-17 09:30:00', 1), "
                                 "(2, 'Вторая', 0.125, 0, '2023-01-02 00:00:00', 2)"));
        // The connection has a name of its own, which cleanup() must use again to remove it.
        FConn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("link"));
        FConn.setDatabaseName(FDb->path());
        QVERIFY(FConn.open());
        FList = std::make_unique<TDataList>(FConn);
        // Both tables have a NAME, so the user's is read as UNAME. The left join keeps rows of T
        // without a user, such as those the tests append.
        FList->setSql(QStringLiteral("SELECT T.*, USERS.NAME AS UNAME FROM T LEFT JOIN USERS ON T.ID_USER=USERS.ID_USER ORDER BY ID"));
        FList->open();
        FUsers = std::make_unique<TDataList>(FConn);
        FUsers->setSql(QStringLiteral("SELECT * FROM USERS ORDER BY ID_USER"));
        FUsers->open();
    }

    void cleanup()
    {
        // The order matters: the lists hold the connection, so they go first, and assigning an
        // empty QSqlDatabase drops this class's own handle. Qt warns about a connection still in
        // use if removeDatabase() runs while handles remain. The database itself goes last.
        FList.reset();
        FUsers.reset();
        FConn.close();
        FConn = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("link"));
        FDb.reset();
    }

    // No edit() is called: binding fills the fields at once, and setCurrentRow() fills them again
    // without a call to the link.
    void fieldsShowTheCurrentRow()
    {
        TDataLink link(FList.get());
        auto f = bindAll(link);
        QCOMPARE(f->name.text(), QStringLiteral("Первая"));
        QCOMPARE(f->amount.value(), 12.5);
        QVERIFY(f->flag.isChecked());
        QCOMPARE(f->day.value(), TDateTime::encode(2024, 5, 17, 9, 30));
        QCOMPARE(f->user.keyValue().toInt(), 1);
        FList->setCurrentRow(1);
        QCOMPARE(f->name.text(), QStringLiteral("Вторая"));
        QCOMPARE(f->amount.value(), 0.125);
        QVERIFY(!f->flag.isChecked());
        QCOMPARE(f->day.date(), QDate(2023, 1, 2));
        QCOMPARE(f->user.currentText(), QStringLiteral("ЧУП Бор"));
    }

    void editsGoToPendingRowUntilPost_data()
    {
        QTest::addColumn<bool>("post");
        QTest::newRow("post stores") << true;
        QTest::newRow("cancel drops and shows the stored row") << false;
    }

    // Changes all five fields and then ends the edit either way. Before that, the list already
    // returns the new name while the table still has the old one, which shows that the fields
    // write into the pending row and not into the database.
    void editsGoToPendingRowUntilPost()
    {
        QFETCH(bool, post);
        TDataLink link(FList.get());
        auto f = bindAll(link);
        FList->edit();
        f->name.setText(QStringLiteral("Изменена"));
        f->amount.setText(QStringLiteral("7,25"));
        f->amount.clearFocus();
        // QLineEdit does not emit editingFinished from setText(), so the number is also set by
        // program; the checks below rest on this 7.25.
        f->amount.setValue(7.25);
        f->flag.setChecked(false);
        f->day.setDate(QDate(2024, 6, 1));
        f->user.setKeyValue(2);
        QCOMPARE(FList->asString(QStringLiteral("NAME")), QStringLiteral("Изменена"));
        QCOMPARE(stored(QStringLiteral("NAME"), 1), QStringLiteral("Первая"));
        if (post) {
            FList->post();
            QCOMPARE(stored(QStringLiteral("NAME"), 1), QStringLiteral("Изменена"));
            QCOMPARE(stored(QStringLiteral("AMOUNT"), 1).toDouble(), 7.25);
            QCOMPARE(stored(QStringLiteral("FLAG"), 1), QStringLiteral("0"));
            // A picked date keeps the time of day the value had.
            QCOMPARE(stored(QStringLiteral("DAY"), 1), QStringLiteral("2024-06-01 09:30:00"));
            QCOMPARE(stored(QStringLiteral("ID_USER"), 1), QStringLiteral("2"));
        } else {
            // The fields go back to the stored values by themselves; nothing asks the link to
            // reload them.
            FList->cancel();
            QCOMPARE(f->name.text(), QStringLiteral("Первая"));
            QCOMPARE(f->amount.value(), 12.5);
            QVERIFY(f->flag.isChecked());
            QCOMPARE(f->day.date(), QDate(2024, 5, 17));
            QCOMPARE(f->user.keyValue().toInt(), 1);
            QCOMPARE(stored(QStringLiteral("NAME"), 1), QStringLiteral("Первая"));
        }
    }

    // What the fields show is what a save stores: text typed into a number not
    // yet left, a stored number the field keeps within its bounds, and nothing
    // more (a field showing the row's own value writes nothing).
    void storeShownTakesWhatTheFieldsShow_data()
    {
        QTest::addColumn<QString>("typed");    // into the amount, not left; empty: nothing typed
        QTest::addColumn<double>("maximum");   // the amount's upper bound
        QTest::addColumn<bool>("modified");
        QTest::addColumn<double>("stored");
        QTest::newRow("typed, not left") << "7,25" << 1000.0 << true << 7.25;
        QTest::newRow("typed with a group separator") << "1 234,5" << 10000.0 << true << 1234.5;
        // A text with two commas is no number, so the 12.5 shown before counts. It equals the
        // row's value, and the row stays unmodified.
        QTest::newRow("typed, no number: the value shown before") << "7,2,5" << 1000.0 << false << 12.5;
        // Nothing is typed, but an upper bound of 10 turns the 12.5 in the field into 10, and
        // saving must store that 10.
        QTest::newRow("kept within the bounds") << "" << 10.0 << true << 10.0;
        QTest::newRow("nothing changed") << "" << 1000.0 << false << 12.5;
    }

    void storeShownTakesWhatTheFieldsShow()
    {
        QFETCH(QString, typed);
        QFETCH(double, maximum);
        QFETCH(bool, modified);
        QFETCH(double, stored);
        TDataLink link(FList.get());
        auto f = bindAll(link);
        // The bounds come after the bind and before edit(). With a maximum of 10 the field then
        // shows 10 while the row still holds 12.5, and it is left to storeShown() to notice the
        // difference.
        f->amount.setRange(0, maximum);
        FList->edit();
        if (!typed.isEmpty())
            f->amount.setText(typed); // the field keeps its focus: no editingFinished
        link.storeShown();
        QCOMPARE(FList->isModified(), modified);
        QCOMPARE(FList->asFloat(QStringLiteral("AMOUNT")), stored);
        // The other fields wrote nothing of their own.
        QCOMPARE(FList->asString(QStringLiteral("DAY")), QStringLiteral("2024-05-17 09:30:00"));
        QCOMPARE(FList->value(QStringLiteral("ID_USER")).toInt(), 1);
        // The rows that expect no change go through post() as well, and the table must still hold
        // 12.5 afterwards.
        FList->post();
        // The fetched variable named stored hides the method, hence this->.
        QCOMPARE(this->stored(QStringLiteral("AMOUNT"), 1).toDouble(), stored);
    }

    // Here the values flow from the list to the fields: setValue() on the pending row shows up at
    // once. A text then set in the field replaces the program's default, and that later one is
    // what post() stores.
    void programChangesShowInFields()
    {
        TDataLink link(FList.get());
        auto f = bindAll(link);
        FList->append();
        QCOMPARE(f->name.text(), QString()); // a new row starts empty
        QVERIFY(!f->user.hasValue());
        FList->setValue(QStringLiteral("ID"), 3);
        FList->setValue(QStringLiteral("NAME"), QStringLiteral("По умолчанию"));
        FList->setValue(QStringLiteral("AMOUNT"), 1.5);
        QCOMPARE(f->name.text(), QStringLiteral("По умолчанию"));
        QCOMPARE(f->amount.value(), 1.5);
        f->name.setText(QStringLiteral("Новая"));
        FList->post();
        QCOMPARE(stored(QStringLiteral("NAME"), 3), QStringLiteral("Новая"));
        QCOMPARE(f->name.text(), QStringLiteral("Новая"));
    }

    // Without edit() there is no pending row to take the text. Moving to the other row and back
    // fills the field from the list again, which drops what was typed.
    void typingWhileBrowsingStoresNothing()
    {
        TDataLink link(FList.get());
        auto f = bindAll(link);
        f->name.setText(QStringLiteral("Не сохранять"));
        FList->setCurrentRow(1);
        FList->setCurrentRow(0);
        QCOMPARE(f->name.text(), QStringLiteral("Первая"));
        QCOMPARE(stored(QStringLiteral("NAME"), 1), QStringLiteral("Первая"));
    }

    // Re-reading the lookup's rows is no edit: the bound key stays, in the box and in the row.
    void lookupKeepsKeyWhenItsRowsAreReadAgain()
    {
        TDataLink link(FList.get());
        auto f = bindAll(link);
        FList->setCurrentRow(1);
        FList->edit();
        QCOMPARE(f->user.keyValue().toInt(), 2);
        // The spy starts after the box has taken key 2, so it counts only what the refresh causes.
        QSignalSpy changes(&f->user, &LookupBox::keyValueChanged);
        // Key 0 sorts first, so key 2 moves from position 1 to position 2. A box that kept its
        // position instead of its key would now show key 1.
        FDb->exec(QStringLiteral("INSERT INTO USERS (ID_USER, NAME) VALUES (0, 'АО Первое')"));
        FUsers->refresh();
        QCOMPARE(f->user.keyValue().toInt(), 2);
        QCOMPARE(f->user.currentText(), QStringLiteral("ЧУП Бор"));
        QCOMPARE(changes.size(), 0);
        QVERIFY(!FList->isModified());
        // A key that is gone empties the box, and the row hears of it.
        FDb->exec(QStringLiteral("DELETE FROM USERS WHERE ID_USER = 2"));
        FUsers->refresh();
        QVERIFY(!f->user.hasValue());
        QVERIFY(FList->value(QStringLiteral("ID_USER")).isNull());
        FList->cancel();
    }

    // The grid's model and its sorting proxy over a list that changes row by row.
    void gridModelKeepsContract()
    {
        // The testers check the model and the proxy on every change they signal, and report a
        // broken rule as a test failure. The spy on modelReset shows that appending, editing,
        // deleting and re-reading single rows is signalled row by row.
        GridModel model;
        model.setColumns({QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("UNAME")},
                         {QStringLiteral("№"), QStringLiteral("Имя"), QStringLiteral("Лесопользователь")});
        model.setList(FList.get());
        GridSortProxy proxy;
        proxy.setSourceModel(&model);
        // Sorted by NAME descending: the new "Яблоневая" comes first, and once renamed to
        // "Абрикосовая" it moves to the last of three rows, proxy row 2.
        proxy.setSortKeys({SortKey{1, Qt::DescendingOrder}});
        QAbstractItemModelTester t1(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester t2(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        FList->append();
        FList->setValue(QStringLiteral("ID"), 3);
        FList->setValue(QStringLiteral("NAME"), QStringLiteral("Яблоневая"));
        FList->post();
        QCOMPARE(proxy.rowCount(), 3);
        QCOMPARE(proxy.index(0, 1).data().toString(), QStringLiteral("Яблоневая"));
        FList->edit();
        FList->setValue(QStringLiteral("NAME"), QStringLiteral("Абрикосовая"));
        FList->post();
        QCOMPARE(proxy.index(2, 1).data().toString(), QStringLiteral("Абрикосовая"));
        FList->setCurrentRow(0);
        FList->deleteCurrent();
        FDb->exec(QStringLiteral("UPDATE USERS SET NAME='ЧУП Бор-2' WHERE ID_USER=2"));
        // The 2 is a row's key, not its position: after the delete only positions 0 and 1 are
        // left. The row with ID 2 is now at position 0, where the new user name is expected below.
        FList->refreshRows({2});
        QCOMPARE(proxy.rowCount(), 2);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("ЧУП Бор-2"));
        // The full re-read comes after the reset count is checked, so that check covers the
        // row-wise changes alone.
        FList->refresh();
        QCOMPARE(proxy.rowCount(), 2);
    }
};

QTEST_MAIN(TestDataLink)
#include "tst_datalink.moc"
