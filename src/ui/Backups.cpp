/*
 * Shows the backup copies as a table and turns its buttons into calls on the backup service. Fill
 * reads the folder and stores each copy's path in the row's first cell; SelectedCopy takes it back
 * from there, so the row order carries no meaning of its own. Creating and restoring both read the
 * folder again afterwards. The service is held as a plain pointer and never deleted here, so it
 * has to outlive the dialog.
 */
#include "ui/Backups.h"

#include "db/Backup.h"
#include "db/BackupFolder.h"
#include "foundation/Errors.h"
#include "foundation/Messages.h"
#include "ui/BackupService.h"
#include "widgets/Command.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QTableWidgetItem *Cell(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    return item;
}

// A negative count shows as "?", while 0 stays "0", so a copy with no rows differs from one
// without a usable count.
QString Count(int n)
{
    return n < 0 ? QStringLiteral("?") : QString::number(n);
}

} // namespace

TFormBackups::TFormBackups(TBackupService *service, QWidget *parent) : QDialog(parent), FService(service)
{
    setWindowTitle(QStringLiteral("Резервные копии"));
    resize(620, 400);
    auto *folder = new QLabel(QStringLiteral("Папка: %1").arg(QDir::toNativeSeparators(service->Folder().path())), this);
    folder->setObjectName(QStringLiteral("FolderLabel"));
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);

    FList = new QTableWidget(0, 4, this);
    FList->setObjectName(QStringLiteral("CopiesList"));
    FList->setHorizontalHeaderLabels({QStringLiteral("Дата и время"), QStringLiteral("Размер"),
                                      QStringLiteral("Лесосек"), QStringLiteral("Актов")});
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->verticalHeader()->hide();
    FList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    FCreate = new QPushButton(QStringLiteral("Создать копию"), this);
    FCreate->setObjectName(QStringLiteral("CreateBtn"));
    FRestore = new QPushButton(QStringLiteral("Восстановить"), this);
    FRestore->setObjectName(QStringLiteral("RestoreBtn"));
    auto *open = new QPushButton(QStringLiteral("Открыть папку"), this);
    open->setObjectName(QStringLiteral("OpenFolderBtn"));
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    connect(FCreate, &QPushButton::clicked, this, Command([this] { CreateCopy(); }));
    connect(FRestore, &QPushButton::clicked, this, Command([this] { RestoreCopy(); }));
    connect(open, &QPushButton::clicked, this, Command([this] { OpenFolder(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The restore button follows the selection, so it can be pressed only while a row supplies a
    // path.
    connect(FList, &QTableWidget::itemSelectionChanged, this,
            [this] { FRestore->setEnabled(!SelectedCopy().isEmpty()); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FCreate);
    buttons->addWidget(FRestore);
    buttons->addWidget(open);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(folder);
    layout->addWidget(FList, 1);
    layout->addLayout(buttons);
    Fill();
}

void TFormBackups::Fill()
{
    const QLocale locale;
    const QList<TBackupCopy> copies = FService->Folder().Copies();
    // Dropping to zero rows first deletes the old items and the selection with them, so nothing of
    // the earlier listing survives.
    FList->setRowCount(0);
    FList->setRowCount(int(copies.size()));
    for (int row = 0; row < copies.size(); ++row) {
        const TBackupCopy &c = copies[row];
        // The rows are counted copy by copy on the window's thread, so filling takes longer the
        // more copies there are.
        const Backup::RowCounts counts = Backup::CountRows(c.path);
        auto *when = Cell(c.time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        // The cell's text is only a date; the path kept beside it is what identifies the copy.
        when->setData(Qt::UserRole, c.path);
        FList->setItem(row, 0, when);
        FList->setItem(row, 1, Cell(locale.formattedDataSize(c.size), Qt::AlignRight | Qt::AlignVCenter));
        FList->setItem(row, 2, Cell(Count(counts.cuts), Qt::AlignRight | Qt::AlignVCenter));
        FList->setItem(row, 3, Cell(Count(counts.acts), Qt::AlignRight | Qt::AlignVCenter));
    }
    if (!copies.isEmpty())
        FList->selectRow(0);
    // Needed besides the selection signal: with an empty folder on the first fill no selection
    // changes, and the button would stay enabled as created.
    FRestore->setEnabled(!SelectedCopy().isEmpty());
}

QString TFormBackups::SelectedCopy() const
{
    // Selecting a row yields an item for each of its four cells, and only the one in column 0
    // carries the path.
    const QList<QTableWidgetItem *> items = FList->selectedItems();
    for (const QTableWidgetItem *item : items)
        if (item->column() == 0)
            return item->data(Qt::UserRole).toString();
    return {};
}

void TFormBackups::CreateCopy()
{
    // CopyNow keeps handling events while it waits, so an enabled button could be clicked again
    // during the copy.
    FCreate->setEnabled(false);
    const QString made = FService->CopyNow();
    FCreate->setEnabled(true);
    Fill();
    if (made.isEmpty())
        return;
    // Fill has selected the first row; this moves the selection to the new copy by its path.
    // Without an exact match the first row stays selected.
    for (int row = 0; row < FList->rowCount(); ++row)
        if (FList->item(row, 0)->data(Qt::UserRole).toString() == made)
            FList->selectRow(row);
}

void TFormBackups::RestoreCopy()
{
    const QString copy = SelectedCopy();
    if (copy.isEmpty())
        return;
    // The service asks for confirmation itself. Its result is not needed, because the list is read
    // again either way: a restore may put the replaced file beside the copies.
    FService->Restore(copy);
    Fill();
}

void TFormBackups::OpenFolder()
{
    const TBackupFolder folder = FService->Folder();
    // Prepare comes before opening; if it throws, the reason is shown and no file manager is
    // started.
    try {
        folder.Prepare();
    } catch (const std::exception &e) {
        ShowMessage(ErrorText(e), QStringLiteral("Резервные копии"), MsgKind::Warning);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder.path()));
}

void BackupsShow(TBackupService *service, QWidget *parent)
{
    // The form lives on the stack and exec blocks until it closes. Without a parent it attaches to
    // the active window.
    TFormBackups form(service, parent ? parent : QApplication::activeWindow());
    form.exec();
}
