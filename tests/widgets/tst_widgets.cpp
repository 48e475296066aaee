/*
 * Tests the number, lookup and date fields, the command wrapper, the data grid and the wait
 * cursor, through key presses, clicks and wheel events as well as direct calls. Tests that need
 * rows open a list on a connection from openDemo(), which notes the connection's name so that
 * cleanup() can remove it once the test's own objects are gone. A function with a _data partner
 * runs once per data row. The default locale is state shared by the whole process, and expected
 * texts such as "12,50" depend on it, so it is put back to Russian after each run. For sorting,
 * the grid's order is checked against one worked out separately from the list's raw values.
 */
#include "db/BackgroundLoad.h"
#include "db/DataList.h"
#include "foundation/Errors.h"
#include "foundation/IniFile.h"
#include "support/MessageRecorder.h"
#include "support/TestDatabase.h"
#include "widgets/Command.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"
#include "widgets/FilterHeader.h"
#include "widgets/LookupBox.h"
#include "widgets/NumberEdit.h"
#include "widgets/WaitCursor.h"

#include <QCollator>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <numeric>

class TestWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void numberEditInput_data();
    void numberEditInput();
    void numberEditSetValueClamps();

    void lookupBoxNoValueAndKeys();
    void lookupBoxWheelWhileClosed();
    void lookupBoxMovesListRow();

    void dateEditRoundTrip();
    void dateEditTypingAfterClick_data();
    void dateEditTypingAfterClick();

    void commandShowsItsError_data();
    void commandShowsItsError();

    void gridSortFollowsCurrentRow();
    void gridSingleSortWhenMultiOff();
    void gridFilterRowNarrowsList();
    void gridFind();
    void gridLayoutKeepsOtherSections();
    void gridSortOrder_data();
    void gridSortOrder();
    void gridDateColumn_data();
    void gridDateColumn();
    void gridBusyWhileLoading_data();
    void gridBusyWhileLoading();

    void waitCursorSaysWhatTakesLong();

private:
    QSqlDatabase openDemo(TestDatabase &db);
    // Names of the connections opened since the last cleanup(); its size also numbers the next
    // one.
    QStringList FConnections;
};

// Runs once, before the first test; cleanup() sets the locale only after a test, so the first one
// needs it from here.
void TestWidgets::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestWidgets::cleanup()
{
    // numberEditInput() may have switched to the C locale, which would change the texts the
    // following tests expect.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // By now the test function has returned and its lists and QSqlDatabase copies are destroyed,
    // so no handle is left on the connections removed here.
    for (const QString &name : std::as_const(FConnections))
        QSqlDatabase::removeDatabase(name);
    FConnections.clear();
}

// Opens one more connection on the test's database. Names count up within a test, "widgets0", then
// "widgets1", and start again after cleanup() has removed them. The database object must outlive
// what uses the connection, so tests declare it first.
QSqlDatabase TestWidgets::openDemo(TestDatabase &db)
{
    const QString name = QStringLiteral("widgets%1").arg(FConnections.size());
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    c.setDatabaseName(db.path());
    // QVERIFY returns without a value, which a function with a result cannot do, so a failure here
    // ends the program.
    if (!c.open())
        qFatal("cannot open the test database");
    FConnections << name;
    return c;
}

// Typing into the field and leaving it, under the Russian locale unless a
// row names another.
void TestWidgets::numberEditInput_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("decimal comma") << "ru_RU" << "12,5" << 2 << 0.0 << 100.0 << 12.5 << "12,50";
    QTest::newRow("keypad point") << "ru_RU" << "12.5" << 2 << 0.0 << 100.0 << 12.5 << "12,50";
    // The first point becomes the comma, the second is dropped, and the 3 still counts: "1,2" and
    // then "1,23".
    QTest::newRow("second separator ignored") << "ru_RU" << "1.2.3" << 2 << 0.0 << 100.0 << 1.23 << "1,23";
    // With two decimals the field is full after "1,23", so 4 and 5 are not taken.
    QTest::newRow("extra decimals refused") << "ru_RU" << "1,2345" << 2 << 0.0 << 100.0 << 1.23 << "1,23";
    // A number above the bound can be typed; it is brought down to 100 when the field is left, not
    // while typing.
    QTest::newRow("above the upper bound") << "ru_RU" << "150" << 1 << 0.0 << 100.0 << 100.0 << "100,0";
    QTest::newRow("below the lower bound") << "ru_RU" << "5" << 0 << 10.0 << 100.0 << 10.0 << "10";
    // With a lower bound of 0 the minus is not taken, and the digit after it still is.
    QTest::newRow("no sign without negatives") << "ru_RU" << "-7" << 0 << 0.0 << 100.0 << 7.0 << "7";
    QTest::newRow("thousands separators")
        << "ru_RU" << "1234567,891" << 3 << 0.0 << 1e9 << 1234567.891 << QStringLiteral("1\u00A0234\u00A0567,891");
    // Dropping the point joins the digits, so 3.5 becomes 35 and not 3 or 4.
    QTest::newRow("point without decimals is ignored") << "ru_RU" << "3.5" << 0 << 0.0 << 100.0 << 35.0 << "35";
    // Nothing is typed after the old text is deleted, and leaving the empty field gives 0.5.
    QTest::newRow("empty field takes the lower bound") << "ru_RU" << "" << 2 << 0.5 << 100.0 << 0.5 << "0,50";
    // Found by fuzzing: with '.' as the locale's point the field's pattern did not compile and took no typing.
    QTest::newRow("C locale point") << "C" << "12.5" << 2 << 0.0 << 100.0 << 12.5 << "12.50";
    QTest::newRow("C locale comma") << "C" << "0,125" << 3 << 0.0 << 100.0 << 0.125 << "0.125";
}

