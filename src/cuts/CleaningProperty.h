#pragma once

#include "foundation/BasicTypes.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFormCleaning;
}
class TDataList;

// The dialog in which one additional cleaning method of a felling site is
// chosen, with how it joins the others.
class TFormCleaning : public QDialog
{
    Q_OBJECT

public:
    // The cleaning types come from types, which must outlive the dialog.
    explicit TFormCleaning(TDataList *types, QWidget *parent = nullptr);
    ~TFormCleaning() override;

    void SetValue(const TCleaning &Value);
    void GetValue(TCleaning &Value) const;

    // OK closes the dialog only with a method chosen.
    void accept() override;

private:
    bool Validate();
    void HintUpdate();
    int SelectedRow() const;

    std::unique_ptr<Ui::TFormCleaning> ui;
    TDataList *FTypes;
};

// Shows the cleaning-method dialog over the editing module's cleaning types;
// true, and Value set from the choice, when it is closed with OK.
bool CleaningPropertyShow(TCleaning &Value);
