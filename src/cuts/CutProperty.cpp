/*
 * Edits one felling site in a tabbed dialog over the current row of DMCut's sites list.
 * CutPropertyShow opens the lists, starts an insert or an edit, runs TFormCut, and then calls
 * UpdateCut after OK or CancelCut otherwise, closing the lists last. In the dialog a TDataLink
 * ties the fields to the row's columns, while VolumeChange derives the two volume totals and
 * writes them itself. OK leads to PostValues, which stores the shown input, checks the row and
 * closes the dialog only once PostCut succeeds.
 */
#include "CutProperty.h"
#include "CutChecks.h"

#include "ui_CutProperty.h"

#include "CleaningProperty.h"
#include "DBCut.h"
#include "UserProperty.h"
#include "db/DataLink.h"
#include "db/DataList.h"
#include "foundation/Messages.h"
#include "widgets/Command.h"
#include "widgets/HistoryWindow.h"
#include "widgets/PageKeys.h"
#include "widgets/RuleMessages.h"

#include <QApplication>
#include <QStyledItemDelegate>
#include <QScopeGuard>

namespace {

// The cleaning grid's operation column shows the code as its word.
class OperationDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        // Only the displayed text changes; the model keeps the numeric code. A null cell converts
        // to 0 and shows the word for code 0.
        return CleaningOperationToStr(value.toInt()).toUpper();
    }
};

// The cleaning grid's key column is left aligned.
class LeftDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills the option from the model first, so the alignment has to be set
        // after it or it would be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
};

// Upper limits of the AreaUnderEdit and AmountEdit figures: the first when the figure's check box
// is on, the second when the figure is a percentage. The amount field uses the same pair, although
// its figure is then in pieces.
constexpr double AreaLimitHa = 10000;
constexpr double AreaLimitPercent = 100;

} // namespace

TFormCut::TFormCut(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFormCut>())
{
    ui->setupUi(this);
    PageKeys::install(ui->PageControl);
    FormCreate();
}

TFormCut::~TFormCut()
{
    // The boxes let go of the lists before the lists are closed.
    for (LookupBox *box : findChildren<LookupBox *>()) {
        // The data link is a child of the dialog and still exists here. Blocking the box's signals
        // keeps the loss of its lookup from being reported as a change of value.
        const QSignalBlocker block(box);
        box->setLookup(nullptr, {}, QStringList{});
    }
    ui->ClearGrid->setList(nullptr);
}

QTabWidget *TFormCut::PageControl() const
{
    return ui->PageControl;
}

