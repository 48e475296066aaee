#pragma once

#include "foundation/BasicTypes.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFormCut;
}
class TDataLink;
class QTabWidget;

// The dialog of one felling site. Every field is bound to the current row of
// the felling-site list; OK checks the input and stores the row, Cancel drops
// it. Forest users and cleaning methods are changed from within it and are
// stored at once.
class TFormCut : public QDialog
{
    Q_OBJECT

public:
    explicit TFormCut(QWidget *parent = nullptr);
    ~TFormCut() override;

    // True when every check passes; otherwise one box with every failed
    // check's message, the page and focus of the last one.
    bool Validate();
    // OK: the checks, then the save; a failed save keeps the dialog open.
    void PostValues();

    QTabWidget *PageControl() const;

private:
    void FormCreate();
    void BindFields();
    void VolumeChange();
    void AreaCheckBoxClick(bool checked);
    void AmountCheckBoxClick(bool checked);
    void ForwardingDefinedBoxToggled(bool checked);
    void ForwardingDefinedBoxClick(bool checked);
    void SetDistrictValue();
    void SetSubforestryValue();
    void UserAdd();
    void UserEdit();
    void UserDelete();
    void AddCleaning();
    void EditCleaning();
    void DeleteCleaning();
    void UpdateButtons();

    std::unique_ptr<Ui::TFormCut> ui;
    TPercentCalculator FCalc;
    TDataLink *FLink = nullptr;
};

// Shows the felling-site dialog for a new felling site (ANew) or the current
// one; true when it was closed with OK and the felling site stored.
bool CutPropertyShow(bool ANew);