void TestWidgets::numberEditInput()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(int, decimals);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, value);
    QFETCH(QString, shown);

    // Set before the field is made, so the field meets this locale from its construction on.
    QLocale::setDefault(QLocale(locale));
    QWidget window;
    auto *edit = new NumberEdit(&window);
    // A second field that can take the focus, as the bounds are applied when the number field
    // loses it.
    auto *other = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->setDecimals(decimals);
    edit->setRange(minimum, maximum);
    window.show();
    window.activateWindow();
    // Focus changes reach the widgets only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    edit->setFocus();
    // Clears the text the field starts with, so the typed keys are its whole content.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, typed);
    other->setFocus(); // leaving the field applies the bounds
    QTRY_VERIFY(!edit->hasFocus());

    QCOMPARE(edit->value(), value);
    QCOMPARE(edit->text(), shown);
}

// Follows the signal count through three calls: 25 becomes 10 and sends the first, -3.25 becomes
// -3.3 and sends the second, and -3.3 again sends none.
void TestWidgets::numberEditSetValueClamps()
{
    NumberEdit edit;
    edit.setDecimals(1);
    edit.setRange(-10, 10);
    QSignalSpy spy(&edit, &NumberEdit::valueChanged);
    edit.setValue(25);
    QCOMPARE(edit.value(), 10.0);
    edit.setValue(-3.25);
    QCOMPARE(edit.value(), -3.3); // rounded to the shown decimals
    QCOMPARE(edit.text(), QStringLiteral("-3,3"));
    edit.setValue(-3.3);
    QCOMPARE(spy.count(), 2); // an unchanged value sends nothing
    // New bounds and decimals change the one validator, not add another.
    edit.setRange(0, 100);
    edit.setDecimals(3);
    QCOMPARE(edit.findChildren<QValidator *>().size(), 1);
}

// Builds a small lookup table, owned by the given parent. The keys 1, 2 and 5 have a gap and do
// not match the row numbers (key 5 is in row 2), so mixing up key and row would show. SHORT is the
// name's first letter.
static QStandardItemModel *makeKeys(QObject *parent)
{
    auto *model = new QStandardItemModel(0, 3, parent);
    model->setHorizontalHeaderLabels({"ID", "NAME", "SHORT"});
    const QList<QPair<int, QString>> rows{{1, "Один"}, {2, "Два"}, {5, "Пять"}};
    for (const auto &[key, name] : rows) {
        auto *k = new QStandardItem;
        k->setData(key, Qt::EditRole);
        model->appendRow({k, new QStandardItem(name), new QStandardItem(name.left(1))});
    }
    return model;
}

