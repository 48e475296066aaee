/*
 * Lets the user edit one violation held in a TViolation. ActViolationPropertyShow fills the
 * widgets through SetValue, runs the dialog and copies the input back through GetValue after OK
 * only. The kinds and units come from the lists of DMAct, so those must be open first. OK passes
 * through Validated, which also asks the database whether the act already has the chosen kind.
 */
#include "ActViolationProperty.h"

#include "ui_ActViolationProperty.h"

#include "DBAct.h"
#include "foundation/BasicTypes.h"
#include "foundation/Messages.h"
#include "widgets/Command.h"
#include "widgets/HistoryWindow.h"
#include "widgets/LookupBox.h"
#include "widgets/NumberEdit.h"
#include "widgets/RuleMessages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

namespace {


// Finds a column by its header text, ignoring case; -1 when no header matches.
int ColumnOf(const QAbstractItemModel *model, const QString &name)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

} // namespace

TFormActViolationProperty::TFormActViolationProperty(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFormActViolationProperty>())
{
    ui->setupUi(this);
    QAbstractItemModel *kinds = DMAct->ViolationTypes->model();
    ui->ViolationsList->setModel(kinds);
    FNameColumn = ColumnOf(kinds, QStringLiteral("NAME"));
    FKeyColumn = ColumnOf(kinds, QStringLiteral("ID_VIOLATION"));
    // A missing NAME column (-1) falls back to column 0, so the list still shows something.
    ui->ViolationsList->setModelColumn(std::max(FNameColumn, 0));
    ui->ViolationsList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt delivers wheel events of an item view to its viewport, so the filter has to sit there and
    // not on the list itself.
    ui->ViolationsList->viewport()->installEventFilter(this);
    ui->VolumeEdit->setDecimals(3);
    ui->VolumeEdit->setRange(0, 1000000);
    ui->UnitsBox->setLookup(DMAct->AUnits->model(), QStringLiteral("ID_UNIT"), QStringLiteral("NAME"));
    // The duplicate test reads the database; its error ends the click, not the dialog.
    connect(ui->OkBtn, &QPushButton::clicked, this, Command([this] { accept(); }));
    // The key is read when the lambda runs, because SetValue fills it only after the constructor.
    AddRecordHistoryButton(ui->OkBtn, QStringLiteral("VIOLATIONS"), [this] { return FHistoryKey; });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TFormActViolationProperty::reject);
    ui->ViolationsList->setFocus();
}

TFormActViolationProperty::~TFormActViolationProperty() = default;

QVariant TFormActViolationProperty::SelectedKind() const
{
    // An item can stay current after it is deselected, so being current is not enough to count as
    // chosen.
    const QModelIndex current = ui->ViolationsList->currentIndex();
    if (!current.isValid() || FKeyColumn < 0 || !ui->ViolationsList->selectionModel()->isSelected(current))
        return {};
    // The current index lies in the name column; the key is taken from the same row.
    return current.model()->index(current.row(), FKeyColumn).data(Qt::EditRole);
}

void TFormActViolationProperty::SelectKind(const QVariant &TypeID)
{
    const QAbstractItemModel *kinds = ui->ViolationsList->model();
    for (int r = 0; r < kinds->rowCount() && FKeyColumn >= 0; ++r)
        if (!TypeID.isNull() && kinds->index(r, FKeyColumn).data(Qt::EditRole).toLongLong() == TypeID.toLongLong()) {
            ui->ViolationsList->setCurrentIndex(kinds->index(r, ui->ViolationsList->modelColumn()));
            return;
        }
    // Reached for a null or unlisted kind, or when the key column is missing: nothing stays
    // selected, and SelectedKind returns null.
    ui->ViolationsList->selectionModel()->clear();
}

void TFormActViolationProperty::SetValue(const TViolation &Value)
{
    ui->VolumeEdit->setValue(Value.Amount());
    SelectKind(Value.TypeID);
    ui->UnitsBox->setKeyValue(Value.UnitID);
    ui->NoticeEdit->setPlainText(Value.Notice);
    // The kind the violation came with is kept, so Validated can tell an unchanged kind from a
    // duplicate.
    FViolationID = Value.TypeID;
    FHistoryKey = Value.ID;
}

// Leaves Value.ID as it was. A missing kind or unit would become 0 here, which Validated rules out
// before OK closes the dialog.
void TFormActViolationProperty::GetValue(TViolation &Value) const
{
    Value.SetAmount(ui->VolumeEdit->value());
    Value.TypeID = SelectedKind().toInt();
    Value.UnitID = ui->UnitsBox->keyValue().toInt();
    Value.Notice = ui->NoticeEdit->toPlainText();
}

bool TFormActViolationProperty::Validated()
{
    const QVariant kind = SelectedKind();
    TFailedRules failed;
    if (kind.isNull())
        failed.append({QStringLiteral("1"), QStringLiteral("Нарушение не выбрано. "), {}, ui->ViolationsList->objectName()});
    if (!ui->UnitsBox->hasValue())
        failed.append({QStringLiteral("2"), QStringLiteral("Единица измерения нарушения не выбрана. "), {},
                       ui->UnitsBox->objectName()});
    // Editing a violation of kind 5 may keep 5 although the act already lists it; switching to 7
    // fails if the act has a 7.
    if (!kind.isNull() && DMAct->IsViolationInList(kind.toInt()) && kind.toInt() != FViolationID.toInt())
        failed.append({QStringLiteral("3"), QStringLiteral("Выбранное нарушение уже имеется в акте. "), {},
                       ui->ViolationsList->objectName()});
    return ShowFailedRules(this, nullptr, failed, LineEnd);
}

void TFormActViolationProperty::accept()
{
    if (Validated())
        QDialog::accept();
}

bool TFormActViolationProperty::WheelOverKinds(const QWheelEvent *event)
{
    // The second test asks for the dialog's own focus child, which Qt remembers even while the
    // window is inactive.
    if (QApplication::focusWidget() != ui->ViolationsList && focusWidget() != ui->ViolationsList)
        return false;
    const int dy = event->angleDelta().y();
    if (dy == 0)
        return false;
    // One event gives one key press whatever its size: a delta of -120 moves down, 120 moves up,
    // and a purely horizontal turn is left alone.
    QKeyEvent key(QEvent::KeyPress, dy < 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(ui->ViolationsList, &key);
    return true;
}

bool TFormActViolationProperty::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the event, so the list does not scroll as well as move its
    // selection.
    if (event->type() == QEvent::Wheel && WheelOverKinds(static_cast<QWheelEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFormActViolationProperty::wheelEvent(QWheelEvent *event)
{
    if (WheelOverKinds(event))
        event->accept();
    else
        QDialog::wheelEvent(event);
}

bool ActViolationPropertyShow(TViolation &Value)
{
    // The parent is the modal dialog now on top, so this one opens above it.
    TFormActViolationProperty form(QApplication::activeModalWidget());
    form.SetValue(Value);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.GetValue(Value);
    return true;
}
