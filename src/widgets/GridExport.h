#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QVariant>

class DataGrid;

// A grid's rows as the user sees them: the shown columns in their order, the
// rows in the grid's sort and under its filter, each cell as it is drawn.
// The first row holds the titles. selectedOnly: the selected rows alone.
QList<QStringList> GridTable(const DataGrid &grid, bool selectedOnly = false);

// A cell as a spreadsheet takes it: a number as a number, a date of a date
// column as a QDate, anything else as the text the grid shows.
QVariant GridCellValue(const DataGrid &grid, int viewRow, int column);
// The grid as the user sees it (the shown columns in order, the sort, the
// filter) as a spreadsheet with one sheet named sheetName: typed cells, the
// title row bold and frozen, the columns as wide as on screen. Raises AppError
// naming the file when it cannot be written.
void WriteGridXlsx(const DataGrid &grid, const QString &fileName, const QString &sheetName);

// One field of a ';'-separated file: a text that starts like a formula
// (=, +, - or @) gets a leading ' so a spreadsheet never runs it; a field with
// a quote, a ';' or a line break is quoted, its quotes doubled.
QString CsvField(const QString &text);
// The table as a ';'-separated file: UTF-8 with a byte-order mark, lines ended by CR LF.
QByteArray CsvText(const QList<QStringList> &table);
// The table as tab-separated text for the clipboard; tabs and line breaks in a cell become spaces.
QString TabText(const QList<QStringList> &table);