void TestWidgets::lookupBoxNoValueAndKeys()
{
    LookupBox box;
    // Two display columns are shown joined by a dash, so key 5 reads "Пять — П".
    box.setLookup(makeKeys(&box), "ID", QStringList{"NAME", "SHORT"});
    QVERIFY(!box.hasValue());
    QVERIFY(box.keyValue().isNull());
    QCOMPARE(box.currentText(), QString());

    QSignalSpy spy(&box, &LookupBox::keyValueChanged);
    box.setKeyValue(5);
    QCOMPARE(box.keyValue().toInt(), 5);
    QCOMPARE(box.currentText(), QStringLiteral("Пять — П"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().first().toInt(), 5);

    box.setKeyValue(qlonglong(2)); // a key read from SQLite is a 64-bit integer
    QCOMPARE(box.keyValue().toInt(), 2);

    box.setKeyValue(99); // not in the list
    QVERIFY(!box.hasValue());
    QVERIFY(box.keyValue().isNull());
    QCOMPARE(box.currentText(), QString());

    // A real key is set first, so that clearValue() has something to clear and the last signal
    // carries a null key.
    box.setKeyValue(1);
    box.clearValue();
    QVERIFY(box.keyValue().isNull());
    QVERIFY(spy.last().first().isNull());
}

void TestWidgets::lookupBoxWheelWhileClosed()
{
    QWidget window;
    auto *box = new LookupBox(&window);
    box->setLookup(makeKeys(box), "ID", "NAME");
    // Key 2 is the middle of three rows, so the wheel could move the choice in either direction.
    box->setKeyValue(2);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QPointF pos = box->rect().center();
    // The steps do not cancel out: a box that followed them would go from key 2 to 5, back to 2
    // and end at 5.
    for (int delta : {-120, 120, -120}) {
        QWheelEvent wheel(pos, box->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
    }
    QCOMPARE(box->keyValue().toInt(), 2);
}

// The box and the list share one model, and choosing a key in the box also makes that row the
// list's current one. The test starts on the first row and picks the last row's key, so the list
// has to move.
void TestWidgets::lookupBoxMovesListRow()
{
    TestDatabase db;
    QSqlDatabase c = openDemo(db);
    TDataList regions(c);
    regions.setSql("SELECT * FROM REGIONS ORDER BY NAME");
    regions.open();
    QVERIFY(regions.rowCount() > 2);
    LookupBox box;
    box.setLookup(regions.model(), "ID_REGION", "NAME");
    regions.setCurrentRow(0);
    const QVariant lastKey = regions.value(regions.rowCount() - 1, regions.fieldIndex("ID_REGION"));
    box.setKeyValue(lastKey);
    QCOMPARE(regions.currentRow(), regions.rowCount() - 1);
    QCOMPARE(box.currentText(), regions.asString("NAME"));
}

// The field shows the day alone but holds the time too: after setDate() the value still has 14:30.
void TestWidgets::dateEditRoundTrip()
{
    DateEdit edit;
    QCOMPARE(edit.displayFormat(), QStringLiteral("dd.MM.yyyy"));
    const TDateTime value = TDateTime::encode(2023, 3, 9, 14, 30);
    edit.setValue(value);
    QCOMPARE(edit.text(), QStringLiteral("09.03.2023"));
    QCOMPARE(edit.value(), value);
    edit.setDate(QDate(2024, 2, 29));
    QCOMPARE(edit.value(), TDateTime::encode(2024, 2, 29, 14, 30));
    edit.setValue(TDateTime()); // the empty date is showable, not clamped to another day
    QCOMPARE(edit.value(), TDateTime());
}

void TestWidgets::dateEditTypingAfterClick_data()
{
    QTest::addColumn<int>("at"); // the character clicked, in "15.06.2025"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    // Position 1 is between the 1 and the 5 of the day. The typed "03" replaces the whole day, not
    // just the part after the cursor, and month and year stay.
    QTest::newRow("inside the day") << 1 << "03" << QDate(2025, 6, 3);
    QTest::newRow("before the day") << 0 << "28" << QDate(2025, 6, 28);
    QTest::newRow("inside the month") << 4 << "11" << QDate(2025, 11, 15);
    QTest::newRow("inside the year") << 8 << "1999" << QDate(1999, 6, 15);
    // Position 10 is behind the last digit and still belongs to the year.
    QTest::newRow("end of the year") << 10 << "2031" << QDate(2031, 6, 15);
}

void TestWidgets::dateEditTypingAfterClick()
{
    QFETCH(int, at);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit(&window);
    auto *edit = new DateEdit(&window);
    layout->addWidget(other);
    layout->addWidget(edit);
    edit->setDate(QDate(2025, 6, 15));
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus(); // the click also brings the focus, as it does for a user
    // QDateEdit keeps its text in a child line edit, which is where the click and the keys have to
    // go.
    auto *text = edit->findChild<QLineEdit *>();
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("15.06.2025"));
    QPoint point(-1, text->height() / 2); // a point that a click puts the cursor at `at` from
    // Tries each x from the left and takes the first at which the line edit would put its cursor
    // at the wanted character. This way the test does not depend on font or margins; an x still at
    // -1 means no such place was found.
    for (int x = 0; x < text->width() && point.x() < 0; ++x)
        if (text->cursorPositionAt(QPoint(x, point.y())) == at)
            point.setX(x);
    QVERIFY(point.x() >= 0);
    QTest::mouseClick(text, Qt::LeftButton, {}, point);
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClicks(text, typed);
    QCOMPARE(edit->date(), date);
}

void TestWidgets::commandShowsItsError_data()
{
    QTest::addColumn<int>("kind"); // 0 nothing thrown, 1 AppError, 2 another std::exception, 3 not an exception class
    QTest::addColumn<QString>("message");
    QTest::newRow("done") << 0 << QString();
    QTest::newRow("program's error") << 1 << "Нельзя удалить лесосеку.";
    QTest::newRow("library error") << 2 << "disk I/O error";
    // A thrown int carries no text, so a fixed message stands for it.
    QTest::newRow("anything else") << 3 << "Неизвестная ошибка.";
}

void TestWidgets::commandShowsItsError()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    // Made before the click, so that the message the wrapper shows is recorded and can be
    // compared.
    MessageRecorder recorder;
    // A button whose command throws, as a failing storage call does.
    QPushButton button;
    // Counts the runs, to tell a command that ran and threw from one that was never called.
    int ran = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, Command([&](bool checked) {
                         QVERIFY(!checked); // the signal's argument reaches the command
                         ++ran;
                         if (kind == 1)
                             throw AppError(QStringLiteral("Нельзя удалить лесосеку."));
                         if (kind == 2)
                             throw std::runtime_error("disk I/O error");
                         if (kind == 3)
                             throw 42;
                     }));
    button.click(); // would leave through Qt's signal machinery without the wrapper
    QCOMPARE(ran, 1);
    QCOMPARE(recorder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        QCOMPARE(recorder.titles(), QStringList{QStringLiteral("Ошибка")});
        QCOMPARE(recorder.messages().first().kind, MsgKind::Error);
    }
    // The caller learns whether the command ended on an error.
    QCOMPARE(RunCommand([&] { button.click(); }), true);
    QCOMPARE(ran, 2);
    QCOMPARE(RunCommand([] { throw AppError(QStringLiteral("нет")); }), false);
}

