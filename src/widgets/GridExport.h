#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class DataGrid;

// A grid's rows as the user sees them: the shown columns in their order, the
// rows in the grid's sort and under its filter, each cell as it is drawn.
// The first row holds the titles. selectedOnly: the selected rows alone.
QList<QStringList> GridTable(const DataGrid &grid, bool selectedOnly = false);

// One field of a ';'-separated file: a text that starts like a formula
// (=, +, - or @) gets a leading ' so a spreadsheet never runs it; a field with
// a quote, a ';' or a line break is quoted, its quotes doubled.
QString CsvField(const QString &text);
// The table as a ';'-separated file: UTF-8 with a byte-order mark, lines ended by CR LF.
QByteArray CsvText(const QList<QStringList> &table);
// The table as tab-separated text for the clipboard; tabs and line breaks in a cell become spaces.
QString TabText(const QList<QStringList> &table);
