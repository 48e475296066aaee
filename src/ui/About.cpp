/*
 * Shows a modal dialog with the program's name, version, purpose and database version, and answers
 * the command-line question about the version. Both version texts come from the GLADEMARK_VERSION
 * macro, so they cannot disagree. The dialog's constructor builds every label first and then calls
 * FormCreate, which fills in the one text that depends on the database.
 */
#include "ui/About.h"

#include "db/DBMain.h"
#include "ui/AppIcon.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <exception>

#ifndef GLADEMARK_VERSION
#error "GLADEMARK_VERSION comes from the project's version in the top-level CMakeLists.txt"
#endif

QString ProgramVersion()
{
    return QStringLiteral(GLADEMARK_VERSION);
}

// The option counts only when it is the sole argument: "glademark --version" has argc 2 and is
// answered, while a further argument makes the function print nothing and return false. It uses
// only C library calls, so it can run before any application object exists.
bool AnswerVersionOption(int argc, char *argv[])
{
    if (argc != 2 || std::strcmp(argv[1], "--version") != 0)
        return false;
    std::printf("glademark %s\n", GLADEMARK_VERSION);
    return true;
}

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("О программе"));
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(ProgramIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);

    ProductName = new QLabel(QStringLiteral("Глейдмарк"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont big = ProductName->font();
    // The size is relative to the dialog's own font: 10 points become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    ProductName->setFont(big);
    Version = new QLabel(QStringLiteral("Версия %1").arg(ProgramVersion()), this);
    Version->setObjectName(QStringLiteral("Version"));
    Comments = new QLabel(QStringLiteral("Программа подготовки и учета актов освидетельствования лесосек"), this);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setWordWrap(true);
    DBVersionLabel = new QLabel(this);
    DBVersionLabel->setObjectName(QStringLiteral("DBVersionLabel"));

    auto *texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(Version);
    texts->addSpacing(8);
    texts->addWidget(Comments);
    texts->addSpacing(8);
    texts->addWidget(DBVersionLabel);
    texts->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    // The stretch factor gives spare width to the texts, not to the icon.
    top->addLayout(texts, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(420);
    // Has to come after DBVersionLabel is created, because FormCreate writes into it.
    FormCreate();
}

// A missing module and a failed query both end in the catch block and show "неизвестно", so the
// box still opens when the database does not.
void TAboutBox::FormCreate()
{
    QString version;
    try {
        // No database at all is the same as one whose version cannot be read.
        if (!DBModule)
            throw std::runtime_error("no database module");
        version = DBModule->DBVersion();
    } catch (const std::exception &) {
        version = QStringLiteral("неизвестно");
    }
    DBVersionLabel->setText(QStringLiteral("Версия БД: %1").arg(version));
}

void FormAboutBoxShow(QWidget *parent)
{
    // The box lives on the stack: exec returns once it is closed, and the box is destroyed on
    // leaving the function.
    TAboutBox box(parent);
    box.exec();
}
