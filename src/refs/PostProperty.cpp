#include "PostProperty.h"

#include "ui_PostProperty.h"

#include "widgets/Command.h"

#include <QApplication>

TFormPost::TFormPost(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFormPost>())
{
    ui->setupUi(this);
    connect(ui->OKBtn, &QPushButton::clicked, this, Command([this] { accept(); }));
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TFormPost::reject);
    ui->PostEdit->setFocus();
}

TFormPost::~TFormPost() = default;

void TFormPost::SetValues(const TPost &Value)
{
    ui->PostEdit->setText(Value.Name);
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
