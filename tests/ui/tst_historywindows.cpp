// The change history as the user sees it: a record's entries with the dialogs'
// captions and the grids' values, the journal's filters, and a deleted act
// brought back from the journal window.
#include "db/History.h"
#include "db/SqlError.h"
#include "support/AppGlobals.h"
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"
#include "support/XlsxReader.h"
#include "ui/Main.h"
#include "ui/MainViews.h"
#include "widgets/HistoryWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QSqlQuery>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// Most tests change rows with plain SQL through write() and then look at what the history shows of
// it. The windows are modal, so a ModalDriver made beforehand reads and closes them while the
// opening call is still waiting.
class TestHistoryWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordHistoryNamesAndShowsAsTheGrids();
    void journalFilters_data();
    void journalFilters();
    void journalWindowBringsADeletedActBack();
    void dialogButtonShowsItsRecord();
    void editMenuShowsTheCurrentRecordOfEveryView();
    void journalExported_data();
    void journalExported();

private:
    // Runs on the main connection, the same one the tests pass to the history functions. Binds are
    // named without the colon: "A" fills :A.
    static void write(AppGlobals &g, const QString &sql, const QVariantMap &binds = {})
    {
        QSqlQuery q(g.module->MainConnection);
        RunSql(q, sql, binds);
    }
};

void TestHistoryWindows::recordHistoryNamesAndShowsAsTheGrids()
{
    AppGlobals g;
    const qint64 act = g.db->scalar(QStringLiteral("SELECT MIN(ID_INSPECTION) FROM INSPECTIONS")).toLongLong();
    const qint64 user = g.db->scalar(QStringLiteral("SELECT ID_USER FROM INSPECTIONS WHERE ID_INSPECTION = :A"), {{"A", act}}).toLongLong();
    // A user certain to differ from the act's own; setting the same one again would be no change,
    // and the counts below need it to be one.
    const qint64 other = g.db->scalar(QStringLiteral("SELECT MIN(ID_USER) FROM USERS WHERE ID_USER <> :U"), {{"U", user}}).toLongLong();
    write(g, QStringLiteral("UPDATE INSPECTIONS SET VOLUMEBIG_CUT = 98.5 WHERE ID_INSPECTION = :A"), {{"A", act}});
    // Two changes to one act: the first touches one column, the second three, the volume among
    // them. That makes 1 + 3 = 4 history lines over 3 different columns.
    write(g, QStringLiteral("UPDATE INSPECTIONS SET VOLUMEBIG_CUT = 101.25, ID_USER = :U, DATE = '2024-06-01 00:00:00' "
                            "WHERE ID_INSPECTION = :A"),
          {{"A", act}, {"U", other}});

    const QList<THistoryLine> lines = RecordHistoryLines(g.module->MainConnection, QStringLiteral("INSPECTIONS"), act);
    // The lines come newest first, so the first one met for a column is its latest change and
    // later ones are skipped.
    QHash<QString, THistoryLine> newest;
    for (const THistoryLine &l : lines)
        if (!newest.contains(l.column))
            newest.insert(l.column, l);
    QCOMPARE(newest.size(), 3); // the newest entry's three columns, then the first change's one
    QCOMPARE(lines.size(), 4);
    // Columns are looked up by their caption, not their database name. The latest volume change
    // starts from what the first update left, 98,5, and both figures carry a decimal comma.
    const THistoryLine volume = newest.value(QStringLiteral("Вырублено: крупной"));
    QCOMPARE(volume.before, QStringLiteral("98,5"));
    QCOMPARE(volume.after, QStringLiteral("101,25"));
    QCOMPARE(volume.kind, QStringLiteral("изменение"));
    QCOMPARE(volume.user, QStringLiteral("%1 (%2)").arg(History::CurrentLogin(), History::CurrentComputer()));
    // The column stores a user's key, but the history shows the names behind the old and the new
    // key.
    const THistoryLine forestUser = newest.value(QStringLiteral("Лесопользователь"));
    QCOMPARE(forestUser.before, g.db->scalar(QStringLiteral("SELECT NAME FROM USERS WHERE ID_USER = :U"), {{"U", user}}).toString());
    QCOMPARE(forestUser.after, g.db->scalar(QStringLiteral("SELECT NAME FROM USERS WHERE ID_USER = :U"), {{"U", other}}).toString());
    QCOMPARE(newest.value(QStringLiteral("Дата проведения")).after, QStringLiteral("01.06.2024"));
}