void TestWidgets::gridSortFollowsCurrentRow()
{
    TestDatabase db;
    QSqlDatabase c = openDemo(db);
    TDataList list(c);
    // The query's fields are in the same order as the grid's columns below, so 1 and 2 mean region
    // and name in both.
    list.setSql("SELECT ID_DISTRICT, ID_REGION, NAME FROM DISTRICTS ORDER BY ID_DISTRICT");
    list.open();
    QVERIFY(list.rowCount() > 5);

    DataGrid grid;
    grid.setColumns({{"ID_DISTRICT", "Код"}, {"ID_REGION", "Область"}, {"NAME", "Район"}});
    grid.setList(&list);

    // Region ascending, then name descending within a region.
    grid.titleClicked(1, false);
    // With true as second argument a click adds the column to the sort, ascending; the second such
    // click turns it to descending and leaves the region as first key.
    grid.titleClicked(2, true);
    grid.titleClicked(2, true);
    QCOMPARE(grid.sortColumns(), (QList<QPair<QString, Qt::SortOrder>>{{"ID_REGION", Qt::AscendingOrder},
                                                                        {"NAME", Qt::DescendingOrder}}));
    // Compares names by the rules of the default locale, as plain character codes would not give
    // the Russian alphabetical order in every case.
    QCollator collator{QLocale()};
    for (int r = 1; r < list.rowCount(); ++r) {
        // listRow() turns a row as shown into the list's own row; the list itself is not reordered
        // by the grid's sort.
        const int a = grid.listRow(r - 1), b = grid.listRow(r);
        const qlonglong ra = list.value(a, 1).toLongLong(), rb = list.value(b, 1).toLongLong();
        QVERIFY(ra <= rb);
        // Names need to fall only within one region; at a change of region they may start high
        // again.
        if (ra == rb)
            QVERIFY(collator.compare(list.value(a, 2).toString(), list.value(b, 2).toString()) >= 0);
    }
    QVERIFY(grid.model()->headerData(2, Qt::Horizontal).toString().startsWith(QStringLiteral("Район \u25BC")));

    // Selecting a row moves the list; moving the list selects the row.
    grid.selectRow(3);
    QCOMPARE(list.currentRow(), grid.listRow(3));
    list.setCurrentRow(grid.listRow(6));
    QCOMPARE(grid.currentIndex().row(), 6);

    // A refresh keeps the sort and the selection of the current row.
    const int current = list.currentRow();
    list.refresh();
    QCOMPARE(list.currentRow(), current);
    QCOMPARE(grid.currentIndex().row(), 6);
    QCOMPARE(grid.sortColumns().size(), 2);
}

