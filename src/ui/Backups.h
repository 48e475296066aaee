#pragma once

#include <QDialog>

class QTableWidget;
class QPushButton;
class TBackupService;

// "Резервные копии": the copies of the register with their date, size and the
// number of felling sites and acts read from each, and the buttons to make a
// copy, restore one and open the folder.
class TFormBackups : public QDialog
{
    Q_OBJECT

public:
    explicit TFormBackups(TBackupService *service, QWidget *parent = nullptr);

    // Reads the folder again.
    void Fill();
    QTableWidget *CopiesList() const { return FList; }
    // The path of the selected copy, or empty.
    QString SelectedCopy() const;

    void CreateCopy();
    void RestoreCopy();
    void OpenFolder();

private:
    TBackupService *FService;
    QTableWidget *FList = nullptr;
    QPushButton *FCreate = nullptr;
    QPushButton *FRestore = nullptr;
};

// Shows the dialog of the copies.
void BackupsShow(TBackupService *service, QWidget *parent = nullptr);
