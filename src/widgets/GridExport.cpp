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
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

const GridModel *gridModelOf(const DataGrid &grid)
{
    const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(grid.model());
    return qobject_cast<const GridModel *>(proxy ? proxy->sourceModel() : grid.model());
}

} // namespace

QVariant GridCellValue(const DataGrid &grid, int viewRow, int column)
{
    const QModelIndex index = grid.model()->index(viewRow, column);
    const QVariant raw = index.data(Qt::EditRole);
    switch (raw.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return raw;
    case QMetaType::QString:
        if (const GridModel *model = gridModelOf(grid); model && model->showsDates(column)
            && CellText::isIsoDate(raw.toString().toUtf8()))
            return QDate::fromString(raw.toString().left(10), Qt::ISODate);
        break;
    default:
        break;
    }
    return index.data(Qt::DisplayRole).toString();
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
    const int rows = grid.model()->rowCount();
    QVariantList cells;
    for (int row = 0; row < rows; ++row) {
        cells.clear();
        for (int c : columns)
            cells << GridCellValue(grid, row, c);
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
    if (!field.isEmpty() && QStringLiteral("=+-@").contains(field.front()))
        field.prepend(QLatin1Char('\''));
    if (field.contains(QLatin1Char('"')) || field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('\n'))
        || field.contains(QLatin1Char('\r'))) {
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
            cell.replace(QLatin1String("\r\n"), QLatin1String(" "));
            for (QChar c : {QLatin1Char('\t'), QLatin1Char('\n'), QLatin1Char('\r')})
                cell.replace(c, QLatin1Char(' '));
            cells << cell;
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}