void TFormCut::FormCreate()
{
    // Number limits and formats.
    ui->CutEdit->setRange(1, 10000);
    ui->AreaBox->setDecimals(3);
    ui->AreaBox->setRange(0, 10000);
    for (NumberEdit *e : {ui->VolumeEdit, ui->VolumeTimberEdit, ui->VolumeBigEdit, ui->VolumeMedEdit, ui->VolumeSMLEdit,
                          ui->VolumeFireWoodEdit, ui->VolumeBushEdit}) {
        e->setDecimals(3);
        e->setRange(0, 1000000);
    }
    ui->AreaUnderEdit->setDecimals(3);
    // This range holds only until AreaCheckBoxClick sets 10000 or 100 according to the check box;
    // AmountEdit below is treated the same way by AmountCheckBoxClick.
    ui->AreaUnderEdit->setRange(0, 9999);
    ui->AmountEdit->setDecimals(3);
    ui->AmountEdit->setRange(0, 10000);
    ui->TreesEdit->setRange(0, 2147483647);

    TDMCut *dm = DMCut;
    ui->UserBox->setLookup(dm->Users->model(), QStringLiteral("ID_USER"), QStringLiteral("NAME"));
    ui->RegionBox->setLookup(dm->Regions->model(), QStringLiteral("ID_REGION"), QStringLiteral("NAME"));
    ui->DistrictEdit->setLookup(dm->Districts->model(), QStringLiteral("ID_DISTRICT"), QStringLiteral("NAME"));
    ui->ForestryBox->setLookup(dm->Forestry->model(), QStringLiteral("ID_FORESTRY"), QStringLiteral("NAME"));
    ui->ForestryBox->setMaxVisibleItems(11);
    ui->SubForestryBox->setLookup(dm->SubForestry->model(), QStringLiteral("ID_SUBFORESTRY"), QStringLiteral("NAME"));
    ui->SubForestryBox->setMaxVisibleItems(12);
    ui->CutKindBox->setLookup(dm->CutKind->model(), QStringLiteral("ID_CUTKIND"), QStringLiteral("SHORT_NAME"));
    ui->CutKindBox->setMaxVisibleItems(16);
    ui->CutTypeBox->setLookup(dm->CutTypes->model(), QStringLiteral("ID_CUTTYPE"), QStringLiteral("NAME"));
    ui->AccountingBox->setLookup(dm->AccountingTypes->model(), QStringLiteral("ID_ACCOUNTINGTYPE"),
                                 QStringLiteral("SHORT_NAME"));
    // The key comes from ID_CLEARINGTYPE here, while BindFields ties the box to the site's
    // ID_CLEANING column.
    ui->ClearBox->setLookup(dm->CleaningTypes->model(), QStringLiteral("ID_CLEARINGTYPE"), QStringLiteral("SHORT_NAME"));

    DataGrid *grid = ui->ClearGrid;
    grid->setColumns({{QStringLiteral("ID_CLEANING"), QStringLiteral("Код"), false},
                      {QStringLiteral("SHORT_NAME"), QStringLiteral("Наименование"), false, 260},
                      {QStringLiteral("OPERATION"), QStringLiteral("Операция"), false}});
    // Delegates are set by position, so 0 and 2 must keep matching the key and operation columns
    // listed above. A view does not own its delegates; the grid as parent deletes them.
    grid->setItemDelegateForColumn(0, new LeftDelegate(grid));
    grid->setItemDelegateForColumn(2, new OperationDelegate(grid));
    grid->setList(dm->Cleanings);
    grid->setMinimumSize(420, 160);

    // Handlers that the shown row's values already trigger go in before the binding.
    for (NumberEdit *e : {ui->VolumeBigEdit, ui->VolumeMedEdit, ui->VolumeSMLEdit, ui->VolumeFireWoodEdit,
                          ui->VolumeBushEdit}) {
        // Two signals are needed: valueChanged reports a new value, and textEdited reports each
        // keystroke by the user. VolumeChange may run twice for one change, which does no harm
        // because it recomputes everything.
        connect(e, &NumberEdit::valueChanged, this, &TFormCut::VolumeChange);
        connect(e, &QLineEdit::textEdited, this, &TFormCut::VolumeChange);
    }
    connect(ui->AreaCheckBox, &QCheckBox::toggled, this, &TFormCut::AreaCheckBoxClick);
    connect(ui->AmountCheckBox, &QCheckBox::toggled, this, &TFormCut::AmountCheckBoxClick);
    // toggled also fires when the link shows a row, which suits the enabled state. clicked fires
    // only for the user, so showing a stored site never overwrites its haulage date.
    connect(ui->ForwardingDefinedBox, &QCheckBox::toggled, this, &TFormCut::ForwardingDefinedBoxToggled);
    connect(ui->ForwardingDefinedBox, &QCheckBox::clicked, this, &TFormCut::ForwardingDefinedBoxClick);

    BindFields();

    // The limits and the haulage picker follow their boxes from the start.
    AreaCheckBoxClick(ui->AreaCheckBox->isChecked());
    // These direct calls are needed because toggled stays silent when the row's value equals the
    // box's initial state.
    AmountCheckBoxClick(ui->AmountCheckBox->isChecked());
    ForwardingDefinedBoxToggled(ui->ForwardingDefinedBox->isChecked());
    // If the row is in editing and its stored totals do not match the five parts, this call
    // already writes the new totals to it.
    VolumeChange();

    // A choice in the region or forest enterprise box (also the same one
    // again, also by the arrow keys) sets the first district / forestry district.
    connect(ui->RegionBox, &QComboBox::activated, this, Command([this] { SetDistrictValue(); }));
    // The combo box emits activated for a user's choice and not when its value is set by code, so
    // opening a site keeps its stored district and forestry district.
    connect(ui->ForestryBox, &QComboBox::activated, this, Command([this] { SetSubforestryValue(); }));

    connect(ui->UserAddBtn, &QToolButton::clicked, this, Command([this] { UserAdd(); }));
    connect(ui->UserEditBtn, &QToolButton::clicked, this, Command([this] { UserEdit(); }));
    connect(ui->UserDeleteBtn, &QToolButton::clicked, this, Command([this] { UserDelete(); }));
    connect(ui->AddBtn, &QPushButton::clicked, this, Command([this] { AddCleaning(); }));
    connect(ui->EditBtn, &QPushButton::clicked, this, Command([this] { EditCleaning(); }));
    connect(ui->ClearGrid, &DataGrid::rowActivated, this, Command([this] { EditCleaning(); }));
    connect(ui->DeleteBtn, &QPushButton::clicked, this, Command([this] { DeleteCleaning(); }));
    // The grid's keys press the buttons, so a disabled button keeps its key quiet.
    connect(ui->ClearGrid, &DataGrid::insertPressed, ui->AddBtn, &QAbstractButton::click);
    connect(ui->ClearGrid, &DataGrid::deletePressed, ui->DeleteBtn, &QAbstractButton::click);
    // OK is not connected to accept, because PostValues has to decide whether the dialog may
    // close.
    connect(ui->OkBtn, &QPushButton::clicked, this, Command([this] { PostValues(); }));
    AddRecordHistoryButton(ui->OkBtn, DMCut->DSCuts());
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // The edit and delete buttons depend on whether the list has rows, so each signal that can
    // change this updates them. With the dialog as receiver, the connections end with it, although
    // the list lives on.
    TDataList *cleanings = dm->Cleanings;
    for (auto signal : {&TDataList::reset, &TDataList::rowsInserted, &TDataList::rowsRemoved})
        connect(cleanings, signal, this, &TFormCut::UpdateButtons);
    UpdateButtons();

    ui->PageControl->setCurrentIndex(0);
    ui->PermitNumberEdit->setFocus();
}

