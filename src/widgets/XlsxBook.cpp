#include "widgets/XlsxBook.h"

#include "foundation/Errors.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#ifndef Q_OS_WIN
#include <clocale>
#include <locale.h>
#endif

namespace {

// The library writes its numbers (cell values, widths, margins) with the C
// library's printf, which under the user's Russian locale writes a decimal
// comma and so a file no reader takes. While a call into it runs, this
// thread's numbers are the C locale's.
class CNumbers
{
public:
#ifndef Q_OS_WIN
    CNumbers() : FOld(numbers() ? uselocale(numbers()) : nullptr) {}
    ~CNumbers()
    {
        if (FOld)
            uselocale(FOld);
    }

private:
    // Made once and kept: every row of a long export switches to it.
    static locale_t numbers()
    {
        static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
        return c;
    }
    locale_t FOld;
#endif
};

QString shownPath(const QString &fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

[[noreturn]] void cannotWrite(const QString &fileName, const QString &why)
{
    throw AppError(QStringLiteral("Не удалось записать файл %1: %2").arg(shownPath(fileName), why));
}

QString reason(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// A sheet name as a spreadsheet takes it: at most 31 characters, none of []:*?/\,
// and each name once in the book.
QString sheetName(QString name, const QStringList &taken)
{
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        name.replace(c, QLatin1Char(' '));
    name = name.trimmed().left(31);
    if (name.isEmpty())
        name = QStringLiteral("Лист");
    QString unique = name;
    for (int n = 2; taken.contains(unique, Qt::CaseInsensitive); ++n)
        unique = name.left(31 - QString::number(n).size() - 1) + QLatin1Char(' ') + QString::number(n);
    return unique;
}

} // namespace

TXlsxBook::TXlsxBook(const QString &fileName) : FFileName(fileName), FPartName(fileName + QStringLiteral(".part"))
{
    const CNumbers numbers;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char *>(tmp.constData());
    const QByteArray part = QFile::encodeName(FPartName);
    FBook = workbook_new_opt(part.constData(), &options);
    if (!FBook)
        cannotWrite(fileName, QStringLiteral("нет памяти"));
    FBold = workbook_add_format(FBook);
    format_set_bold(FBold);
    FDate = workbook_add_format(FBook);
    format_set_num_format(FDate, "dd.mm.yyyy");
    FBoldDate = workbook_add_format(FBook);
    format_set_num_format(FBoldDate, "dd.mm.yyyy");
    format_set_bold(FBoldDate);
}

TXlsxBook::~TXlsxBook()
{
    if (FBook) // left unfinished by an error: nothing was written yet
        lxw_workbook_free(FBook);
    QFile::remove(FPartName);
}

void TXlsxBook::addSheet(const QString &name, const QStringList &titles, const QList<int> &widths)
{
    const CNumbers numbers;
    const QString unique = sheetName(name, FSheetNames);
    FSheetNames << unique;
    FSheet = workbook_add_worksheet(FBook, unique.toUtf8().constData());
    if (!FSheet)
        cannotWrite(FFileName, QStringLiteral("лист «%1» не создан").arg(unique));
    for (int c = 0; c < widths.size(); ++c)
        if (widths[c] > 0)
            worksheet_set_column_pixels(FSheet, lxw_col_t(c), lxw_col_t(c), uint32_t(widths[c]), nullptr);
    worksheet_freeze_panes(FSheet, 1, 0);
    FRow = 0;
    QVariantList cells;
    for (const QString &title : titles)
        cells << title;
    addRow(cells, true);
}

void TXlsxBook::addRow(const QVariantList &cells, bool bold)
{
    if (!FSheet)
        addSheet(QString(), {});
    const CNumbers numbers;
    const auto row = lxw_row_t(FRow++);
    for (int c = 0; c < cells.size(); ++c) {
        const QVariant &cell = cells[c];
        const auto col = lxw_col_t(c);
        lxw_error error = LXW_NO_ERROR;
        switch (cell.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            error = worksheet_write_number(FSheet, row, col, cell.toDouble(), bold ? FBold : nullptr);
            break;
        case QMetaType::QDate: {
            const QDate d = cell.toDate();
            if (!d.isValid())
                continue;
            if (d.year() < 1900) { // before the spreadsheet's calendar: as the grid shows it
                error = worksheet_write_string(FSheet, row, col, d.toString(QStringLiteral("dd.MM.yyyy")).toUtf8().constData(),
                                               bold ? FBold : nullptr);
                break;
            }
            lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0.0};
            error = worksheet_write_datetime(FSheet, row, col, &when, bold ? FBoldDate : FDate);
            break;
        }
        default: {
            const QString text = cell.toString();
            if (text.isEmpty())
                continue;
            // A string cell, never a formula, whatever the text starts with.
            error = worksheet_write_string(FSheet, row, col, text.left(MaxCellText).toUtf8().constData(),
                                           bold ? FBold : nullptr);
        }
        }
        if (error != LXW_NO_ERROR)
            cannotWrite(FFileName, reason(error));
    }
}

void TXlsxBook::close()
{
    if (!FBook)
        return;
    if (FSheetNames.isEmpty())
        addSheet(QString(), {});
    const CNumbers numbers;
    const lxw_error error = workbook_close(FBook);
    FBook = nullptr;
    if (error != LXW_NO_ERROR) {
        QFile::remove(FPartName);
        cannotWrite(FFileName, reason(error));
    }
    // In place of an older file only now that the new one is whole.
    QFile::remove(FFileName);
    if (!QFile::rename(FPartName, FFileName)) {
        QFile::remove(FPartName);
        cannotWrite(FFileName, QStringLiteral("файл не удалось переименовать"));
    }
}
