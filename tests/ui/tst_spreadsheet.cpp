// Views to XLSX as the user sees them, read back by a real reader (openpyxl):
// the shown columns in their order, the sort and the filter, typed cells, the
// bold and frozen title row, the widths; texts that look like formulas stay texts.
#include "db/DBMain.h"
#include "db/DataList.h"
#include "support/AppGlobals.h"
#include "support/XlsxReader.h"
#include "ui/Main.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"

#include <QHeaderView>
#include <QTemporaryDir>
#include <QtTest>

// Arranges a grid as a user would, exports it through the main window and compares the file, read
// back as JSON, with what the grid itself reports. One test covers layout and types on the acts,
// the other single difficult texts on the posts.
class TestSpreadsheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void actsViewAsShown();
    void textsStayTexts_data();
    void textsStayTexts();
};

// Sorts, filters, hides and moves columns first, then walks the exported sheet cell by cell beside
// the grid's own table.
void TestSpreadsheet::actsViewAsShown()
{
    AppGlobals g;
    TFormMain form;
    form.SelectView(ActsId);
    DataGrid *grid = form.InspectionsGrid;
    // Waits for all rows, so that the count taken next is the full one and not a partial load.
    grid->list()->waitLoaded();
    const int all = grid->model()->rowCount();
    // The user's view: sorted by date, newest first; one forest user's acts;
    // the enterprise's column hidden, the date moved to the front.
    grid->setSortColumns({{"DATE", Qt::DescendingOrder}, {"ID_INSPECTION", Qt::AscendingOrder}});
    grid->setFilterRowVisible(true);
    grid->setFilterText("USER_NAME", QStringLiteral("Нарочанский"));
    grid->applyFilters();
    QHeaderView *header = grid->horizontalHeader();
    header->setSectionHidden(grid->columnOf("FORESTRY_NAME"), true);
    // columnOf() gives the logical column while moveSection() wants visual positions, hence the
    // translation.
    header->moveSection(header->visualIndex(grid->columnOf("DATE")), 0);
    const int shown = grid->model()->rowCount();
    // Fewer rows than before proves the filter took effect, and more than one leaves something for
    // the sort to order.
    QVERIFY(shown > 1 && shown < all);

    QTemporaryDir dir;
    const QString file = dir.filePath("acts.xlsx");
    form.ExportXlsx(file);
    const QJsonObject book = ReadXlsx(file);
    QVERIFY2(!book.contains("error"), qPrintable(book.value("error").toString()));
    const QJsonObject sheet = book.value("sheets").toArray().first().toObject();
    QCOMPARE(sheet.value("name").toString(), QStringLiteral("АКТЫ"));
    // Freezing at A2 keeps everything above that cell in place, which is the title row alone.
    QCOMPARE(sheet.value("freeze").toString(), QStringLiteral("A2"));

    const QList<QStringList> table = GridTable(*grid);
    const QJsonArray rows = sheet.value("rows").toArray();
    // Both tables count the title row, so data row r of the file is grid row r - 1.
    QCOMPARE(rows.size(), table.size());
    QCOMPARE(table[0].first(), QStringLiteral("Дата"));
    QVERIFY(!table[0].contains(QStringLiteral("Лесхоз")));

    // Which column of the file holds which column of the grid, and what type it must have.
    QList<int> logical;
    // Walks the columns in visual order and skips the hidden ones, so logical[c] is the grid
    // column behind column c of the file.
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            logical << header->logicalIndex(v);
    // Only these columns have a type fixed in advance; the others are compared according to the
    // type the file gives them.
    const QHash<QString, QString> types{{"DATE", "date"}, {"ID_INSPECTION", "number"}, {"AREA", "number"},
                                        {"USER_NAME", "text"}, {"COMPARTMENT", "text"}};
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray cells = rows[r].toArray();
        QCOMPARE(cells.size(), table[r].size());
        for (int c = 0; c < cells.size(); ++c) {
            const QJsonObject cell = cells[c].toObject();
            const QString shownText = table[r][c];
            const QString name = grid->columns().value(logical[c]).name;
            if (r == 0) {
                QCOMPARE(cell.value("value").toString(), shownText);
                QVERIFY(cell.value("bold").toBool());
                continue;
            }
            QVERIFY(!cell.value("bold").toBool());
            const QString type = cell.value("type").toString();
            // Empty cells are exempt, since a date or number column may have nothing to store.
            if (types.contains(name) && !shownText.isEmpty())
                QCOMPARE(type, types.value(name));
            // Numbers are compared with the grid's value and not with its shown text. Dates come
            // back in ISO form and are turned round first: 2025-06-15 becomes 15.06.2025.
            if (type == "number")
                QCOMPARE(cell.value("value").toDouble(), GridCellValue(*grid, r - 1, logical[c]).toDouble());
            else if (type == "date")
                QCOMPARE(QDate::fromString(cell.value("value").toString(), Qt::ISODate).toString("dd.MM.yyyy"),
                         shownText);
            else if (type == "empty")
                QCOMPARE(shownText, QString());
            else
                QCOMPARE(cell.value("value").toString(), shownText);
        }
    }
    // The newest act first: the sort as shown.
    const QString firstDate = rows[1].toArray()[0].toObject().value("value").toString();
    const QString lastDate = rows[rows.size() - 1].toArray()[0].toObject().value("value").toString();
    // ISO dates start with the year, so comparing them as strings gives calendar order.
    QVERIFY(firstDate >= lastDate);

    // As wide as on screen (the file keeps widths in characters of 7 pixels).
    const QJsonObject widths = sheet.value("widths").toObject();
    // A column 70 pixels wide should be stored as about 10 characters. The tolerance of 0.3
    // characters is roughly 2 pixels. Letters are counted up from A, which holds for the first 26
    // columns.
    for (int c = 0; c < logical.size(); ++c) {
        const QString letter = QString(QChar('A' + c));
        const double px = grid->columnWidth(logical[c]);
        QVERIFY2(std::abs(widths.value(letter).toDouble() - px / 7.0) < 0.3, qPrintable(letter));
    }
}