void TestHistoryWindows::journalFilters_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("keys");
    // An empty date, an empty login and kind 0 each leave that filter open. The last column holds
    // the record keys expected, in the order shown.
    QTest::newRow("everything, newest first") << QDate() << QDate() << "" << 0 << QStringList{"3", "2", "1"};
    QTest::newRow("one kind") << QDate() << QDate() << "" << int(History::Deleted) << QStringList{"3"};
    QTest::newRow("one user") << QDate() << QDate() << "petrov" << 0 << QStringList{"2"};
    // Record 2 is stamped 23:59:59 on the last day and is kept; record 3 comes one second later,
    // at midnight on 1 April, and falls out. Record 1 sits on the very start of the first day.
    QTest::newRow("a period, both days included")
        << QDate(2025, 3, 1) << QDate(2025, 3, 31) << "" << 0 << QStringList{"2", "1"};
}

void TestHistoryWindows::journalFilters()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, login);
    QFETCH(int, kind);
    QFETCH(QStringList, keys);
    AppGlobals g;
    const QList<QVariantList> rows{{"2025-03-01 00:00:00", "ivanov", 1, 1},
                                   {"2025-03-31 23:59:59", "petrov", 2, 2},
                                   {"2025-04-01 00:00:00", "ivanov", 3, 3}};
    // The entries go straight into HISTORY, because a real change could not be given a stamp and a
    // login of the test's choosing.
    for (const QVariantList &r : rows)
        write(g, QStringLiteral("INSERT INTO HISTORY (STAMP, LOGIN, COMPUTER, TABLE_NAME, ROW_KEY, KIND, VALUES_JSON) "
                                "VALUES (:S, :L, 'pc', 'USERS', :K, :KIND, '{\"NAME\":\"ООО Лес\"}')"),
              {{"S", r[0]}, {"L", r[1]}, {"K", r[2]}, {"KIND", r[3]}});
    const QList<QStringList> table = JournalTable(g.module->MainConnection, {from, to, login, kind});
    QStringList shown;
    // Row 0 holds the column titles, so the entries start at 1; cell 4 is the record's key.
    for (qsizetype i = 1; i < table.size(); ++i)
        shown << table[i][4];
    QCOMPARE(shown, keys);
    QCOMPARE(table.first().size(), table.last().size());
}

void TestHistoryWindows::journalWindowBringsADeletedActBack()
{
    AppGlobals g;
    MessageRecorder messages;
    // Taken from VIOLATIONS so that the act has some: bringing it back must then restore more than
    // a single row.
    const qint64 act = g.db->scalar(QStringLiteral("SELECT MAX(ID_INSPECTION) FROM VIOLATIONS")).toLongLong();
    const int violations = g.db->scalar(QStringLiteral("SELECT COUNT(*) FROM VIOLATIONS WHERE ID_INSPECTION = :A"), {{"A", act}}).toInt();
    // DeleteAct() takes no key, so the list has to stand on the act first.
    QVERIFY(g.module->MainInspections->locate(QStringLiteral("ID_INSPECTION"), act));
    QVERIFY(g.module->DeleteAct());
    QVERIFY(violations > 0);

    bool clicked = false;
    // Runs while ShowHistoryJournal() waits below, and passes over any other dialog. A failed
    // check here returns from the lambda only, so clicked stays false and the test fails outside
    // as well.
    ModalDriver driver([&](QDialog *dialog) {
        if (dialog->objectName() != QLatin1String("HistoryJournal"))
            return;
        auto *view = dialog->findChild<QTableView *>(QStringLiteral("JournalGrid"));
        auto *restore = dialog->findChild<QPushButton *>(QStringLiteral("RestoreButton"));
        QVERIFY(view && restore);
        // With this variable set to a file name, a picture of the window is saved there; otherwise
        // nothing is written.
        const QString shot = qEnvironmentVariable("GLADEMARK_SHOT");
        if (!shot.isEmpty())
            dialog->grab().save(shot);
        // Newest first: the act's violations went before it, so one of them is the next row.
        int actRow = -1;
        // Stops at the first match, which is the newest entry for an act. Column 3 names the kind
        // of record, 4 its key and 5 what happened to it.
        for (int row = 0; row < view->model()->rowCount() && actRow < 0; ++row)
            if (view->model()->index(row, 3).data().toString() == QStringLiteral("Акт освидетельствования"))
                actRow = row;
        QVERIFY(actRow >= 0);
        QCOMPARE(view->model()->index(actRow, 5).data().toString(), QStringLiteral("удаление"));
        QCOMPARE(view->model()->index(actRow, 4).data().toString(), QString::number(act));
        // The button follows the selection: it stays off for a violation deleted along with its
        // act, and comes on for the act itself.
        view->selectRow(actRow + 1);
        QCOMPARE(view->model()->index(actRow + 1, 3).data().toString(), QStringLiteral("Нарушение"));
        QVERIFY(!restore->isEnabled());
        view->selectRow(actRow);
        QVERIFY(restore->isEnabled());
        restore->click();
        clicked = true;
        dialog->reject();
    });
    ShowHistoryJournal(nullptr);
    QVERIFY(clicked);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Акт освидетельствования восстановлен.")});
    // As many violations as were counted before the deletion, so the act came back with its rows.
    QCOMPARE(g.db->scalar(QStringLiteral("SELECT COUNT(*) FROM VIOLATIONS WHERE ID_INSPECTION = :A"), {{"A", act}}).toInt(), violations);
    QVERIFY(g.module->MainInspections->locate(QStringLiteral("ID_INSPECTION"), act)); // the view shows it again
}

