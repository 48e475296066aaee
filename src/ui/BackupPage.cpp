/*
 * Lets the user edit whether backups are made and in which folder. SetValue fills the fields from
 * a TBackupOptions and GetValue writes them back; saving is left to the caller. Paths are shown
 * with the platform's separators and handed back with forward slashes. The default folder appears
 * only as the placeholder, so it never enters the options unless the user picks or types it.
 */
#include "ui/BackupPage.h"

#include "db/BackupOptions.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TBackupPage::TBackupPage(const QString &defaultFolder, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BackupPage"));
    auto *group = new QGroupBox(QStringLiteral("&Резервные копии базы данных"), this);
    group->setObjectName(QStringLiteral("BackupGroup"));
    FEnabled = new QCheckBox(QStringLiteral("&Делать резервные копии (раз в день и перед сжатием)"), group);
    FEnabled->setObjectName(QStringLiteral("BackupEnabledBox"));
    FFolder = new QLineEdit(group);
    FFolder->setObjectName(QStringLiteral("BackupFolderEdit"));
    FFolder->setPlaceholderText(QDir::toNativeSeparators(defaultFolder));
    FFolder->setClearButtonEnabled(true);
    FBrowse = new QPushButton(QStringLiteral("О&бзор..."), group);
    FBrowse->setObjectName(QStringLiteral("BackupBrowseBtn"));
    connect(FBrowse, &QPushButton::clicked, this, [this] { Browse(); });
    auto *folderLabel = new QLabel(QStringLiteral("&Папка:"), group);
    folderLabel->setObjectName(QStringLiteral("BackupFolderLabel"));
    // The buddy makes the mnemonic in the label's text move the focus to the folder field.
    folderLabel->setBuddy(FFolder);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(FFolder, 1);
    folderRow->addWidget(FBrowse);
    auto *form = new QFormLayout(group);
    form->addRow(FEnabled);
    form->addRow(folderLabel, folderRow);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
}

QList<QWidget *> TBackupPage::TabStops() const
{
    return {FEnabled, FFolder, FBrowse};
}

void TBackupPage::SetValue(const TBackupOptions &Value)
{
    FEnabled->setChecked(Value.Enabled);
    FFolder->setText(QDir::toNativeSeparators(Value.Folder));
}

// Writes only these two members and leaves the rest of Value as it was. A folder of nothing but
// spaces is trimmed to an empty one, which means the default folder.
void TBackupPage::GetValue(TBackupOptions &Value) const
{
    Value.Enabled = FEnabled->isChecked();
    const QString folder = FFolder->text().trimmed();
    Value.Folder = folder.isEmpty() ? QString() : QDir::fromNativeSeparators(folder);
}

// The dialog starts in the folder entered in the field, or in the default one from the placeholder
// when the field is empty.
void TBackupPage::Browse()
{
    const QString start = FFolder->text().isEmpty() ? FFolder->placeholderText() : FFolder->text();
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Папка резервных копий"), start);
    // A cancelled dialog returns an empty string, and the field then keeps its text.
    if (!chosen.isEmpty())
        FFolder->setText(QDir::toNativeSeparators(chosen));
}
