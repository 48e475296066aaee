#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
struct TBackupOptions;

// The settings page of the register's copies: on or off, and the folder
// (empty for the default folder, which the field shows as its placeholder).
class TBackupPage : public QWidget
{
    Q_OBJECT

public:
    TBackupPage(const QString &defaultFolder, QWidget *parent = nullptr);

    void SetValue(const TBackupOptions &Value);
    void GetValue(TBackupOptions &Value) const;

    QCheckBox *EnabledBox() const { return FEnabled; }
    QLineEdit *FolderEdit() const { return FFolder; }
    // The fields in the order Tab visits them.
    QList<QWidget *> TabStops() const;

private:
    void Browse();

    QCheckBox *FEnabled = nullptr;
    QLineEdit *FFolder = nullptr;
    QPushButton *FBrowse = nullptr;
};