// Needs no list: the sort is kept by column even with no rows. A click on another column replaces
// the sort, a second click on the same one reverses it, and NOTE, made with false, ignores clicks.
void TestWidgets::gridSingleSortWhenMultiOff()
{
    DataGrid grid;
    grid.setColumns({{"ID", "Код"}, {"NAME", "Наименование"}, {"NOTE", "Примечание", false}});
    grid.setMultiSort(false);
    grid.titleClicked(0, false);
    grid.titleClicked(1, true); // Ctrl does not add a column here
    QCOMPARE(grid.sortColumns(), (QList<QPair<QString, Qt::SortOrder>>{{"NAME", Qt::AscendingOrder}}));
    grid.titleClicked(1, false);
    QCOMPARE(grid.sortColumns(), (QList<QPair<QString, Qt::SortOrder>>{{"NAME", Qt::DescendingOrder}}));
    grid.titleClicked(2, false); // not sortable
    QCOMPARE(grid.sortColumns(), (QList<QPair<QString, Qt::SortOrder>>{{"NAME", Qt::DescendingOrder}}));
}

void TestWidgets::gridFilterRowNarrowsList()
{
    TestDatabase db;
    QSqlDatabase c = openDemo(db);
    TDataList list(c);
    list.setSql("SELECT ID_DISTRICT, ID_REGION, NAME FROM DISTRICTS ORDER BY ID_DISTRICT");
    list.open();
    const int all = list.rowCount();
    // Taken from the last row, then typed in upper case below, so that a match shows the filter
    // ignores case.
    const QString name = list.value(all - 1, 2).toString();

    DataGrid grid;
    // The grid leaves out ID_REGION, so the name is grid column 1 but list field 2.
    grid.setColumns({{"ID_DISTRICT", "Код"}, {"NAME", "Район"}});
    grid.setList(&list);
    grid.setFilterRowVisible(true);
    QVERIFY(grid.filterHeader()->filterEdit(1));
    grid.setFilterText("NAME", name.toUpper());
    // The filter is applied after a delay, so the test keeps the event loop running until the
    // count drops.
    QTRY_VERIFY(list.rowCount() < all); // after the pause in typing
    QVERIFY(list.rowCount() >= 1);
    for (int r = 0; r < list.rowCount(); ++r)
        QVERIFY(list.value(r, 2).toString().contains(name, Qt::CaseInsensitive));
    // The filter narrows the list itself, and the grid has to show the same number of rows.
    QCOMPARE(grid.model()->rowCount(), list.rowCount());

    // Hiding the filter row also lifts its filter, and does so at once, without the pause.
    grid.setFilterRowVisible(false);
    QCOMPARE(list.rowCount(), all);
}

void TestWidgets::gridFind()
{
    TestDatabase db;
    QSqlDatabase c = openDemo(db);
    TDataList list(c);
    list.setSql("SELECT ID_REGION, NAME FROM REGIONS ORDER BY ID_REGION");
    list.open();
    DataGrid grid;
    grid.setColumns({{"ID_REGION", "Код"}, {"NAME", "Область"}});
    grid.setList(&list);
    list.first();
    const QString target = list.value(list.rowCount() - 1, 1).toString();
    // Four characters from inside the name, starting at its second, so the search has to match in
    // the middle of a text. An earlier region may contain them too, so the check below asks for
    // the text and not for the last row.
    QVERIFY(grid.findNext(target.mid(1, 4), 1));
    QCOMPARE(list.asString("NAME").contains(target.mid(1, 4)), true);
    // From the last row a forward search has nothing ahead of it and must not start over at the
    // top, where the wanted name is.
    list.last();
    QVERIFY(!grid.findNext(list.value(0, 1).toString(), 1)); // forward only
    QVERIFY(!grid.findNext(QStringLiteral("нет такого текста"), -1));
}

