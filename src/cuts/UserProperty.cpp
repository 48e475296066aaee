/*
 * Runs a modal dialog that edits one field, the name, of a TUser. UserPropertyShow drives it:
 * SetValue fills the field and keeps the record's key, exec waits for a button, and GetValue
 * copies the name back after OK alone, so a cancelled dialog leaves Value as it was.
 */
#include "UserProperty.h"

#include "ui_UserProperty.h"

#include "foundation/Messages.h"
#include "widgets/Command.h"
#include "widgets/HistoryWindow.h"

#include <QApplication>

TFormUser::TFormUser(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFormUser>())
{
    ui->setupUi(this);
    connect(ui->OkBtn, &QPushButton::clicked, this, Command([this] { accept(); }));
    // The key goes in as a lambda because SetValue stores it only after this constructor has run.
    AddRecordHistoryButton(ui->OkBtn, QStringLiteral("USERS"), [this] { return FHistoryKey; });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TFormUser::reject);
    ui->UserNameEdit->setFocus();
}

TFormUser::~TFormUser() = default;

void TFormUser::SetValue(const TUser &Value)
{
    ui->UserNameEdit->setText(Value.Name);
    FHistoryKey = Value.ID();
}

void TFormUser::GetValue(TUser &Value) const
{
    Value.Name = ui->UserNameEdit->text();
}

bool TFormUser::Validate()
{
    // Blanks count as a name; only an empty field is refused.
    if (!ui->UserNameEdit->text().isEmpty())
        return true;
    ShowMessage(QStringLiteral("Наименование лесопользователь не должно быть пустым."),
                QStringLiteral("Информация"), MsgKind::Information);
    ui->UserNameEdit->setFocus();
    return false;
}

void TFormUser::accept()
{
    // Without the base call the dialog stays open, and exec goes on waiting.
    if (Validate())
        QDialog::accept();
}

bool UserPropertyShow(TUser &Value)
{
    TFormUser form(QApplication::activeWindow());
    form.SetValue(Value);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.GetValue(Value);
    return true;
}
