/*
 * Lets the user pick one cleaning type and one of three operation codes, and hands both back in a
 * TCleaning. CleaningPropertyShow opens the type list if it is closed, fills the dialog through
 * SetValue, runs it and calls GetValue only after OK. OK passes through accept, which Validate
 * holds back while no row is selected. The view shows the list's own model, so a row number in the
 * view is also the row number used with FTypes.
 */
#include "CleaningProperty.h"

#include "ui_CleaningProperty.h"

#include "DBCut.h"
#include "db/DataList.h"
#include "foundation/Messages.h"

#include <QApplication>
#include <QRadioButton>
#include <QScopeGuard>

TFormCleaning::TFormCleaning(TDataList *types, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFormCleaning>()), FTypes(types)
{
    ui->setupUi(this);
    ui->CleaningBox->setModel(types->model());
    ui->CleaningBox->setModelColumn(types->fieldIndex(QStringLiteral("NAME")));
    ui->CleaningBox->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->CleaningBox->setCurrentIndex(QModelIndex());
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(ui->CleaningBox->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFormCleaning::HintUpdate);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TFormCleaning::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TFormCleaning::reject);
    ui->CleaningBox->setFocus();
}

TFormCleaning::~TFormCleaning() = default;

int TFormCleaning::SelectedRow() const
{
    const QModelIndexList rows = ui->CleaningBox->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TFormCleaning::SetValue(const TCleaning &Value)
{
    // A key that is not in the list leaves nothing selected, and OK is then refused until a type
    // is chosen.
    const int row = FTypes->rowOfKey(Value.ID);
    if (row >= 0)
        ui->CleaningBox->setCurrentIndex(FTypes->model()->index(row, ui->CleaningBox->modelColumn()));
    else
        ui->CleaningBox->selectionModel()->clear();
    const QList<QRadioButton *> options{ui->Option0, ui->Option1, ui->Option2};
    // A code outside 0 to 2 falls back to Option2, the same option GetValue reports as 2 when
    // neither of the first two is checked.
    options.value(Value.Operation(), ui->Option2)->setChecked(true);
    HintUpdate();
}

void TFormCleaning::GetValue(TCleaning &Value) const
{
    const int row = SelectedRow();
    // With no row selected, Value keeps what the caller put in it.
    if (row < 0)
        return;
    Value.ID = FTypes->value(row, FTypes->fieldIndex(QStringLiteral("ID_CLEARINGTYPE"))).toInt();
    Value.Caption = FTypes->value(row, FTypes->fieldIndex(QStringLiteral("NAME"))).toString();
    Value.SetOperation(ui->Option0->isChecked() ? 0 : ui->Option1->isChecked() ? 1 : 2);
}

void TFormCleaning::HintUpdate()
{
    const int row = SelectedRow();
    ui->CleaningBox->setToolTip(row < 0 ? QString()
                                        : FTypes->value(row, FTypes->fieldIndex(QStringLiteral("NAME"))).toString());
}

bool TFormCleaning::Validate()
{
    if (SelectedRow() >= 0)
        return true;
    ui->CleaningBox->setFocus();
    ShowMessage(QStringLiteral("Способ очистки не выбран. "), QStringLiteral("Неверные данные"), MsgKind::Warning);
    return false;
}

void TFormCleaning::accept()
{
    if (Validate())
        QDialog::accept();
}

bool CleaningPropertyShow(TCleaning &Value)
{
    TDataList *types = DMCut->CleaningTypes;
    const bool openedHere = !types->isOpen();
    if (openedHere)
        types->open();
    // Declared before the form, so it runs after the form is destroyed and the view has stopped
    // reading the list. A list that was already open stays open.
    const auto closeAgain = qScopeGuard([types, openedHere] {
        if (openedHere)
            types->close();
    });
    TFormCleaning form(types, QApplication::activeWindow());
    form.SetValue(Value);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.GetValue(Value);
    return true;
}
