#pragma once

#include "foundation/BasicTypes.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFormAct;
}
class NumberEdit;
class TDataLink;

// The act dialog: seven pages bound to the act that the act editing module
// holds, the felling site's planned figures beside the actual ones, and the
// checks an act must pass before it is stored.
class TFormAct : public QDialog
{
    Q_OBJECT

public:
    // DMAct must be open (OpenAct) while the dialog exists.
    explicit TFormAct(QWidget *parent = nullptr);
    ~TFormAct() override;

    // Shows the felling site of the act; raises when it is not in the felling-site list.
    void SetValue(int CutID);

    // The act checks: true when the act may be stored; otherwise one warning
    // with every failed rule, and the page and field of the last one shown.
    bool CheckValues();
    void CheckVolumeRange();
    void CheckControls();
    // Checks and stores the act; true when it was stored.
    bool SaveAct();

    void ViolationAdd();
    void ViolationEdit();
    void ViolationDelete();

    bool VolumeInRange() const { return FVolumeInRange; }
    double VolumeDifference() const { return FVolumeDif; }
    bool ViolationsModified() const { return FViolationsModified; }

    // OK stores the act and closes only when it was stored.
    void accept() override;
    // Cancel, Esc and the close box ask before unsaved work is dropped.
    void reject() override;

private:
    void FormCreate();
    void SetupLookups();
    void BindFields();
    void VolumeChange();
    void VolumeCutChange();
    void VolumeNotFChange();
    void EditPersonBtnClick();
    void DeletePersonBtnClick();
    void ClearOtherBtnClick();

    std::unique_ptr<Ui::TFormAct> ui;
    int FCutID = -1;
    TPercentCalculator FCalc;
    bool FVolumeInRange = true;
    double FVolumeDif = 0;
    bool FViolationsModified = false;
    TDataLink *FActLink = nullptr;
    TDataLink *FCutLink = nullptr;
};

// Shows the act dialog for a new act (CutID: its felling site, or negative to
// choose one) or for the act selected in the main window; true when the act
// was stored with OK.
bool ActPropertyShow(bool ANew, int CutID);