void TFormCut::BindFields()
{
    // The dialog is the link's parent and deletes it. Fields are filled in the order they are
    // bound, which is why the order of some lines below matters.
    FLink = new TDataLink(DMCut->DSCuts(), this);
    auto bind = [this](QObject *field, const char *column) { FLink->bind(field, QString::fromLatin1(column)); };
    bind(ui->PermitNumberEdit, "PERMIT_NUMBER");
    bind(ui->PermitDateEdit, "PERMIT_DATE");
    bind(ui->YearEdit, "YEAR");
    bind(ui->UserBox, "ID_USER");
    // A master box before its detail: showing the region re-reads its districts.
    bind(ui->RegionBox, "ID_REGION");
    bind(ui->DistrictEdit, "ID_DISTRICT");
    bind(ui->ForestryBox, "ID_FORESTRY");
    bind(ui->SubForestryBox, "ID_SUBFORESTRY");
    bind(ui->CompartmentEdit, "COMPARTMENT");
    bind(ui->StandEdit, "STAND");
    bind(ui->CutEdit, "CUT");
    bind(ui->CutKindBox, "ID_CUTKIND");
    bind(ui->CutTypeBox, "ID_CUTTYPE");
    bind(ui->AccountingBox, "ID_ACCOUNTINGTYPE");
    bind(ui->InspectedBox, "INSPECTED");
    bind(ui->AreaBox, "AREA");
    bind(ui->VolumeBigEdit, "VOLUMEBIG");
    bind(ui->VolumeMedEdit, "VOLUMEMED");
    bind(ui->VolumeSMLEdit, "VOLUMESML");
    bind(ui->VolumeFireWoodEdit, "VOLUMEFIREWOOD");
    bind(ui->VolumeBushEdit, "VOLUMEBRUSH");
    bind(ui->ForwardedBox, "FORWARDED");
    bind(ui->ClosedBox, "CLOSED");
    // A box before its figure: the figure's limit follows the box.
    bind(ui->AreaCheckBox, "AREAHA");
    bind(ui->AreaUnderEdit, "AREAUNDER");
    bind(ui->AmountCheckBox, "AMOUNTPIECES");
    bind(ui->AmountEdit, "AMOUNTUNDER");
    bind(ui->TreesEdit, "TREES");
    bind(ui->HarvestingDateBox, "CUT_END");
    bind(ui->ForwardingDefinedBox, "FORWARD_DATE_DEF");
    bind(ui->ForwardingDateBox, "FORWARD_END");
    bind(ui->ClearBox, "ID_CLEANING");
}

