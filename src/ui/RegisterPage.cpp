/*
 * Lets the user choose between an SQLite file and a PostgreSQL server and enter the server's
 * connection settings. The constructor builds the fields and ties the server button to
 * FollowEngine, which enables the connection fields only for a server. SetValue and GetValue move
 * the settings in and out without judging them; the settings dialog checks them on OK.
 */
#include "ui/RegisterPage.h"

#include "db/RegisterOptions.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Hands back the pointer with its own type, so a widget can be created, named and assigned in one
// expression.
template <class Field>
Field *named(Field *field, const char *name)
{
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

} // namespace

TRegisterPage::TRegisterPage(const QString &file, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RegisterPage"));
    auto *group = named(new QGroupBox(QStringLiteral("База данных"), this), "RegisterGroup");
    FFile = named(new QRadioButton(QStringLiteral("&Файл SQLite: %1").arg(QDir::toNativeSeparators(file)), group),
                  "RegisterFileBtn");
    FServer = named(new QRadioButton(QStringLiteral("С&ервер PostgreSQL (несколько рабочих мест)"), group),
                    "RegisterServerBtn");
    FHost = named(new QLineEdit(group), "RegisterHostEdit");
    FHost->setPlaceholderText(QStringLiteral("localhost"));
    FPort = named(new QSpinBox(group), "RegisterPortEdit");
    // The range must be set before a value: a QSpinBox stops at 99 by default and would cut a port
    // such as 5432 down to that.
    FPort->setRange(1, 65535);
    FDatabase = named(new QLineEdit(group), "RegisterDatabaseEdit");
    FUser = named(new QLineEdit(group), "RegisterUserEdit");
    FSsl = named(new QComboBox(group), "RegisterSslBox");
    FSsl->addItems({QStringLiteral("disable"), QStringLiteral("prefer"), QStringLiteral("require"),
                    QStringLiteral("verify-ca"), QStringLiteral("verify-full")});
    // Two short lines: the dialog keeps the size of its first page.
    auto *note = new QLabel(QStringLiteral("Пароль берется из файла паролей PostgreSQL (~/.pgpass).\n"
                                           "Новая база данных открывается при следующем запуске."),
                            group);
    auto *form = new QFormLayout(group);
    form->addRow(FFile);
    form->addRow(FServer);
    const auto row = [&](const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, group);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row(QStringLiteral("&Сервер:"), FHost);
    row(QStringLiteral("П&орт:"), FPort);
    row(QStringLiteral("&База данных:"), FDatabase);
    row(QStringLiteral("По&льзователь:"), FUser);
    row(QStringLiteral("Режим &SSL:"), FSsl);
    form->addRow(note);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
    // The two buttons share a parent and exclude each other, so either choice toggles FServer and
    // one connection is enough.
    connect(FServer, &QRadioButton::toggled, this, [this] { FollowEngine(); });
    FFile->setChecked(true);
    // FServer was never checked, so checking FFile does not toggle it; the fields have to be
    // disabled by hand.
    FollowEngine();
}

// The order follows the rows of the form. A new field needs a place here to join the dialog's Tab
// chain.
QList<QWidget *> TRegisterPage::TabStops() const
{
    return {FFile, FServer, FHost, FPort, FDatabase, FUser, FSsl};
}

// Disabled fields keep their contents, so switching to the file and back loses nothing.
void TRegisterPage::FollowEngine()
{
    for (QWidget *field : {static_cast<QWidget *>(FHost), static_cast<QWidget *>(FPort),
                           static_cast<QWidget *>(FDatabase), static_cast<QWidget *>(FUser),
                           static_cast<QWidget *>(FSsl)})
        field->setEnabled(FServer->isChecked());
}

void TRegisterPage::SetValue(const TRegisterOptions &Value)
{
    (Value.Server ? FServer : FFile)->setChecked(true);
    FHost->setText(Value.Host);
    FPort->setValue(Value.Port);
    FDatabase->setText(Value.Database);
    FUser->setText(Value.User);
    const int ssl = FSsl->findText(Value.SslMode);
    // A mode that is not in the list, such as "allow", gives -1 and falls back to index 1,
    // "prefer". Reordering the items would change this fallback.
    FSsl->setCurrentIndex(ssl >= 0 ? ssl : 1);
    FollowEngine();
}

// The server's fields are written even when the file is chosen, so they are kept for a later
// switch.
void TRegisterPage::GetValue(TRegisterOptions &Value) const
{
    Value.Server = FServer->isChecked();
    Value.Host = FHost->text().trimmed();
    Value.Port = FPort->value();
    Value.Database = FDatabase->text().trimmed();
    Value.User = FUser->text().trimmed();
    Value.SslMode = FSsl->currentText();
}