// The button sits before OK, in the row and for Tab, and shows the dialog's
// record; a record not stored yet has no history, even where its proposed
// key was an older row's.
void TestHistoryWindows::dialogButtonShowsItsRecord()
{
    AppGlobals g;
    g.module->OpenUsers();
    TDataList *users = g.module->Users;
    QVERIFY(users->locate(QStringLiteral("ID_USER"), 1));
    // Record 1 gets one entry. Record 777 is added and deleted again, so the journal keeps entries
    // under a key that no stored row has any more.
    write(g, QStringLiteral("UPDATE USERS SET NAME = 'ООО Лесхоз' WHERE ID_USER = 1"));
    write(g, QStringLiteral("INSERT INTO USERS (ID_USER, NAME) VALUES (777, 'x')"));
    write(g, QStringLiteral("DELETE FROM USERS WHERE ID_USER = 777"));

    QDialog dialog;
    auto *row = new QHBoxLayout(&dialog);
    auto *name = new QLineEdit(&dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    row->addWidget(name);
    row->addWidget(ok);
    QPushButton *history = AddRecordHistoryButton(ok, users);
    // Both places are checked because a layout's order and the focus ring are separate in Qt:
    // putting a button into the row does not by itself set its Tab position.
    QCOMPARE(row->indexOf(history), row->indexOf(ok) - 1);
    QCOMPARE(name->nextInFocusChain(), history);
    QCOMPARE(history->nextInFocusChain(), ok);

    QStringList shown;
    ModalDriver driver([&](QDialog *d) {
        auto *grid = d->findChild<QTableWidget *>(QStringLiteral("HistoryGrid"));
        // A missing grid gives -1, which cannot be mistaken for an empty history, 0. When there
        // are rows, the first one adds its caption and new value as "caption:value".
        shown << QString::number(grid ? grid->rowCount() : -1);
        if (grid && grid->rowCount() > 0)
            shown << grid->item(0, 3)->text() + QLatin1Char(':') + grid->item(0, 5)->text();
        d->reject();
    });
    history->click();
    QCOMPARE(shown, (QStringList{"1", "Наименование:ООО Лесхоз"}));

    shown.clear();
    // A new record that takes the old key 777 but is not saved. The window must show 0 rows
    // although the journal has entries for that key; cancel() below then drops the record.
    users->append();
    users->setValue(QStringLiteral("ID_USER"), 777);
    history->click();
    QCOMPARE(shown, QStringList{"0"});
    users->cancel();
}

// "Правка → История изменений" names the view's record by its table and key.
void TestHistoryWindows::editMenuShowsTheCurrentRecordOfEveryView()
{
    AppGlobals g;
    TFormMain form;
    QStringList titles;
    ModalDriver driver([&](QDialog *d) {
        titles << d->windowTitle();
        d->reject();
    });
    // One name per main view, in the order of MainViews(); sites appear twice because two views
    // list them. The size check below keeps records[view] within range.
    const QStringList records{"Акт освидетельствования", "Лесосека", "Лесопользователь", "Представитель",
                              "Сотрудник", "Должность", "Доверенность", "Лесосека"};
    QCOMPARE(MainViews().size(), records.size());
    QStringList expected;
    for (int view = 0; view < MainViews().size(); ++view) {
        form.SelectView(view);
        TDataList *list = MainViews()[view].list(form);
        // The list may still be loading after the view is chosen, so this keeps events running
        // until it is ready or the wait runs out.
        QTRY_VERIFY(list->isOpen() && !list->isLoading());
        QVERIFY(list->rowCount() > 0);
        // The last row is made current so that the title has to follow the selection; in a list of
        // several rows, a window that used the first one would show another key.
        list->setCurrentRow(list->rowCount() - 1);
        expected << QStringLiteral("История изменений: %1, код %2")
                        .arg(records[view])
                        .arg(list->value(list->currentRow(), list->fieldIndex(list->keyColumn())).toLongLong());
        form.action("EditHistory")->trigger();
    }
    // Comparing whole lists also catches a view that opened no window, or more than one.
    QCOMPARE(titles, expected);
}

void TestHistoryWindows::journalExported_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::newRow("XLSX") << true;
    QTest::newRow("CSV") << false;
}