void TFormCut::VolumeChange()
{
    // The typed text counts before the field is left, so the totals follow each keystroke.
    auto valueOf = [](const NumberEdit *e) {
        // Text that does not parse counts as the field's last value, so the totals do not jump
        // while a number is incomplete.
        double v = e->value();
        return e->parse(e->text(), &v) ? v : e->value();
    };
    FCalc.SetValues(valueOf(ui->VolumeBigEdit), valueOf(ui->VolumeMedEdit), valueOf(ui->VolumeSMLEdit),
                    valueOf(ui->VolumeFireWoodEdit), valueOf(ui->VolumeBushEdit));
    ui->VolumeEdit->setValue(FCalc.Total());
    ui->VolumeTimberEdit->setValue(FCalc.Timber());
    TDataList *cuts = DMCut->DSCuts();
    // Outside editing only the two total fields on screen change and the row is left alone.
    if (!cuts->isEditing())
        return;
    // Writes only a real difference, so that showing a site with correct totals does not change
    // its row. A stored 12.5 with a total of 12.5 is skipped, while a null column is filled even
    // when the total is 0.
    auto store = [cuts](const char *column, double v) {
        const QString name = QString::fromLatin1(column);
        if (cuts->isNull(name) || cuts->asFloat(name) != v)
            cuts->setValue(name, v);
    };
    // The totals are read back from the fields, so the row gets the values the fields report.
    store("VOLUME", ui->VolumeEdit->value());
    store("VOLUMETIMBER", ui->VolumeTimberEdit->value());
}

void TFormCut::AreaCheckBoxClick(bool checked)
{
    // This matches the rule in CutChecks: a figure in hectares is compared with the site's area
    // there, while a percentage is limited only by this range.
    ui->AreaUnderEdit->setRange(0, checked ? AreaLimitHa : AreaLimitPercent);
}

void TFormCut::AmountCheckBoxClick(bool checked)
{
    ui->AmountEdit->setRange(0, checked ? AreaLimitHa : AreaLimitPercent);
}

void TFormCut::ForwardingDefinedBoxToggled(bool checked)
{
    // Only the enabled state is handled here; the date itself is changed in
    // ForwardingDefinedBoxClick.
    ui->ForwardingDateBox->setEnabled(checked);
}

void TFormCut::ForwardingDefinedBoxClick(bool checked)
{
    // Without a haulage term of its own, hauling ends with the harvest.
    if (!checked)
        ui->ForwardingDateBox->setValue(ui->HarvestingDateBox->value());
}

void TFormCut::SetDistrictValue()
{
    DMCut->SetDistrict();
}

void TFormCut::SetSubforestryValue()
{
    DMCut->SetSubforestry();
}

void TFormCut::UserAdd()
{
    TUser user;
    // This name is just the text the dialog starts with. Cancelling it returns before anything
    // reaches DMCut.
    user.Name = QStringLiteral("Новый лесопользователь");
    if (!UserPropertyShow(user))
        return;
    DMCut->UserAdd(user);
    // Also selects the new user for the site being edited, so the same object that went through
    // UserAdd is passed on here.
    DMCut->CutEditUserValue(user);
    DMCut->UserUpdate();
}

void TFormCut::UserEdit()
{
    // Without a chosen user the key would convert to 0 and the edit would be made under that ID.
    if (!ui->UserBox->hasValue())
        return;
    TUser user;
    user.SetID(ui->UserBox->keyValue().toInt());
    user.Name = ui->UserBox->currentText();
    if (!UserPropertyShow(user))
        return;
    DMCut->UserEdit(user);
    DMCut->UserUpdate();
}

void TFormCut::UserDelete()
{
    // On false the box keeps its current user and nothing is refreshed.
    if (!DMCut->UserDelete(ui->UserBox->keyValue()))
        return;
    // The box must not go on holding the key of a user that has been deleted.
    ui->UserBox->clearValue();
    DMCut->UserUpdate();
}

void TFormCut::AddCleaning()
{
    TCleaning cleaning;
    if (CleaningPropertyShow(cleaning))
        DMCut->AddCleaning(cleaning);
}

