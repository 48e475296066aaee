#pragma once

#include <QDialog>

#include <memory>

class TDMOptions;
class TProgramOptions;
struct TBackupOptions;
namespace Ui {
class TFormOptions;
}
class LookupBox;
class TBackupPage;
class TRegisterPage;
struct TRegisterOptions;

// The settings dialog: the default region, district, forestry association,
// forest enterprise and forestry district, chosen through cascading lists.
class TFormOptions : public QDialog
{
    Q_OBJECT

public:
    explicit TFormOptions(QWidget *parent = nullptr);
    ~TFormOptions() override;

    void SetValue(const TProgramOptions &Value);
    void Getvalue(TProgramOptions &Value) const;
    bool CheckValue();

    LookupBox *RegionBox() const;
    LookupBox *DistrictBox() const;
    LookupBox *PlhoBox() const;
    LookupBox *ForestryBox() const;
    LookupBox *SubFOrestryBox() const;

    // The page of backup settings, its fields read before the buttons.
    TBackupPage *AddBackupPage(const QString &defaultFolder);
    // The page of where the register lives; file is the register's file.
    TRegisterPage *AddRegisterPage(const QString &file);

private:
    void FormCreate();
    void FormDestroy();
    void RegionBoxChange();
    void PlhoBoxChange();
    void ForestryBoxChange();
    void OKBtnClick();
    // A page added later joins the end of the Tab chain, before the buttons.
    void ChainTabs(const QList<QWidget *> &fields);

    std::unique_ptr<Ui::TFormOptions> ui;
    std::unique_ptr<TDMOptions> FDM;
    TRegisterPage *FRegister = nullptr;
    QWidget *FLastTab = nullptr;
};

// Shows the settings dialog filled from ProgramOptions; on OK copies the
// choices back and returns true. Writing the INI file is the caller's step.
bool FOrmOptionsShow(QWidget *parent = nullptr);
// The same with the page of the register's copies, filled from backup and
// copied back into it on OK; defaultFolder is shown when no folder is set.
bool FOrmOptionsShow(QWidget *parent, TBackupOptions &backup, const QString &defaultFolder);
// The same with the page of where the register lives as well.
bool FOrmOptionsShow(QWidget *parent, TBackupOptions &backup, const QString &defaultFolder,
                     TRegisterOptions &where, const QString &file);