void TestWidgets::gridLayoutKeepsOtherSections()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Glademark.ini");
    // Holds what saving must leave alone, a comment line, CRLF line ends and two other sections,
    // and in [Grid] an old key that must go.
    const QByteArray before = "; settings\r\n[ProgramOptions]\r\nRegionID=7\r\n\r\n[Grid]\r\nStale=1\r\n\r\n[Other]\r\nKey=Value\r\n";
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    const QList<GridColumn> columns{{"ID", "Код"}, {"NAME", "Наименование"}, {"DATE", "Дата"}, {"NOTE", "Примечание"}};
    {
        DataGrid grid;
        grid.setColumns(columns);
        QHeaderView *h = grid.horizontalHeader();
        // moveSection() takes visual positions, so the logical column 2 is translated first. The
        // order becomes DATE, ID, NAME, NOTE.
        h->moveSection(h->visualIndex(2), 0); // DATE first
        h->resizeSection(1, 177);
        h->setSectionHidden(3, true);
        // DATE ascending comes first; the two adding clicks on ID then put it second and turn it
        // to descending.
        grid.titleClicked(2, false);
        grid.titleClicked(0, true);
        grid.titleClicked(0, true);
        grid.verticalHeader()->setDefaultSectionSize(31);
        grid.saveLayout(file, "Grid");
    }
    TIniFile ini(file);
    QCOMPARE(ini.ReadString("ProgramOptions", "RegionID"), QStringLiteral("7"));
    QCOMPARE(ini.ReadString("Other", "Key"), QStringLiteral("Value"));
    QVERIFY(!ini.ValueExists("Grid", "Stale")); // the section is emptied first
    {
        // Reads the raw bytes as well, since reading values through TIniFile would not show a lost
        // comment or changed line ends.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        QVERIFY(after.startsWith("; settings\r\n[ProgramOptions]\r\nRegionID=7\r\n"));
        QVERIFY(after.contains("[Other]\r\nKey=Value\r\n"));
    }

    // A new grid with the same columns and nothing else set, so the layout found below can only
    // come from the file.
    DataGrid restored;
    restored.setColumns(columns);
    restored.restoreLayout(file, "Grid");
    QHeaderView *h = restored.horizontalHeader();
    QCOMPARE(h->logicalIndex(0), 2);
    QCOMPARE(h->logicalIndex(1), 0);
    QCOMPARE(h->sectionSize(1), 177);
    QVERIFY(h->isSectionHidden(3));
    QVERIFY(!h->isSectionHidden(1));
    QCOMPARE(restored.sortColumns(), (QList<QPair<QString, Qt::SortOrder>>{{"DATE", Qt::AscendingOrder},
                                                                            {"ID", Qt::DescendingOrder}}));
    QCOMPARE(restored.verticalHeader()->defaultSectionSize(), 31);

    // A missing section leaves the grid as designed.
    DataGrid fresh;
    fresh.setColumns(columns);
    fresh.restoreLayout(file, "NoSuchSection");
    QCOMPARE(fresh.horizontalHeader()->logicalIndex(0), 0);
    QVERIFY(fresh.sortColumns().isEmpty());
}

// A table VALS (ID, V) holding the values in order, keys from 1.
static void fillValues(const TestDatabase &db, const QVariantList &values)
{
    db.exec("CREATE TABLE VALS (ID INTEGER PRIMARY KEY, V)");
    for (int i = 0; i < values.size(); ++i)
        db.exec("INSERT INTO VALS (ID, V) VALUES (:ID, :V)", {{"ID", i + 1}, {"V", values[i]}});
}

// The list rows in the order of comparing each pair of raw values, equal values in list order.
static QList<int> comparedOrder(const TDataList &list, int field, Qt::SortOrder order)
{
    QList<int> rows(list.rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int c = GridSortProxy::compareValues(list.value(a, field), list.value(b, field));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    return rows;
}

// The list rows in the order the grid shows them, in the same form as comparedOrder() returns.
static QList<int> gridOrder(const DataGrid &grid)
{
    QList<int> rows;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        rows << grid.listRow(r);
    return rows;
}

void TestWidgets::gridSortOrder_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("shown"); // the sorted column, top to bottom
    QTest::addColumn<QVariant>("added");    // stored as a new row, then over the first row

    // The null and the empty text both show as empty and come first. "участок 9" precedes "Участок
    // 10" because the digits count as 9 and 10; compared character by character, 1 would come
    // before 9.
    QTest::newRow("texts: empty first, numbers inside by value, case ignored")
        << QVariantList{"Участок 10", "участок 9", QVariant(), "", "Бор"} << int(Qt::AscendingOrder)
        << QStringList{"", "", "Бор", "участок 9", "Участок 10"} << QVariant("Участок 9а");
    QTest::newRow("numbers as numbers")
        << QVariantList{10, 9.5, 100, QVariant(), -1} << int(Qt::AscendingOrder)
        << QStringList{"", "-1", "9,5", "10", "100"} << QVariant(9.75);
    QTest::newRow("descending, equal values in list order")
        << QVariantList{"b", "a", "B", "c"} << int(Qt::DescendingOrder) << QStringList{"c", "b", "B", "a"}
        << QVariant("A");
    // By shown text 01.05.2023 would come before 31.12.2022. The three forms of 1 May are one
    // value and show alike. The added 09:59:59 belongs just before the 10:00 of the same day,
    // though both show 15.01.2023.
    QTest::newRow("dates by their value, not their shown text")
        << QVariantList{"2023-05-01 00:00:00", "2022-12-31 00:00:00", "2023-05-01", "2023-01-15 10:00", "2023-05-01 00:00"}
        << int(Qt::AscendingOrder) << QStringList{"31.12.2022", "15.01.2023", "01.05.2023", "01.05.2023", "01.05.2023"}
        << QVariant("2023-01-15 09:59:59");
    QTest::newRow("dates, then an empty one")
        << QVariantList{"2024-02-01", "2023-02-01"} << int(Qt::DescendingOrder) << QStringList{"01.02.2024", "01.02.2023"}
        << QVariant();
    // The added value makes this a column of dates and text, and the rows already sorted must
    // still agree with the comparison.
    QTest::newRow("dates, then a text that is not one")
        << QVariantList{"2024-02-01", "2023-02-01"} << int(Qt::AscendingOrder) << QStringList{"01.02.2023", "01.02.2024"}
        << QVariant("без даты");
    // Three of the values are texts and 40 is a number, yet they line up as 5, 7, 40, 100.
    QTest::newRow("numbers among texts by their written form")
        << QVariantList{"5", 40, "100", "7"} << int(Qt::AscendingOrder) << QStringList{"5", "7", "40", "100"}
        << QVariant(6);
}