// The filtered journal as a spreadsheet reads it: the titles, then the rows
// as shown, a text that looks like a formula kept as text.
void TestHistoryWindows::journalExported()
{
    QFETCH(bool, xlsx);
    AppGlobals g;
    // The user is changed before the post, so newest first puts the post in row 1 and the user in
    // row 2. With the titles in row 0 that makes the three rows counted below.
    write(g, QStringLiteral("UPDATE USERS SET NAME = '=1+1' WHERE ID_USER = 1"));
    write(g, QStringLiteral("UPDATE POSTS SET NAME = 'Лесник' WHERE ID_POST = 1"));
    QTemporaryDir dir;
    const QString file = dir.filePath(xlsx ? QStringLiteral("journal.xlsx") : QStringLiteral("journal.csv"));
    ExportJournal(g.module->MainConnection, {QDate(), QDate(), QString(), int(History::Changed)}, file, xlsx);

    QList<QStringList> rows;
    if (xlsx) {
        const QJsonObject book = ReadXlsx(file);
        QVERIFY2(!book.contains(QStringLiteral("error")), qPrintable(book.value(QStringLiteral("error")).toString()));
        for (const QJsonValue &r : XlsxRows(book, QStringLiteral("Журнал изменений"))) {
            QStringList cells;
            for (const QJsonValue &c : r.toArray()) {
                // Each cell must be stored as text, titles, dates and keys included; this is what
                // keeps =1+1 from being calculated.
                QCOMPARE(c.toObject().value(QStringLiteral("type")).toString(), QStringLiteral("text"));
                cells << c.toObject().value(QStringLiteral("value")).toString();
            }
            rows << cells;
        }
    } else {
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF")); // a spreadsheet then reads it as UTF-8
        // The mark at the start takes three bytes, which are cut off so that they do not become
        // part of the first title.
        const QString text = QString::fromUtf8(bytes.mid(3));
        // The last line end would leave an empty piece, which is skipped. The split knows nothing
        // of quoting, so the texts in this test must hold no semicolon or line break.
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            rows << line.split(QLatin1Char(';'));
    }
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].first(), QStringLiteral("Дата и время"));
    QCOMPARE(rows[1].mid(3, 3), (QStringList{"Должность", "1", "изменение"}));
    // Only the end is compared, as the text before the arrow depends on the name the record had in
    // the database.
    QVERIFY2(rows[1][6].endsWith(QStringLiteral("→ Лесник")), qPrintable(rows[1][6]));
    QCOMPARE(rows[2][3], QStringLiteral("Лесопользователь"));
    QVERIFY2(rows[2][6].endsWith(QStringLiteral("→ =1+1")), qPrintable(rows[2][6]));
}

QTEST_MAIN(TestHistoryWindows)
#include "tst_historywindows.moc"
