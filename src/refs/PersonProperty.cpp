/*
 * Runs one modal dialog for two kinds of person and builds the staff commands on it.
 * PersonPropertyShow opens the lookup lists, loads the record into the form, runs it and copies
 * the fields back after OK. Editing and deleting work on the current row of DBModule's staff list,
 * so that row is set before the record is read. OK passes through accept and Validated to done,
 * while Cancel reaches done through reject, without validation.
 */
#include "PersonProperty.h"

#include "ui_PersonProperty.h"

#include "DBPerson.h"
#include "db/DBMain.h"
#include "foundation/BasicTypes.h"
#include "foundation/Messages.h"
#include "widgets/Command.h"
#include "widgets/HistoryWindow.h"
#include "widgets/LookupBox.h"
#include "widgets/RuleMessages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QWheelEvent>
#include <QScopeGuard>

namespace {


// Closes a drop-down that is still open, taking its highlighted entry.
void TakeOpenDropDown(LookupBox *box)
{
    QAbstractItemView *view = box->view();
    if (!view || !view->isVisible())
        return;
    // Read before the popup is hidden, so that hiding cannot change the answer. With nothing
    // highlighted it is -1 and the box keeps its choice.
    const int row = view->currentIndex().row();
    box->hidePopup();
    if (row >= 0)
        box->setCurrentIndex(row);
}

} // namespace

TFormPerson::TFormPerson(TDMPerson &dm, bool representative, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFormPerson>()), FDM(dm)
{
    ui->setupUi(this);
    ui->PostList->setLookup(FDM.Posts->model(), QStringLiteral("ID_POST"), QStringLiteral("NAME"));
    if (representative) {
        setWindowTitle(QStringLiteral("Представитель лесопользователя"));
        FItemsKeyField = QStringLiteral("ID_USER");
        ui->ItemsList->setLookup(FDM.Users->model(), FItemsKeyField, QStringLiteral("NAME"));
    } else {
        FItemsKeyField = QStringLiteral("ID_FORESTRY");
        ui->ItemsList->setLookup(FDM.Forestres->model(), FItemsKeyField, QStringLiteral("NAME"));
    }
    // A chosen post replaces the key given, also one that no post had.
    connect(ui->PostList, &LookupBox::keyValueChanged, this, [this](const QVariant &key) { FPostID = key; });
    connect(ui->OKBtn, &QPushButton::clicked, this, Command([this] { accept(); }));
    // The key is passed as a function because SetValue stores FHistoryKey later; a copy taken here
    // would stay 0.
    AddRecordHistoryButton(ui->OKBtn, representative ? QStringLiteral("USERPERSONS") : QStringLiteral("PERSONS"),
                           [this] { return FHistoryKey; });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TFormPerson::reject);
    ui->FamilyNameEdit->setFocus();
}

TFormPerson::~TFormPerson() = default;

void TFormPerson::SetValue(const TCustomPerson &Value)
{
    ui->FamilyNameEdit->setText(Value.FamilyName);
    ui->NameEdit->setText(Value.Name);
    ui->PatroNameEdit->setText(Value.PatroName);
    ui->PostList->setKeyValue(Value.PostID());
    // Assigned after setKeyValue: if that call emits keyValueChanged, the handler overwrites
    // FPostID, and the given key must win.
    FPostID = Value.PostID();
    ui->ItemsList->setKeyValue(Value.CompanyID());
    FHistoryKey = Value.ID();
}

void TFormPerson::GetValue(TCustomPerson &Value) const
{
    Value.FamilyName = ui->FamilyNameEdit->text();
    Value.Name = ui->NameEdit->text();
    Value.PatroName = ui->PatroNameEdit->text();
    Value.SetPostID(FPostID.toInt());
    Value.SetCompanyID(ui->ItemsList->keyValue().toInt());
}

