/*
 * Edits the name of one job title in a modal dialog: PostEdit loads the value, runs the form and
 * copies the name back after OK, leaving Value untouched on Cancel.
 */
#include "PostProperty.h"

#include "ui_PostProperty.h"

#include "widgets/Command.h"
#include "widgets/HistoryWindow.h"

#include <QApplication>

TFormPost::TFormPost(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFormPost>())
{
    ui->setupUi(this);
    connect(ui->OKBtn, &QPushButton::clicked, this, Command([this] { accept(); }));
    // Passed as a function, since SetValues stores the key after the button is made.
    AddRecordHistoryButton(ui->OKBtn, QStringLiteral("POSTS"), [this] { return FHistoryKey; });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TFormPost::reject);
    ui->PostEdit->setFocus();
}

TFormPost::~TFormPost() = default;

void TFormPost::SetValues(const TPost &Value)
{
    ui->PostEdit->setText(Value.Name);
    FHistoryKey = Value.ID();
}

void TFormPost::GetValues(TPost &Value) const
{
    Value.Name = ui->PostEdit->text();
}

bool PostEdit(TPost &Value)
{
    TFormPost form(QApplication::activeWindow());
    form.SetValues(Value);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.GetValues(Value);
    return true;
}
