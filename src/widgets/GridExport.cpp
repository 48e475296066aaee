/*
 * Turns a grid into a spreadsheet or into text tables, following what is on screen. Both paths
 * take the visible columns in screen order and the rows in the grid's sorted, filtered order. The
 * spreadsheet path maps each view row to its list row and reads raw values, so numbers and dates
 * stay typed; the text path asks the grid's model for display strings. GridTable's result feeds
 * CsvText or TabText, which handle separators and line breaks.
 */
#include "widgets/GridExport.h"

#include "widgets/CellText.h"
#include "widgets/DataGrid.h"
#include "widgets/XlsxBook.h"

#include <QDate>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace {

// The grid's shown columns in their order on screen.
QList<int> shownColumns(const DataGrid &grid)
{
    const QHeaderView *header = grid.horizontalHeader();
    QList<int> columns;
    // Walks the visual positions and stores logical indexes: if the user dragged column 2 to the
    // front, the result starts with 2.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

const GridModel *gridModelOf(const DataGrid &grid)
{
    // The grid normally shows a proxy; the typed data and field numbers live in the model beneath
    // it.
    const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(grid.model());
    return qobject_cast<const GridModel *>(proxy ? proxy->sourceModel() : grid.model());
}

} // namespace

namespace {

// A cell's raw value as a spreadsheet takes it.
QVariant typedValue(const QVariant &raw, bool dateColumn)
{
    switch (raw.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return raw;
    case QMetaType::QString:
        if (dateColumn) {
            const QString text = raw.toString();
            // Only the first ten characters are parsed, so 2024-05-17T10:30:00 becomes the date 17
            // May 2024 and its time is dropped. Other texts in a date column stay text.
            if (CellText::isIsoDate(text.toUtf8()))
                return QDate::fromString(text.left(10), Qt::ISODate);
            return text;
        }
        return raw;
    default:
        return CellText::shown(raw, dateColumn);
    }
}

} // namespace

QVariant GridCellValue(const DataGrid &grid, int viewRow, int column)
{
    const GridModel *model = gridModelOf(grid);
    const TDataList *list = model ? model->list() : nullptr;
    const int field = model ? model->fieldOf(column) : -1;
    // No list, or a column without a field in it, gives an empty text.
    if (!list || field < 0)
        return QString();
    return typedValue(list->value(grid.listRow(viewRow), field), model->showsDates(column));
}

void WriteGridXlsx(const DataGrid &grid, const QString &fileName, const QString &sheetName)
{
    const QList<int> columns = shownColumns(grid);
    QStringList titles;
    QList<int> widths;
    for (int c : columns) {
        titles << grid.columns().value(c).title;
        widths << grid.columnWidth(c);
    }
    TXlsxBook book(fileName);
    book.addSheet(sheetName, titles, widths);
    // Each column's field and kind once; the rows straight from the list in the grid's order.
    const GridModel *model = gridModelOf(grid);
    const TDataList *list = model ? model->list() : nullptr;
    QList<int> fields;
    QList<bool> dates;
    for (int c : columns) {
        fields << (model ? model->fieldOf(c) : -1);
        dates << (model && model->showsDates(c));
    }
    const int rows = list ? grid.model()->rowCount() : 0;
    QVariantList cells;
    for (int row = 0; row < rows; ++row) {
        // The mapping goes through the proxy, which is how the file follows the sort and the
        // filter.
        const int listRow = grid.listRow(row);
        cells.clear();
        // A column without a field still adds an empty cell, otherwise the later cells would slide
        // under the wrong titles.
        for (int i = 0; i < fields.size(); ++i)
            cells << (fields[i] < 0 ? QVariant() : typedValue(list->value(listRow, fields[i]), dates[i]));
        book.addRow(cells);
    }
    book.close();
}

QList<QStringList> GridTable(const DataGrid &grid, bool selectedOnly)
{
    const QAbstractItemModel *model = grid.model();
    const QList<int> columns = shownColumns(grid);
    QList<QStringList> table;
    QStringList titles;
    for (int c : columns)
        titles << grid.columns().value(c).title;
    table << titles;
    for (int row = 0; row < model->rowCount(); ++row) {
        // Titles are already in the table, so an empty selection yields the title row alone.
        if (selectedOnly && !grid.selectionModel()->isRowSelected(row, {}))
            continue;
        QStringList cells;
        for (int c : columns)
            cells << model->index(row, c).data(Qt::DisplayRole).toString();
        table << cells;
    }
    return table;
}

QString CsvField(const QString &text)
{
    QString field = text;
    // The apostrophe goes in before the quoting, so it ends up inside the quotes: =A1;B1 becomes
    // "'=A1;B1". A negative number such as -5 gets it too and becomes '-5.
    if (!field.isEmpty() && QStringLiteral("=+-@").contains(field.front()))
        field.prepend(QLatin1Char('\''));
    if (field.contains(QLatin1Char('"')) || field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('\n'))
        || field.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer pair is added, or the outer pair would be
        // doubled as well: a"b becomes "a""b".
        field.replace(QLatin1String("\""), QLatin1String("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

QByteArray CsvText(const QList<QStringList> &table)
{
    QString text;
    for (const QStringList &row : table) {
        QStringList fields;
        for (const QString &cell : row)
            fields << CsvField(cell);
        text += fields.join(QLatin1Char(';')) + QLatin1String("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString TabText(const QList<QStringList> &table)
{
    QString text;
    for (const QStringList &row : table) {
        QStringList cells;
        for (QString cell : row) {
            // The pair is replaced first so that a CR LF leaves one space, not two.
            cell.replace(QLatin1String("\r\n"), QLatin1String(" "));
            for (QChar c : {QLatin1Char('\t'), QLatin1Char('\n'), QLatin1Char('\r')})
                cell.replace(c, QLatin1Char(' '));
            cells << cell;
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}