void TestWidgets::gridSortOrder()
{
    QFETCH(QVariantList, values);
    QFETCH(int, order);
    QFETCH(QStringList, shown);
    QFETCH(QVariant, added);
    TestDatabase db;
    fillValues(db, values);
    // Declared after db and so destroyed before it; the list keeps the connection until then.
    TDataList list(openDemo(db));
    list.setSql("SELECT ID, V FROM VALS ORDER BY ID");
    list.open();
    DataGrid grid;
    grid.setColumns({{"ID", "Код"}, {"V", "Значение"}});
    grid.setList(&list);
    grid.setSortColumns({{"V", Qt::SortOrder(order)}});

    QStringList texts;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        texts << grid.model()->index(r, 1).data().toString();
    QCOMPARE(texts, shown);
    // The two checks complete each other: comparedOrder() uses the proxy's own compareValues(), so
    // it can tell whether the grid sorts by that comparison, while the fixed texts above tell
    // whether the comparison itself is right.
    QCOMPARE(gridOrder(grid), comparedOrder(list, 1, Qt::SortOrder(order)));

    // Rows that come and change afterwards take their places among the others.
    list.append();
    // The next free key, as fillValues() numbered the rows from 1.
    list.setValue("ID", values.size() + 1);
    list.setValue("V", added);
    list.post();
    QCOMPARE(gridOrder(grid), comparedOrder(list, 1, Qt::SortOrder(order)));
    // Row 0 is counted in the list, not in the grid. It gets the same value as the appended row,
    // so the two are now equal and must stand in list order.
    list.setCurrentRow(0);
    list.edit();
    list.setValue("V", added);
    list.post();
    QCOMPARE(gridOrder(grid), comparedOrder(list, 1, Qt::SortOrder(order)));
    // Removing a row shifts the list rows after it, and the grid's row numbers have to follow.
    list.setCurrentRow(1);
    list.deleteCurrent();
    QCOMPARE(gridOrder(grid), comparedOrder(list, 1, Qt::SortOrder(order)));
}

void TestWidgets::gridDateColumn_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("kept"); // keys of the rows the filter keeps

    // The filter "12.2024" is found in "31.12.2024" and "01.12.2024", the rows with keys 2 and 4.
    // A time of day, even a fraction of a second, is not shown.
    QTest::newRow("dates with and without a time")
        << QVariantList{"2023-05-01 10:20:30", "2024-12-31", QVariant(), "2024-12-01 00:00:00.5"}
        << QStringList{"01.05.2023", "31.12.2024", "", "01.12.2024"} << "12.2024" << QList<int>{2, 4};
    // The first date shows as "01.05.2023", which does not contain "2023-05", so no row is kept.
    QTest::newRow("the stored form of a date is not what the filter sees")
        << QVariantList{"2023-05-01", "2024-05-02"} << QStringList{"01.05.2023", "02.05.2024"} << "2023-05"
        << QList<int>{};
    // One text that is no date is enough for the whole column to appear as stored, so here
    // "2023-05" matches both rows.
    QTest::newRow("a column with other texts shows them as stored")
        << QVariantList{"2023-05-01", "Лесосека 2023-05"} << QStringList{"2023-05-01", "Лесосека 2023-05"}
        << "2023-05" << QList<int>{1, 2};
    // "4,2" occurs only in the third number, across its decimal comma, so the filter works on the
    // text in the locale's form.
    QTest::newRow("numbers in the locale")
        << QVariantList{12.5, 3, 1234.25} << QStringList{"12,5", "3", QStringLiteral("1\u00A0234,25")} << "4,2"
        << QList<int>{3};
}

