#include "widgets/GridExport.h"

#include "widgets/DataGrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>

QList<QStringList> GridTable(const DataGrid &grid, bool selectedOnly)
{
    const QHeaderView *header = grid.horizontalHeader();
    const QAbstractItemModel *model = grid.model();
    QList<int> columns;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            columns << logical;
    }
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