// Texts that a spreadsheet could take for something else: a leading =, +, - or @ suggests a
// formula, and "0012" would lose its zeros as a number. Quotes, semicolons and line breaks must
// come through unchanged too.
void TestSpreadsheet::textsStayTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("equals") << "=1+1";
    QTest::newRow("plus") << "+7 900";
    QTest::newRow("minus") << "-5";
    QTest::newRow("at") << "@SUM(A1)";
    QTest::newRow("formula with a semicolon") << "=A1;B1";
    QTest::newRow("quotes") << "Мастер \"леса\"";
    QTest::newRow("semicolon") << "Лесничий; мастер";
    QTest::newRow("line break") << "Мастер\nлеса";
    QTest::newRow("digits") << "0012";
}

void TestSpreadsheet::textsStayTexts()
{
    QFETCH(QString, name);
    AppGlobals g;
    // Bound as a parameter, so quotes and line breaks reach the table exactly as given, and
    // inserted before the window reads the list.
    g.db->exec("INSERT INTO POSTS (ID_POST, NAME) VALUES (900, :N)", {{"N", name}});
    TFormMain form;
    form.SelectView(PostsID);
    form.PostsGrid->setFilterRowVisible(true);
    // Narrows the view to the new post, so that the second row of the file is certain to be it.
    form.PostsGrid->setFilterText("ID_POST", "900");
    form.PostsGrid->applyFilters();
    QCOMPARE(form.PostsGrid->model()->rowCount(), 1);

    QTemporaryDir dir;
    const QString file = dir.filePath("posts.xlsx");
    form.ExportXlsx(file);
    const QJsonArray rows = XlsxRows(ReadXlsx(file));
    QCOMPARE(rows.size(), 2);
    const QJsonArray row = rows[1].toArray();
    // The key beside the text must still be a number: keeping texts as texts may not turn the
    // whole row into text.
    QCOMPARE(row[0].toObject().value("type").toString(), QStringLiteral("number"));
    QCOMPARE(row[0].toObject().value("value").toDouble(), 900.0);
    QCOMPARE(row[1].toObject().value("type").toString(), QStringLiteral("text"));
    QCOMPARE(row[1].toObject().value("value").toString(), name);
}

QTEST_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
