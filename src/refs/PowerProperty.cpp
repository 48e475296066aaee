/*
 * Edits one power of attorney in a modal dialog whose representative is chosen from a two-column
 * drop-down. PowerPropertyShow opens the list, fills the form, runs it and copies the fields back
 * after OK. The constructor puts a table view into the lookup box, and ArrangeColumns sizes it
 * again whenever the box's model is reset. OK passes through accept and Checked before done
 * settles an open drop-down; Cancel skips the checks.
 */
#include "PowerProperty.h"

#include "ui_PowerProperty.h"

#include "DBPower.h"
#include "foundation/BasicTypes.h"
#include "foundation/Messages.h"
#include "widgets/Command.h"
#include "widgets/DateEdit.h"
#include "widgets/HistoryWindow.h"
#include "widgets/LookupBox.h"
#include "widgets/RuleMessages.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QScopeGuard>

namespace {


// Finds a column by its header text, ignoring case, so the model's headers must carry the field
// names. Returns -1 when none matches.
int ColumnOf(const QAbstractItemModel *model, const QString &name)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

} // namespace

TFormPower::TFormPower(TDMPower &dm, QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFormPower>())
{
    ui->setupUi(this);
    LookupBox *box = ui->UserPersonBox;
    box->setLookup(dm.UserPersons->model(), QStringLiteral("ID_USERPERSON"), QStringLiteral("FULL_NAME"));

    // The drop-down shows the full name and the post as two columns.
    auto *view = new QTableView(box);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setView(view);
    // setLookup must come before this, because the connection is to the model the box holds now,
    // and setView too, because ArrangeColumns works on the box's view. A reset can bring other
    // columns and longer entries, so the layout is then computed again.
    connect(box->model(), &QAbstractItemModel::modelReset, this, &TFormPower::ArrangeColumns);
    ArrangeColumns();

    connect(ui->OkBtn, &QPushButton::clicked, this, Command([this] { accept(); }));
    AddRecordHistoryButton(ui->OkBtn, QStringLiteral("POWERS"), [this] { return FHistoryKey; });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TFormPower::reject);
    box->setFocus();
}

TFormPower::~TFormPower() = default;

void TFormPower::ArrangeColumns()
{
    auto *view = qobject_cast<QTableView *>(ui->UserPersonBox->view());
    const QAbstractItemModel *model = ui->UserPersonBox->model();
    if (!view || !model)
        return;
    // Column 0 of the box's model shows the full name; the post comes from its own column.
    const int post = ColumnOf(model, QStringLiteral("POSTNAME"));
    // When the post column is missing, post is -1 and this hides everything but column 0.
    for (int c = 1; c < model->columnCount(); ++c)
        view->setColumnHidden(c, c != post);

    // The widths are given in characters; the names are Cyrillic, so a
    // character is measured on the Cyrillic alphabet. A longer entry widens
    // its column rather than being cut.
    const QFontMetrics fm = view->fontMetrics();
    const QString alphabet = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    // Kept as a double so that the fraction is not lost before multiplying. If the 33 letters took
    // 250 pixels, a character would be about 7.58 and 31 characters 235 pixels; whole-number
    // division would give 7 and 217.
    const double perChar = double(fm.horizontalAdvance(alphabet)) / alphabet.size();
    const int margin = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    auto widthOf = [&](int column, int chars) {
        int w = int(chars * perChar + 0.5);
        for (int r = 0; r < model->rowCount(); ++r)
            w = std::max(w, fm.horizontalAdvance(model->index(r, column).data().toString()));
        return w + margin;
    };
    int width = 0;
    view->setColumnWidth(0, widthOf(0, TDMPower::FullNameWidth));
    // Read back from the view, so the total reflects the width it really applied.
    width += view->columnWidth(0);
    if (post > 0) {
        view->setColumnWidth(post, widthOf(post, TDMPower::PostNameWidth));
        width += view->columnWidth(post);
    }
    // The horizontal scroll bar is off, so a narrower view would leave part of the post column out
    // of reach. Room is added for the vertical scroll bar and both frame edges.
    view->setMinimumWidth(width + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth());
}

void TFormPower::SetValues(const TPower &Value)
{
    ui->UserPersonBox->setKeyValue(Value.UserPerson().ID());
    ui->NumberEdit->setText(Value.Number);
    ui->DateBox->setValue(Value.Date);
    ui->DateEndBox->setValue(Value.DateEnd);
    FHistoryKey = Value.ID();
}

void TFormPower::GetValues(TPower &Value) const
{
    // A key that is null converts to 0; Checked has refused an empty choice before OK gets this
    // far.
    Value.UserPerson().SetID(ui->UserPersonBox->keyValue().toInt());
    Value.UserPerson().FamilyName = ui->UserPersonBox->currentText();
    Value.Number = ui->NumberEdit->text();
    Value.Date = ui->DateBox->value();
    Value.DateEnd = ui->DateEndBox->value();
}

bool TFormPower::Checked()
{
    // Failures are collected and reported together, so one press of OK can show several. The end
    // date is compared by daysTo: from 5 March to 4 March gives -1 and fails, to 5 March gives 0
    // and passes.
    TFailedRules failed;
    if (!ui->UserPersonBox->hasValue())
        failed.append({QStringLiteral("1"), QStringLiteral("Не выбран представитель лесопользователя. "), {},
                       ui->UserPersonBox->objectName()});
    // Blanks count as a number; only an empty field is refused.
    if (ui->NumberEdit->text().isEmpty())
        failed.append({QStringLiteral("2"), QStringLiteral("Номер доверенности не указан. "), {},
                       ui->NumberEdit->objectName()});
    // Calendar days only: a power may end on the day it is issued.
    if (ui->DateBox->value().daysTo(ui->DateEndBox->value()) < 0)
        failed.append({QStringLiteral("3"),
                       QStringLiteral("Дата окончания действия доверерннности указана ранее даты выдачи доверенности. "),
                       {}, ui->DateBox->objectName()});
    return ShowFailedRules(this, nullptr, failed, LineEnd);
}

void TFormPower::accept()
{
    if (Checked())
        QDialog::accept();
}

void TFormPower::done(int r)
{
    // A drop-down still open is closed, taking its highlighted entry.
    QAbstractItemView *view = ui->UserPersonBox->view();
    if (view && view->isVisible()) {
        // Taken before hidePopup, while the highlight is certain to be there; -1 means none and
        // leaves the choice alone.
        const int row = view->currentIndex().row();
        ui->UserPersonBox->hidePopup();
        if (row >= 0)
            ui->UserPersonBox->setCurrentIndex(row);
    }
    QDialog::done(r);
}

bool PowerPropertyShow(TPower &Value)
{
    // Must outlive form, which shows its model, so it is declared first. The guard closes the list
    // on each way out, before form is destroyed.
    TDMPower dm;
    TFormPower form(dm, QApplication::activeWindow());
    const auto closeList = qScopeGuard([&dm] { dm.Close(); });
    dm.Open();
    form.SetValues(Value);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.GetValues(Value);
    return true;
}