void TestWidgets::gridDateColumn()
{
    QFETCH(QVariantList, values);
    QFETCH(QStringList, shown);
    QFETCH(QString, filter);
    QFETCH(QList<int>, kept);
    TestDatabase db;
    fillValues(db, values);
    TDataList list(openDemo(db));
    list.setSql("SELECT ID, V FROM VALS ORDER BY ID");
    list.open();
    DataGrid grid;
    grid.setColumns({{"ID", "Код"}, {"V", "Значение"}});
    grid.setList(&list);

    QStringList texts;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        texts << grid.model()->index(r, 1).data().toString();
    QCOMPARE(texts, shown);

    // Find looks at the shown text, as the filter does.
    grid.selectionModel()->clearCurrentIndex();
    // With the current cell cleared, the search can also find a match in the first row. It has to
    // stop at the first row the filter would keep, or report failure if there is none.
    QCOMPARE(grid.findNext(filter, 1), !kept.isEmpty());
    if (!kept.isEmpty())
        QCOMPARE(list.value(list.currentRow(), 0).toInt(), kept.first());

    grid.setFilterRowVisible(true);
    grid.setFilterText("V", filter);
    // Applies the filter at once, so the test need not wait out the pause in typing.
    grid.applyFilters();
    QList<int> keys;
    for (int r = 0; r < list.rowCount(); ++r)
        keys << list.value(r, 0).toInt();
    QCOMPARE(keys, kept);
}

void TestWidgets::gridBusyWhileLoading_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");
    QTest::newRow("rows arrive") << "SELECT ID_REGION, NAME FROM REGIONS ORDER BY ID_REGION" << 1;
    // The table does not exist, so reading fails; the loading label has to go away in this case
    // too.
    QTest::newRow("reading fails") << "SELECT ID_REGION, NAME FROM NO_SUCH_TABLE" << 0;
}

void TestWidgets::gridBusyWhileLoading()
{
    QFETCH(QString, sql);
    QFETCH(int, rows);
    TestDatabase db;
    TDataList list(openDemo(db));
    list.setSql(sql);
    // The loader gets the database's path and not the list's connection; Qt allows a connection to
    // be used only in the thread that made it.
    TBackgroundLoad loader(db.path(), {&list});
    DataGrid grid;
    grid.setColumns({{"ID_REGION", "Код"}, {"NAME", "Область"}});
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setList(&list);
    auto *label = grid.viewport()->findChild<QLabel *>("LoadingLabel");
    QVERIFY(label);
    // The list has not been opened and the loader not started, and the grid already counts as
    // loading.
    QVERIFY(grid.isLoading());
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("Загрузка..."));
    // The label covers the whole viewport, so no empty grid shows through.
    QCOMPARE(label->geometry(), grid.viewport()->rect());

    loader.start();
    // Waits with the event loop running, which the loader's result needs to reach the list and the
    // grid.
    QTRY_VERIFY(!label->isVisible());
    QVERIFY(!grid.isLoading());
    // Compares whether there are rows at all, not how many: the column holds 1 for some and 0 for
    // none.
    QCOMPARE(grid.model()->rowCount() > 0, rows > 0);
}

void TestWidgets::waitCursorSaysWhatTakesLong()
{
    QMainWindow window;
    QStatusBar *status = window.statusBar();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString text = QStringLiteral("Сжатие базы данных...");
    {
        // The object's lifetime is the waiting time: the cursor is set here, and at the end of the
        // block both cursor and message are gone. It is given the text alone and still finds the
        // status bar of the shown window.
        const TWaitCursor wait(text);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // After 300 ms there must still be no message; it may then take up to 3 more seconds to
        // appear.
        QTest::qWait(300);
        QCOMPARE(status->currentMessage(), QString()); // a moment is not worth a word
        QTRY_COMPARE_WITH_TIMEOUT(status->currentMessage(), text, 3000);
    }
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(status->currentMessage(), QString());

    // It took long last time: this time it says so at once, though a blocking
    // operation gives the loop no turn.
    {
        // The first object is gone, so what is remembered outlives it. This block depends on the
        // one above having lasted long enough to show its message. No event loop runs between the
        // two lines, so the text must be there on return from the constructor.
        const TWaitCursor wait(text);
        QCOMPARE(status->currentMessage(), text);
    }
    QCOMPARE(status->currentMessage(), QString());
    QVERIFY(!QApplication::overrideCursor());
    // That one was quick, so the next one waits again before it speaks; another
    // operation's message is left alone.
    status->showMessage(QStringLiteral("Готово"));
    {
        // Depends on the block before having been short. The message is not shown in this time,
        // and the end of the wait must not clear a text it did not put there.
        const TWaitCursor wait(text);
        QCOMPARE(status->currentMessage(), QStringLiteral("Готово"));
    }
    QCOMPARE(status->currentMessage(), QStringLiteral("Готово"));
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