void TFormCut::EditCleaning()
{
    // Activating a grid row calls this method directly and not through EditBtn, so a disabled
    // button alone would not cover an empty list.
    if (DMCut->IsEmptyCleaning())
        return;
    TCleaning cleaning;
    // The dialog works on this copy, so cancelling it leaves the cleaning in the list as it was.
    DMCut->GetCleaningValue(cleaning);
    if (CleaningPropertyShow(cleaning))
        DMCut->EditCleaning(cleaning);
}

void TFormCut::DeleteCleaning()
{
    DMCut->DeleteCleaning();
}

void TFormCut::UpdateButtons()
{
    // Only editing and deleting need an existing row; AddBtn is left as it is, so a first cleaning
    // can be entered.
    const bool any = !DMCut->IsEmptyCleaning();
    ui->EditBtn->setEnabled(any);
    ui->DeleteBtn->setEnabled(any);
}

bool TFormCut::Validate()
{
    // The checks read the pending row and not the fields on screen, so input has to be stored in
    // the row before this is called, as PostValues does.
    TDataList *cuts = DMCut->DSCuts();
    TCutCheckInput in;
    in.permitNumber = cuts->asString(QStringLiteral("PERMIT_NUMBER"));
    in.year = cuts->asInteger(QStringLiteral("YEAR"));
    in.permitDate = cuts->asDateTime(QStringLiteral("PERMIT_DATE"));
    // The three choices are tested for null in their key columns, so any stored key counts as
    // chosen.
    in.user = !cuts->isNull(QStringLiteral("ID_USER"));
    in.district = !cuts->isNull(QStringLiteral("ID_DISTRICT"));
    in.subForestry = !cuts->isNull(QStringLiteral("ID_SUBFORESTRY"));
    in.compartment = cuts->asString(QStringLiteral("COMPARTMENT"));
    in.stand = cuts->asString(QStringLiteral("STAND"));
    in.areaInHectares = cuts->asBoolean(QStringLiteral("AREAHA"));
    in.area = cuts->asFloat(QStringLiteral("AREA"));
    in.areaUnder = cuts->asFloat(QStringLiteral("AREAUNDER"));
    in.cutEnd = cuts->asDateTime(QStringLiteral("CUT_END"));
    // When this is false, CutChecks skips the comparison of the haulage end with the harvest end.
    in.forwardDateDefined = cuts->asBoolean(QStringLiteral("FORWARD_DATE_DEF"));
    in.forwardEnd = cuts->asDateTime(QStringLiteral("FORWARD_END"));
    // The site dialog joins its messages with nothing between them.
    return ShowFailedRules(this, ui->PageControl, CutChecks(in), QString());
}

void TFormCut::PostValues()
{
    // A number being typed counts, as if its field had been left.
    FLink->storeShown();
    // ShowFailedRules has already presented the failures by now; the dialog stays open for
    // correction and PostCut is not reached.
    if (!Validate())
        return;
    // A failed save has shown its message; the dialog stays open with the input.
    if (DMCut->PostCut())
        accept();
}

bool CutPropertyShow(bool ANew)
{
    TDMCut *dm = DMCut;
    // Declared first, so it runs last, after the form is gone and a pending row has been
    // cancelled. It also runs when OpenCut or a later call throws.
    const auto closeLists = qScopeGuard([dm] { dm->CloseCut(); });
    dm->OpenCut();
    if (ANew)
        dm->InsertCut();
    else
        dm->EditCut();
    // Stays false on Cancel and on an exception, and CancelCut runs in both cases.
    bool ok = false;
    {
        // A failure while the dialog is being made drops the pending row too.
        const auto cancel = qScopeGuard([dm, &ok] {
            if (!ok)
                dm->CancelCut();
        });
        // Created after the cancel guard, so the form is destroyed before CancelCut runs and its
        // fields no longer follow the row at that point.
        TFormCut form(QApplication::activeWindow());
        ok = form.exec() == QDialog::Accepted;
    }
    // The row was already saved by PostCut inside the dialog. The inner block has ended, so
    // UpdateCut runs with the form destroyed but the lists still open.
    if (ok)
        dm->UpdateCut();
    return ok;
}
