/*
 * Lets the user pick one felling site in a modal dialog and hands its key back as an int.
 * CutSelectShow drives the sequence: the constructor builds the form and fills its list, SetValue
 * preselects a key, and GetValue reads the current row once the dialog was accepted. The dialog
 * works on its own copy of the Cuts rows, so moving through the grid leaves the current row of the
 * main list alone. The grid, the OK button and the activation handler share that copy, which has
 * to be detached from the grid and closed before the form goes.
 */
#include "CutSelect.h"

#include "ui_CutSelect.h"

#include "db/DBMain.h"
#include "db/DataList.h"
#include "db/SqlScripts.h"
#include "widgets/Command.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QStyledItemDelegate>

bool FILTERDOWN = false;

namespace {

// A yes/no column shows a tick for yes and nothing for no.
class FlagDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &) const override
    {
        // The test is on the text form: an integer 1 gives the tick, while 0, null and a bool
        // true, whose text is "true", leave the cell empty.
        return value.toString() == QLatin1String("1") ? QStringLiteral("\u2713") : QString();
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base call, which may fill in the alignment given by the model and would
        // override an earlier value.
        option->displayAlignment = Qt::AlignCenter;
    }
};

} // namespace

TFormCutSelect::TFormCutSelect(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFormCutSelect>())
{
    ui->setupUi(this);
    connect(ui->OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->FilterBtn, &QToolButton::toggled, this, Command([this](bool down) { FilterBtnClick(down); }));
    connect(ui->CutsGrid, &DataGrid::rowActivated, this, Command([this] { RowActivated(); }));
    FormCreate();
}

TFormCutSelect::~TFormCutSelect()
{
    // Runs while the widgets and the list still exist: ui is released after this body, and the
    // list, a child of the dialog, later still.
    FormDestroy();
}

void TFormCutSelect::FormCreate()
{
    FCutsList = new TDataList(DBModule->MainConnection, this);
    FCutsList->setSql(CUTS_LIST);
    // The sites view has read every site already: a copy of its rows opens at once.
    FCutsList->openCopyOf(*DBModule->Cuts);

    DataGrid *grid = ui->CutsGrid;
    // Widths that let all eleven columns show on a 1366-pixel screen.
    grid->setColumns({{QStringLiteral("ID_CUT"), QStringLiteral("Код"), true, 60},
                      {QStringLiteral("YEAR"), QStringLiteral("Год"), true, 75},
                      {QStringLiteral("FORESTRY_NAME"), QStringLiteral("Лесхоз"), true, 220},
                      {QStringLiteral("SUBFORESTRY_NAME"), QStringLiteral("Лесничество"), true, 170},
                      {QStringLiteral("COMPARTMENT"), QStringLiteral("Квартал")},
                      {QStringLiteral("STAND"), QStringLiteral("Выдел")},
                      {QStringLiteral("CUT"), QStringLiteral("Лесосека")},
                      {QStringLiteral("AREA"), QStringLiteral("Площадь")},
                      {QStringLiteral("CUTKIND_NAME"), QStringLiteral("Рубка леса"), true, 180},
                      {QStringLiteral("INSPECTED"), QStringLiteral("Освидетельствовано"), false},
                      {QStringLiteral("CLOSED"), QStringLiteral("Завершена"), false}});
    // One delegate serves both flag columns. The view does not take ownership of a delegate, so
    // the grid is made its parent to free it.
    auto *flags = new FlagDelegate(grid);
    grid->setItemDelegateForColumn(grid->columnOf(QStringLiteral("INSPECTED")), flags);
    grid->setItemDelegateForColumn(grid->columnOf(QStringLiteral("CLOSED")), flags);
    grid->setList(FCutsList);
    // The chooser always opens with every felling site shown.
    grid->setFilterRowVisible(false);
    grid->setFocus();
}

void TFormCutSelect::FormDestroy()
{
    ui->CutsGrid->setList(nullptr);
    FCutsList->close();
}

void TFormCutSelect::SetValue(int Value)
{
    ui->OkBtn->setEnabled(!FCutsList->isEmpty());
    // A key that is not in the list gives a negative row and leaves the current row as it was;
    // CutSelectShow(-1) relies on this to preselect nothing.
    const int row = FCutsList->rowOfKey(Value);
    if (row >= 0)
        FCutsList->setCurrentRow(row);
}

void TFormCutSelect::GetValue(int &Value) const
{
    Value = FCutsList->currentRow() >= 0 ? FCutsList->asInteger(QStringLiteral("ID_CUT")) : -1;
}

void TFormCutSelect::FilterBtnClick(bool down)
{
    FILTERDOWN = down;
    if (down) {
        ui->CutsGrid->setFilterRowVisible(true);
        return;
    }
    // Hiding the row drops its conditions; the list is read afresh.
    ui->CutsGrid->setFilterRowVisible(false);
    FCutsList->refresh();
}

void TFormCutSelect::RowActivated()
{
    // A double click or Enter on a felling site chooses it, like OK.
    if (ui->OkBtn->isEnabled() && FCutsList->currentRow() >= 0)
        accept();
}

int CutSelectShow(int CutID)
{
    TFormCutSelect form(QApplication::activeWindow());
    form.SetValue(CutID);
    if (form.exec() != QDialog::Accepted)
        return -1;
    // An accepted dialog can still give -1, when GetValue finds no current row, so callers need to
    // test only for that one value.
    int result = -1;
    form.GetValue(result);
    return result;
}
