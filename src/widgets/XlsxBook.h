#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A spreadsheet file (XLSX) of plain tables, row after row: each sheet has a
// bold title row that stays in place while the rows scroll. A cell is a number
// (int, qlonglong, double), a date (QDate, shown dd.MM.yyyy) or a text; a text
// is always a text, whatever it starts with, so "=1+1" is never a formula.
// Rows go straight to a temporary file, so a long table costs little memory.
// The file is written beside and put in place by close(): a failed export
// leaves an older file whole.
class TXlsxBook
{
public:
    // Raises AppError naming the file when it cannot be started.
    explicit TXlsxBook(const QString &fileName);
    ~TXlsxBook(); // without close(): nothing is kept
    TXlsxBook(const TXlsxBook &) = delete;
    TXlsxBook &operator=(const TXlsxBook &) = delete;

    // A new sheet with its title row; widths in pixels, one per column (0: the default).
    void addSheet(const QString &name, const QStringList &titles, const QList<int> &widths = {});
    // The next row of the current sheet. bold: a row of totals.
    void addRow(const QVariantList &cells, bool bold = false);
    // Writes the file; raises AppError naming it when it cannot be written.
    void close();

    // The most characters a cell holds; a longer text is cut there.
    static constexpr int MaxCellText = 32767;

private:
    QString FFileName;
    QString FPartName;
    lxw_workbook *FBook = nullptr;
    lxw_worksheet *FSheet = nullptr;
    lxw_format *FBold = nullptr;
    lxw_format *FDate = nullptr;
    lxw_format *FBoldDate = nullptr;
    QStringList FSheetNames;
    int FRow = 0;
};