bool TFormPerson::Validated()
{
    TFailedRules failed;
    // FPostID is tested, not the list, so a record whose post key has no row in the list can still
    // be saved.
    if (FPostID.isNull())
        failed.append({QStringLiteral("1"), QStringLiteral("Должность не указана. "), {}, ui->PostList->objectName()});
    if (!ui->ItemsList->hasValue())
        failed.append({QStringLiteral("2"),
                       FItemsKeyField.compare(QLatin1String("ID_USER"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("Организация не указана. ")
                           : QStringLiteral("Лесхоз не указан. "),
                       {}, ui->ItemsList->objectName()});
    return ShowFailedRules(this, nullptr, failed, LineEnd);
}

void TFormPerson::accept()
{
    if (Validated())
        QDialog::accept();
}

// QDialog's accept and reject both end here. The lists are settled first, so GetValue reads the
// final choice once exec returns.
void TFormPerson::done(int r)
{
    TakeOpenDropDown(ui->PostList);
    TakeOpenDropDown(ui->ItemsList);
    QDialog::done(r);
}

void TFormPerson::wheelEvent(QWheelEvent *event)
{
    // Over a focused lookup list the wheel steps its choice like the arrow keys.
    auto *box = qobject_cast<LookupBox *>(focusWidget());
    const int delta = event->angleDelta().y();
    if (!box || (box != ui->PostList && box != ui->ItemsList) || delta == 0) {
        QDialog::wheelEvent(event);
        return;
    }
    event->accept();
    if (box->count() == 0)
        return;
    const int current = box->currentIndex();
    // With no choice yet, a turn either way picks the first entry. Otherwise a negative delta
    // moves one entry down, within bounds: among 5 entries, index 4 would become 5 and is held at
    // 4.
    const int next = current < 0 ? 0 : std::clamp(current + (delta < 0 ? 1 : -1), 0, box->count() - 1);
    box->setCurrentIndex(next);
}

bool PersonPropertyShow(TCustomPerson &Value)
{
    // Declared before form, so it is destroyed after the dialog that refers to it. The guard,
    // declared last, closes the lists first, also when an exception leaves this function.
    TDMPerson dm;
    TFormPerson form(dm, dynamic_cast<TUserPerson *>(&Value) != nullptr, QApplication::activeWindow());
    const auto closeLists = qScopeGuard([&dm] { dm.Close(); });
    dm.Open();
    form.SetValue(Value);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.GetValue(Value);
    return true;
}

void AddPerson()
{
    TPerson person;
    DBModule->OpenPersons();
    person.SetDef();
    if (PersonPropertyShow(person))
        DBModule->PersonAdd(person);
}

bool EditPerson(int ID)
{
    TPerson person;
    DBModule->OpenPersons();
    // LocatePerson throws for an unknown key, so no dialog opens then. PersonEdit writes the
    // current row whatever key person carries, so that row must stay current until the dialog
    // closes.
    if (ID >= 0)
        DBModule->LocatePerson(ID);
    DBModule->PersonValue(person);
    if (!PersonPropertyShow(person))
        return false;
    DBModule->PersonEdit(person);
    return true;
}

void DeletePerson(int ID)
{
    DBModule->OpenPersons();
    if (DBModule->PersonsCount() == 0)
        return;
    TPerson person;
    if (ID >= 0)
        DBModule->LocatePerson(ID);
    DBModule->PersonValue(person);
    const MsgButton answer = ShowMessage(QStringLiteral("Удалить запись о сотруднике %1?").arg(person.FamilyName),
                                         QStringLiteral("Удаление"), MsgKind::Question,
                                         MsgButton::Yes | MsgButton::No, MsgButton::Yes);
    if (answer != MsgButton::Yes)
        return;
    // PersonDelete refuses a record still in use and returns false, leaving the row in place.
    if (!DBModule->PersonDelete())
        ShowMessage(QStringLiteral("Включен в состав комисии. Удалить нельзя."), QStringLiteral("Удаление"),
                    MsgKind::Warning);
}
