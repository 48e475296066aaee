/*
 * Lets the user type a text, pick a column and step through matches in the owning grid. The search
 * itself is DataGrid::findNext; the dialog only passes it the text and the column number stored
 * with the chosen item, and reports a miss. The dialog stays open after a search, so repeated
 * clicks walk on.
 */
#include "widgets/FindDialog.h"

#include "foundation/Messages.h"
#include "widgets/DataGrid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

FindDialog::FindDialog(DataGrid *grid) : QDialog(grid), FGrid(grid)
{
    setWindowTitle(QStringLiteral("Поиск"));
    FText = new QLineEdit(this);
    FColumn = new QComboBox(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Текст:"), FText);
    form->addRow(QStringLiteral("&Столбец:"), FColumn);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *next = buttons->addButton(QStringLiteral("&Найти далее"), QDialogButtonBox::ActionRole);
    next->setDefault(true);
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    connect(next, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    FText->setMinimumWidth(260);
    refreshColumns();
}

void FindDialog::refreshColumns()
{
    const QString current = FColumn->currentText();
    FColumn->clear();
    // The stored -1 is what DataGrid::findNext takes for any column; the other items store their
    // logical column number.
    FColumn->addItem(QStringLiteral("Все столбцы"), -1);
    const QStringList titles = FGrid->columnTitles();
    for (int i = 0; i < titles.size(); ++i)
        FColumn->addItem(titles[i], i);
    // The choice is restored by title, since column numbers may have changed. A title that is gone
    // falls back to the first item, all columns.
    const int found = FColumn->findText(current);
    FColumn->setCurrentIndex(found < 0 ? 0 : found);
}

bool FindDialog::findNext()
{
    const QString text = FText->text();
    if (text.isEmpty())
        return false;
    if (FGrid->findNext(text, FColumn->currentData().toInt()))
        return true;
    ShowMessage(QStringLiteral("Текст «%1» не найден.").arg(text), QStringLiteral("Поиск"), MsgKind::Information);
    return false;
}
