// The current view out of the program: a ';'-separated file and the clipboard.
#include "ui/Main.h"

#include "foundation/Errors.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QSaveFile>

void TFormMain::ExportCsvCommand()
{
    // Without a grid for the current view the command ends before the file dialog opens.
    if (!GridOf(CurrentView()))
        return;
    // The selector's text becomes the suggested file name in the home directory: an item "Сроки"
    // gives "Сроки.csv".
    const QString caption = ViewSelector->currentItem() ? ViewSelector->currentItem()->text() : QString();
    const QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт в CSV"),
                                                          QDir::home().filePath(caption + QStringLiteral(".csv")),
                                                          QStringLiteral("CSV (*.csv)"));
    // A cancelled dialog returns an empty name, and nothing is written.
    if (!fileName.isEmpty())
        ExportCsv(fileName);
}

void TFormMain::ExportCsv(const QString &fileName) const
{
    const DataGrid *grid = GridOf(CurrentView());
    if (!grid)
        return;
    // Written beside and put in place at the end: a failed export leaves an older file whole.
    QSaveFile file(fileName);
    // The steps run left to right and stop at the first failure, so errorString() tells of the
    // step that failed. Until commit() succeeds the target name is untouched; leaving the function
    // without it discards the temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(CsvText(GridTable(*grid))) < 0 || !file.commit())
        throw AppError(QStringLiteral("Не удалось записать файл %1: %2")
                           .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

void TFormMain::CopyRows() const
{
    const DataGrid *grid = GridOf(CurrentView());
    if (!grid)
        return;
    // The second argument narrows the table to the selected rows; ExportCsv leaves it out and gets
    // the whole view. Row 0 holds the titles.
    const QList<QStringList> table = GridTable(*grid, true);
    // With nothing selected the size is 1, and the clipboard keeps what it had.
    if (table.size() > 1) // rows besides the titles
        QApplication::clipboard()->setText(TabText(table));
}

void TFormMain::ExportXlsxCommand()
{
    if (!GridOf(CurrentView()))
        return;
    const QString caption = ViewSelector->currentItem() ? ViewSelector->currentItem()->text() : QString();
    const QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт в XLSX"),
                                                          QDir::home().filePath(caption + QStringLiteral(".xlsx")),
                                                          QStringLiteral("Книга Excel (*.xlsx)"));
    if (!fileName.isEmpty())
        ExportXlsx(fileName);
}

void TFormMain::ExportXlsx(const QString &fileName) const
{
    const DataGrid *grid = GridOf(CurrentView());
    if (!grid)
        return;
    // The object lives to the end of the function, so it is also destroyed when the writing below
    // raises.
    const TWaitCursor wait(QStringLiteral("Экспорт в XLSX..."));
    const QString caption = ViewSelector->currentItem() ? ViewSelector->currentItem()->text() : QString();
    WriteGridXlsx(*grid, fileName, caption);
}
